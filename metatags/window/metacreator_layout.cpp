// Builds the controls of the meta tag creator, page by page.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "metatags/window/metacreator.h"
#include "platform/gui/colormemo.h"
#include "platform/gui/htmllite.h"
#include "platform/gui/listbox.h"
#include "platform/gui/typinglimit.h"
#include "platform/gui/wholetabs.h"

namespace {

// Builds a W from the forwarded arguments with no parent and sets its object name; it gets an
// owner only when a layout puts it under a widget.
template <typename W, typename... Args>
W *named(const char *name, Args &&...args) {
  W *w = new W(std::forward<Args>(args)...);
  w->setObjectName(QLatin1String(name));
  return w;
}

// A typingLimit above zero caps typing at that many characters; zero or less, as Session_Name
// passes, goes to noLengthLimit instead.
QLineEdit *edit(const char *name, int typingLimit) {
  auto *e = named<QLineEdit>(name);
  if (typingLimit > 0)
    limitTyping(e, typingLimit);
  else
    noLengthLimit(e);
  return e;
}

// Takes typed text as well as its items, and starts empty.
QComboBox *combo(const char *name, const QStringList &items) {
  auto *c = named<QComboBox>(name);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  // setEditable must come first, since lineEdit() has no edit to return before it.
  noLengthLimit(c->lineEdit());
  // NoInsert keeps typed text out of the item list; clearing the index and the edit text after
  // addItems undoes the first item that filling an empty combo box selects.
  c->addItems(items);
  c->setCurrentIndex(-1);
  c->setEditText(QString());
  return c;
}

// Both ends are included, so numbers(1, 31) gives the 31 strings "1" to "31"; a from above to
// gives an empty list.
QStringList numbers(int from, int to) {
  QStringList out;
  for (int n = from; n <= to; ++n) out << QString::number(n);
  return out;
}

// Installing the layout puts every widget already in it under the group box, so the box owns them.
QGroupBox *group(const QString &title, QLayout *content) {
  auto *g = new QGroupBox(title);
  g->setLayout(content);
  return g;
}

// Both memos colour the tag syntax; where rules overlap the later one shows,
// so quoted values stand out inside a tag and comments cover everything.
QList<ColorRule> tagColours() {
  // The quote span follows the tag spans and the comment span comes last, so the order of the
  // list, not the colours, decides what shows where spans overlap.
  const QColor navy(0x00, 0x00, 0x80), purple(0x80, 0x00, 0x80), green(0x00, 0x80, 0x00), teal(0x00, 0x80, 0x80);
  QList<ColorRule> rules = {
      ColorRule::span(QStringLiteral("<META"), QStringLiteral(">"), purple, false),
      ColorRule::span(QStringLiteral("<meta"), QStringLiteral(">"), purple, false),
      ColorRule::span(QStringLiteral("<LINK REV"), QStringLiteral(">"), navy, false),
      ColorRule::span(QStringLiteral("<HTML LANG"), QStringLiteral(">"), navy, false),
  };
  // Only these four uppercase words get word rules; they come after the tag spans.
  for (const char *word : {"<HEAD>", "</HEAD>", "<TITLE>", "</TITLE>"})
    rules << ColorRule::word(QLatin1String(word), navy);
  rules << ColorRule::span(QStringLiteral("\""), QStringLiteral("\""), green, false);
  rules << ColorRule::span(QStringLiteral("<!--"), QStringLiteral("-->"), teal, true);
  return rules;
}

// Each memo gets its own freshly built rule list.
TColorMemo *tagMemo(const char *name) {
  auto *m = named<TColorMemo>(name);
  m->setRules(tagColours());
  return m;
}

// The caption beside each entry, also naming it in warnings.
const std::array<const char *, TagSet::KeyCount> kLabels = {
    "Online Document        Url:",
    "Title:",
    "Author:",
    "Description:",
    "Copyright:",
    "Creator:",
    "Publisher:",
    "Distribution:",
    "Rating:",
    "Revisit:",
    "Day:",
    "Date:",
    "Month:",
    "Year:",
    "Charset:",
    "Keywords:",
    "Owner (email):",
    "Language:",
    "Robots:",
};

}  // namespace

const QString TMeta_Creator::TagNameLabel = QStringLiteral("Tag Name:");
const QString TMeta_Creator::CommentLabel = QStringLiteral("Comments:");

// The table is indexed by the enum's value, so kLabels must stay in TagKey order; TagKey::url is
// entry 0, which becomes the OnlineDoc button's caption.
QString TMeta_Creator::fieldLabel(TagKey key) { return QLatin1String(kLabels[std::size_t(key)]); }

