/*
 * Builds the widgets of the Site Info page: the saved-session list on the left takes one part of
 * the width, and the buttons above the tabbed sheets take three. The constructor sets up the
 * listing timer, creates the list and the buttons, and adds the contact, description and spider
 * sheets. It then has buildSessionEditor fill the first two sheets before connecting the handlers.
 * The connections must come last, since Session_Name exists only once buildSessionEditor has run.
 */
#include "workbench/window/siteinfopage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/gui/errorsink.h"
#include "platform/gui/listbox.h"
#include "platform/gui/typinglimit.h"
#include "platform/gui/wholetabs.h"
#include "workbench/window/controls.h"
#include "workbench/window/spidersheet.h"

namespace {

const QString kContactHint = QStringLiteral("Use a valid email address or some submissions will fail.");
const QString kDescriptionHint = QStringLiteral("A detailed description about your product or services.");

// An edit with its object name, hint and typing limit (0: none).
QLineEdit *field(const char *objectName, int limit, const QString &hint = {}) {
  auto *edit = new QLineEdit;
  edit->setObjectName(QLatin1String(objectName));
  // A limit of 0 means no cap through noLengthLimit; any positive limit caps typing through
  // limitTyping.
  if (limit > 0)
    limitTyping(edit, limit);
  else
    noLengthLimit(edit);
  if (!hint.isEmpty()) edit->setToolTip(hint);
  return edit;
}

QLabel *note(const QString &text) {
  auto *label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

}  // namespace

SiteInfoPage::SiteInfoPage(const WorkbenchState &state, SpiderRun &spider, QWidget *parent)
    : QWidget(parent), state_(state) {
  // Single-shot: SiteAddClick starts the timer only when it is not already active. So the first
  // save of a burst fixes when the waiting names are listed, 50 ms later, and later saves in that
  // burst do not push it back.
  listingTimer_.setSingleShot(true);
  listingTimer_.setInterval(ListingInterval);
  connect(&listingTimer_, &QTimer::timeout, this, &SiteInfoPage::listWaitingNames);
  auto *layout = new QHBoxLayout(this);
  SesList = named<RowsListBox>("SesList");
  SesList->setSelectionMode(QAbstractItemView::SingleSelection);
  // The sheets take the room: their three tab labels must show whole on
  // the smallest screen served.
  layout->addWidget(group(QStringLiteral("Saved Sessions"), SesList), 1);

  auto *right = new QVBoxLayout;
  auto *buttons = new QHBoxLayout;
  SiteAdd = button("SiteAdd", QStringLiteral("Add/Edit"), QStringLiteral("Add/Modifiy Session database"));
  SiteClear = button("SiteClear", QStringLiteral("Clear"), QStringLiteral("Clear all input boxes."));
  SiteDel = button("SiteDel", QStringLiteral("Delete"), QStringLiteral("Delete selected session."));
  Meta = button("Meta", QStringLiteral("MetaTags"));
  SiteOpen = button("SiteOpen", QStringLiteral("Open"), QStringLiteral("Open Session"));
  // Open is hidden but is still laid out among the buttons and connected below, so its handler
  // stays reachable from code.
  SiteOpen->setVisible(false);
  SiteHelp = button("SiteHelp", QStringLiteral("Help"), QStringLiteral("Jump to help."));
  for (QPushButton *b : {SiteAdd, SiteClear, SiteDel, Meta, SiteOpen, SiteHelp}) buttons->addWidget(b);
  buttons->addStretch();
  right->addLayout(buttons);

  PageControl1 = named<QTabWidget>("PageControl1");
  keepTabLabelsWhole(PageControl1);
  TabSheet1 = named<QWidget>("TabSheet1");
  TabSheet2 = named<QWidget>("TabSheet2");
  // The spider sheet gets this page to save its pages through. The session editor's edits are
  // still null when it is constructed, because buildSessionEditor runs after it.
  TabSheet6 = new SpiderSheet(*this, spider);
  PageControl1->addTab(TabSheet1, QStringLiteral("Step1/1   Contact Info"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Step1/2  Site Description"));
  PageControl1->addTab(TabSheet6, QStringLiteral("(Option) Deep Promote Spider"));
  buildSessionEditor();
  right->addWidget(PageControl1, 1);
  layout->addLayout(right, 3);

  connectGuarded(SiteAdd, &QPushButton::clicked, this, &SiteInfoPage::SiteAddClick);
  connectGuarded(SiteDel, &QPushButton::clicked, this, &SiteInfoPage::SiteDelClick);
  // Passing SiteClear as the sender makes the clear cover the contact fields and the category as
  // well. Only the spider's MapButton keeps them.
  connectGuarded(SiteClear, &QPushButton::clicked, this, [this] { SiteClearClick(SiteClear); });
  connectGuarded(SiteOpen, &QPushButton::clicked, this, &SiteInfoPage::SiteOpenClick);
  connectGuarded(SiteHelp, &QPushButton::clicked, this, &SiteInfoPage::SiteHelpClick);
  // This fires on every selection change, including ones made in code. That is why SiteDelClick
  // blocks the list's signals while it moves the selection.
  connectGuarded(SesList, &ListBox::itemSelectionChanged, this, &SiteInfoPage::SesListClick);
  connectGuarded(Session_Name, &QLineEdit::textChanged, this, &SiteInfoPage::Session_NameChange);
}

void SiteInfoPage::buildSessionEditor() {
  // Contact sheet: a grid of label/edit pairs, two pairs to a row where the
  // fields belong together.
  auto *contact = new QGridLayout(TabSheet1);
  Session_Name = field("Session_Name", 0);
  contact->addWidget(new QLabel(QStringLiteral("Session Name:")), 0, 0);
  contact->addWidget(Session_Name, 0, 1, 1, 3);

  // Each pair takes two grid columns, with the label at column*2 and the edit at column*2+1. For
  // example, Country {6,1} puts its label at grid column 2 and its edit at column 3 of row 6.
  // Session_Name spans columns 1 to 3 above them.
  const struct {
    const char *objectName;
    const char *label;
    QLineEdit **edit;
    int row;
    int column;
  } contactFields[] = {
      {"name", "First Name:", &name, 1, 0},
      {"LastN", "Last Name:", &LastN, 1, 1},
      {"email", "Email:", &email, 2, 0},
      {"Company", "Company:", &Company, 3, 0},
      {"Address1", "Address1:", &Address1, 4, 0},
      {"Address2", "Address2:", &Address2, 5, 0},
      {"City", "City:", &City, 6, 0},
      {"Country", "Country:", &Country, 6, 1},
      {"State", "State/Prov:", &State, 7, 0},
      {"Zip", "Postal Code:", &Zip, 7, 1},
      {"Phone", "Phone:", &Phone, 8, 0},
      {"Fax", "Fax:", &Fax, 8, 1},
  };
  for (const auto &f : contactFields) {
    *f.edit = field(f.objectName, 60, kContactHint);
    contact->addWidget(new QLabel(QLatin1String(f.label)), f.row, f.column * 2);
    contact->addWidget(*f.edit, f.row, f.column * 2 + 1);
  }
  contact->addWidget(
      note(QStringLiteral("Note:   If you are going to spider a url you do not need to enter a session name!")), 9, 0,
      1, 4);
  // Row 10 holds nothing; its stretch pushes rows 0 to 9 to the top of the sheet.
  contact->setRowStretch(10, 1);

  // Description sheet: the page itself, its category and its keywords.
  auto *description = new QVBoxLayout(TabSheet2);
  description->addWidget(
      note(QStringLiteral("Note:   If you are going to spider a url you only need to select a category, every thing"
                          "              else will be filled in as the spider extracts the info from the meta "
                          "tags.")));

  auto *siteInfo = new QGroupBox(QStringLiteral("Site Info"));
  auto *siteGrid = new QGridLayout(siteInfo);
  urllist = field("urllist", 100,
                  QStringLiteral("Enter the address of the page to submit, e.g. http://www.example.com/index.html"));
  title = field("title", 60, QStringLiteral("This is your sales pitch."));
  catagory = new QComboBox;
  catagory->setObjectName(QStringLiteral("catagory"));
  catagory->setEditable(true);
  // With NoInsert, typed text is never added to the entries, yet it stays the current text that
  // editorRecord stores.
  catagory->setInsertPolicy(QComboBox::NoInsert);
  noLengthLimit(catagory->lineEdit());
  catagory->addItems(
      {"Miscellaneous",  "Automotive", "Business",      "Communications", "Community",  "Computers",     "Consumer",
       "Education",      "Employment", "Entertainment", "Finance",        "Government", "Health",        "Internet",
       "Manufacturing",  "Media",      "Medical",       "Miscellaneous",  "News",       "Opportunities", "Personal",
       "Politics",       "Publishing", "Recreation",    "Reference",      "Religion",   "Sci-Tech",      "Services",
       "Transportation", "Travel",     "Web_Stuff"});
  // Index -1 leaves the box empty, so a fresh editor yields an empty category from currentText.
  catagory->setCurrentIndex(-1);
  catagory->setToolTip(QStringLiteral("Secect a catagory that best describes your site."));
  Description = field("Description", 150, kDescriptionHint);
  siteGrid->addWidget(new QLabel(QStringLiteral("Site_Url:")), 0, 0);
  siteGrid->addWidget(urllist, 0, 1);
  siteGrid->addWidget(new QLabel(QStringLiteral("Title:")), 1, 0);
  siteGrid->addWidget(title, 1, 1);
  siteGrid->addWidget(new QLabel(QStringLiteral("Category:")), 2, 0);
  siteGrid->addWidget(catagory, 2, 1);
  siteGrid->addWidget(new QLabel(QStringLiteral("Description:")), 3, 0);
  siteGrid->addWidget(Description, 3, 1);
  description->addWidget(siteInfo);

  auto *keywords = new QGroupBox(QStringLiteral("Keywords"));
  auto *keywordGrid = new QGridLayout(keywords);
  for (int i = 0; i < 16; ++i) {
    // Names run Key1 to Key16, one above the array index.
    const QByteArray objectName = "Key" + QByteArray::number(i + 1);
    Key[i] = field(objectName.constData(), 150, kDescriptionHint);
    // Four columns of four keep the sheet low enough for an 800 by 600
    // screen.
    keywordGrid->addWidget(Key[i], i % 4, i / 4);
  }
  description->addWidget(keywords);
  description->addStretch();

  // The editor opens on the contact sheet; SesListClick switches to the description sheet when a
  // session is picked.
  PageControl1->setCurrentWidget(TabSheet1);
}