void TMeta_Creator::buildCreationPage(QWidget *page) {
  // The left column holds the four buttons in a 2 by 2 grid above "Saved Tags"; the sheets take
  // the spare width.
  auto *layout = new QHBoxLayout(page);
  auto *left = new QVBoxLayout;
  auto *buttons = new QGridLayout;
  SiteAdd = named<QPushButton>("SiteAdd", QStringLiteral("Add/Edit"));
  SiteClear = named<QPushButton>("SiteClear", QStringLiteral("Clear"));
  SiteDel = named<QPushButton>("SiteDel", QStringLiteral("Delete"));
  SiteOpen = named<QPushButton>("SiteOpen", QStringLiteral("Import  Session"));
  buttons->addWidget(SiteAdd, 0, 0);
  buttons->addWidget(SiteClear, 0, 1);
  buttons->addWidget(SiteDel, 1, 0);
  buttons->addWidget(SiteOpen, 1, 1);
  left->addLayout(buttons);
  SesList = named<RowsListBox>("SesList");
  SesList->setSelectionMode(QAbstractItemView::SingleSelection);
  auto *saved = new QVBoxLayout;
  saved->addWidget(SesList);
  // Stretch 1 lets the list, not the buttons, take the column's spare height.
  left->addWidget(group(QStringLiteral("Saved Tags"), saved), 1);
  layout->addLayout(left);

  Sheets = named<QTabWidget>("Sheets");
  keepTabLabelsWhole(Sheets);
  Sheets->addTab(buildCommonSheet(), QStringLiteral("Step1   Common Tags"));
  Sheets->addTab(buildAdvancedSheet(), QStringLiteral("Step2   Advanced Tags"));
  Sheets->addTab(buildCreationSheet(), QStringLiteral("Step3   Meta tag Creation"));
  layout->addWidget(Sheets, 1);
}

QWidget *TMeta_Creator::buildCommonSheet() {
  auto *sheet = new QWidget;
  auto *form = new QFormLayout(sheet);
  // The tag name has no typing limit; the title is capped at 60 characters, the description and
  // keywords at 150.
  Session_Name = edit("Session_Name", 0);
  title = edit("title", 60);
  Description = edit("Description", 150);
  Key1 = edit("Key1", 150);
  Comment = named<QPlainTextEdit>("Comment");
  InfoLabel = named<QLabel>("InfoLabel");
  form->addRow(TagNameLabel, Session_Name);
  form->addRow(fieldLabel(TagKey::title), title);
  form->addRow(fieldLabel(TagKey::description), Description);
  form->addRow(fieldLabel(TagKey::key1), Key1);
  form->addRow(CommentLabel, Comment);
  form->addRow(InfoLabel);
  return sheet;
}

QWidget *TMeta_Creator::buildAdvancedSheet() {
  auto *sheet = new QWidget;
  auto *layout = new QVBoxLayout(sheet);
  auto *people = new QFormLayout;
  Author = edit("Author", 60);
  Creator = edit("Creator", 60);
  Copyright = edit("Copyright", 60);
  Publisher = edit("Publisher", 60);
  Owner = edit("Owner", 60);
  // Each row's caption comes from fieldLabel, so the warnings that name a field use the same words
  // as its row.
  for (auto [key, field] : {std::pair{TagKey::author, Author},
                            {TagKey::creator, Creator},
                            {TagKey::copyright, Copyright},
                            {TagKey::publisher, Publisher},
                            {TagKey::owner, Owner}})
    people->addRow(fieldLabel(key), field);
  layout->addLayout(people);

  EDay = combo("EDay", {"Mon", "Tue", "Wen", "Thu", "Fri", "Sat", "Sun"});
  EDate = combo("EDate", numbers(1, 31));
  EMonth = combo("EMonth", {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
  // numbers(1999, 2010) gives twelve years; like every combo here, any other typed value is still
  // taken.
  EYear = combo("EYear", numbers(1999, 2010));
  auto *expires = new QHBoxLayout;
  for (auto [key, box] :
       {std::pair{TagKey::day, EDay}, {TagKey::date, EDate}, {TagKey::month, EMonth}, {TagKey::year, EYear}}) {
    expires->addWidget(new QLabel(fieldLabel(key)));
    expires->addWidget(box);
  }
  layout->addWidget(group(QStringLiteral("Expires"), expires));

  QStringList charsets = {"GB2312", "US-ASCII"};
  // The list ends with 22 names: two, then ISO-8859-1 to ISO-8859-9, then eleven more.
  for (int n = 1; n <= 9; ++n) charsets << QStringLiteral("ISO-8859-%1").arg(n);
  charsets << QStringList{"ISO-2022-JP", "ISO-2022-JP-2", "ISO-2022-KR", "SHIFT_JIS", "EUC-KR", "BIG5",
                          "KOI8-R",      "KSC_5601",      "HZ-GB-2312",  "JIS_X0208", "UTF-8"};
  Distribution = combo("Distribution", {"Global", "Local"});
  Rating = combo("Rating", {"General", "Mature", "14 years", "Restricted"});
  Revisit = combo("Revisit", {"7 Days", "14 Days", "30 Days", "60 Days"});
  Robots = combo("Robots", {"NoIndex", "All", "Index", "NoFollow"});
  Language = combo("Language", {"en-CA", "en-GB", "en-US", "fr", "de"});
  Charset = combo("Charset", charsets);
  auto *kinds = new QFormLayout;
  for (auto [key, box] : {std::pair{TagKey::distribution, Distribution},
                          {TagKey::rating, Rating},
                          {TagKey::revisit, Revisit},
                          {TagKey::robots, Robots},
                          {TagKey::language, Language},
                          {TagKey::charset, Charset}})
    kinds->addRow(fieldLabel(key), box);
  layout->addLayout(kinds);
  layout->addStretch();
  return sheet;
}

QWidget *TMeta_Creator::buildCreationSheet() {
  auto *sheet = new QWidget;
  auto *layout = new QVBoxLayout(sheet);

  auto *checks = new QGridLayout;
  // Each pair holds a reference to the member pointer, so assigning box in the loop fills the
  // member itself.
  const std::pair<QCheckBox *&, const char *> boxes[] = {
      {DescriptionCk, "Description"}, {KeywordsCk, "Keywords"},
      {AuthorCk, "Author"},           {CreatorCk, "Creator"},
      {RobotsCk, "Robots"},           {CopyrightCk, "Copyright"},
      {PublisherCk, "Publisher"},     {DistributionCk, "Distribution"},
      {RatingCk, "Rating"},           {ExpiresCk, "Expires"},
      {CharsetCk, "Charset"},         {OwnerCk, "Owner"},
      {LanguageCk, "Language"},       {RevisitCk, "Revisit"},
  };
  int i = 0;
  for (const auto &[box, caption] : boxes) {
    box = new QCheckBox(QLatin1String(caption));
    // The object name is the caption plus "Ck", so "Description" gives "DescriptionCk", matching
    // the member.
    box->setObjectName(QLatin1String(caption) + QStringLiteral("Ck"));
    checks->addWidget(box, i / 4, i % 4);
    ++i;
  }
  layout->addWidget(group(QStringLiteral("Select Meta tags to use"), checks));
  Button1 = named<QPushButton>("Button1", QStringLiteral("Build Meta Tags"));
  // Stretch 0 with left alignment keeps the button at its own width.
  layout->addWidget(Button1, 0, Qt::AlignLeft);

  auto *document = new QGridLayout;
  SelectDoc = named<QCheckBox>("SelectDoc", QStringLiteral("Inject Document Yes/No"));
  OnlineDoc = named<QRadioButton>("OnlineDoc", fieldLabel(TagKey::url));
  urllist = edit("urllist", 100);
  urllist->setText(QStringLiteral("http://"));
  LoadDoc = named<QRadioButton>("LoadDoc", QStringLiteral("Load Document From File"));
  FileDoc = named<QPushButton>("FileDoc", QStringLiteral("Select an html document to inject"));
  // All four start disabled; SelectDocClick enables the two radio buttons, and OnlineDocClick or
  // LoadDocClick then enables the address or the file button.
  for (QWidget *w : std::initializer_list<QWidget *>{OnlineDoc, urllist, LoadDoc, FileDoc}) w->setEnabled(false);
  // The check box spans both columns of row 0, above the two choices.
  document->addWidget(SelectDoc, 0, 0, 1, 2);
  document->addWidget(OnlineDoc, 1, 0);
  document->addWidget(urllist, 1, 1);
  document->addWidget(LoadDoc, 2, 0);
  document->addWidget(FileDoc, 2, 1);
  layout->addWidget(group(QStringLiteral("Inject Meta Tags into html doc or just Meta Tags"), document));
  layout->addStretch();
  return sheet;
}

void TMeta_Creator::buildViewerPage(QWidget *page) {
  auto *layout = new QVBoxLayout(page);
  Memo2 = tagMemo("Memo2");
  auto *block = new QVBoxLayout;
  block->addWidget(Memo2);
  layout->addWidget(group(QStringLiteral("Meta tag Viewer"), block), 1);

  SourceBox = tagMemo("SourceBox");
  // No wrapping and scroll bars that always show keep each document line on one row.
  SourceBox->setLineWrapMode(QPlainTextEdit::NoWrap);
  SourceBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SourceBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FileSave = named<QPushButton>("FileSave", QStringLiteral("SaveAs"));
  // As the default button, FileSave is the one that Enter can press.
  FileSave->setDefault(true);
  Abort = named<QPushButton>("Abort", QStringLiteral("Abort"));
  // Abort stays disabled until GetUrl starts a fetch; showFetchState later sets it from whether
  // the fetch is still running.
  Abort->setEnabled(false);
  Label11 = named<QLabel>("Label11");
  auto *status = new QHBoxLayout;
  status->addWidget(FileSave);
  status->addWidget(Abort);
  status->addWidget(new QLabel(QStringLiteral("Status:")));
  // Stretch 1 gives the status text the rest of the row.
  status->addWidget(Label11, 1);
  auto *document = new QVBoxLayout;
  document->addWidget(SourceBox, 1);
  document->addLayout(status);
  // Stretches 1 and 2 give the document group two thirds of the page's spare height and the tag
  // block one third.
  layout->addWidget(group(QStringLiteral("Meta tag Injected document Viewer"), document), 2);
}
