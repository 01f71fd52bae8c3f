// The window and its tag set handlers: opening, saving, loading, clearing,
// deleting and importing, and "Build Meta Tags". The file formats live in
// tagset.h and sessionindex.h; these handlers move texts between them and
// the controls.

#include "metatags/window/metacreator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "metatags/core/documentfetch.h"
#include "metatags/core/sessionimport.h"
#include "metatags/core/tagchecks.h"
#include "platform/errors.h"
#include "platform/gui/colormemo.h"
#include "platform/gui/errorsink.h"
#include "platform/gui/htmllite.h"
#include "platform/gui/listbox.h"
#include "platform/gui/memolines.h"
#include "platform/gui/messages.h"
#include "platform/gui/onscreen.h"
#include "platform/gui/wholetabs.h"
#include "platform/inifile.h"
#include "sites/sessionindex.h"
#include "sites/sessionrecord.h"
#include "workbench/workbenchlink.h"

namespace {

const QString kInvalidName = QStringLiteral("Invalid Tag Name");

}  // namespace

// Fetch is made in the initializer list, so the Httpget alias taken below and the connections made
// by bindHandlers find it in place.
TMeta_Creator::TMeta_Creator(WorkbenchLink &link, QWidget *parent)
    : QWidget(parent, Qt::Window), Fetch(new DocumentFetch(this)), link_(link) {
  setObjectName(QStringLiteral("Meta_Creator"));
  setWindowTitle(QStringLiteral("Meta_Creator"));
  // Httpget is the fetch's own client, not a second one.
  Httpget = Fetch->Httpget;

  auto *layout = new QVBoxLayout(this);
  Notebook = new QTabWidget;
  Notebook->setObjectName(QStringLiteral("Notebook"));
  keepTabLabelsWhole(Notebook);
  auto *creation = new QWidget;
  auto *viewer = new QWidget;
  buildCreationPage(creation);
  buildViewerPage(viewer);
  Help1 = new ThtmlLite;
  Help1->setObjectName(QStringLiteral("Help1"));
  Notebook->addTab(creation, QStringLiteral("Meta tag creation"));
  Notebook->addTab(viewer, QStringLiteral("Meta tag Viewer"));
  Notebook->addTab(Help1, QStringLiteral("Help"));
  layout->addWidget(Notebook);
  Path2 = new QLineEdit(this);
  Path2->setObjectName(QStringLiteral("Path2"));
  // Path2 stays hidden and holds the application folder; indexPath and every tag file path are
  // built from it, so MetaClick must fill it first.
  Path2->hide();
  // Connecting comes last, once the pages have built the controls it wires up.
  bindHandlers();
}

void TMeta_Creator::bindHandlers() {
  connectGuarded(SiteAdd, &QPushButton::clicked, this, &TMeta_Creator::SiteAddClick);
  connectGuarded(SiteClear, &QPushButton::clicked, this, &TMeta_Creator::SiteClearClick);
  connectGuarded(SiteDel, &QPushButton::clicked, this, &TMeta_Creator::SiteDelClick);
  connectGuarded(SiteOpen, &QPushButton::clicked, this, &TMeta_Creator::SiteOpenClick);
  connectGuarded(SesList, &ListBox::itemSelectionChanged, this, &TMeta_Creator::SesListClick);
  connectGuarded(Button1, &QPushButton::clicked, this, &TMeta_Creator::Button1Click);
  connectGuarded(SelectDoc, &QCheckBox::toggled, this, &TMeta_Creator::SelectDocClick);
  // A radio button acts when it becomes the chosen one.
  connectGuarded(OnlineDoc, &QRadioButton::toggled, this, [this](bool on) {
    if (on) OnlineDocClick();
  });
  connectGuarded(LoadDoc, &QRadioButton::toggled, this, [this](bool on) {
    if (on) LoadDocClick();
  });
  connectGuarded(FileDoc, &QPushButton::clicked, this, &TMeta_Creator::FileDocClick);
  connectGuarded(FileSave, &QPushButton::clicked, this, &TMeta_Creator::FileSaveClick);
  connectGuarded(Abort, &QPushButton::clicked, this, &TMeta_Creator::AbortClick);
  // Fetch progress texts go straight to Label11 with no handler in between.
  connectGuarded(Fetch, &DocumentFetch::statusChanged, Label11, &QLabel::setText);
  connectGuarded(Fetch, &DocumentFetch::finished, this, &TMeta_Creator::documentFetched);
  connect(Fetch, &DocumentFetch::errorRaised, this, &reportError);
}

// Entry i is the edit for TagKey(i), so editorTagSet and showTagSet copy values by index; combo
// fields give their line edits.
std::array<QLineEdit *, TagSet::KeyCount> TMeta_Creator::tagEdits() const {
  std::array<QLineEdit *, TagSet::KeyCount> edits{};
  const auto at = [&edits](TagKey k) -> QLineEdit *& { return edits[std::size_t(k)]; };
  at(TagKey::url) = urllist;
  at(TagKey::title) = title;
  at(TagKey::author) = Author;
  at(TagKey::description) = Description;
  at(TagKey::copyright) = Copyright;
  at(TagKey::creator) = Creator;
  at(TagKey::publisher) = Publisher;
  at(TagKey::distribution) = Distribution->lineEdit();
  at(TagKey::rating) = Rating->lineEdit();
  at(TagKey::revisit) = Revisit->lineEdit();
  at(TagKey::day) = EDay->lineEdit();
  at(TagKey::date) = EDate->lineEdit();
  at(TagKey::month) = EMonth->lineEdit();
  at(TagKey::year) = EYear->lineEdit();
  at(TagKey::charset) = Charset->lineEdit();
  at(TagKey::key1) = Key1;
  at(TagKey::owner) = Owner;
  at(TagKey::language) = Language->lineEdit();
  at(TagKey::robots) = Robots->lineEdit();
  return edits;
}

TagSet TMeta_Creator::editorTagSet() const {
  TagSet tags;
  const auto edits = tagEdits();
  for (int i = 0; i < TagSet::KeyCount; ++i) tags.values[i] = edits[i]->text();
  // An empty memo gives no lines, which write stores as comcount -1.
  tags.comment = memoLines(Comment);
  return tags;
}

void TMeta_Creator::showTagSet(const TagSet &tags) {
  const auto edits = tagEdits();
  for (int i = 0; i < TagSet::KeyCount; ++i) edits[i]->setText(tags.values[i]);
  // showTagSet also replaces the comment memo, so a set without comment lines empties it.
  setMemoLines(Comment, tags.comment);
}

TagChoice TMeta_Creator::tagChoice() const {
  TagChoice choice;
  choice.Language = LanguageCk->isChecked();
  choice.Keywords = KeywordsCk->isChecked();
  choice.Description = DescriptionCk->isChecked();
  choice.Author = AuthorCk->isChecked();
  choice.Copyright = CopyrightCk->isChecked();
  choice.Creator = CreatorCk->isChecked();
  choice.Publisher = PublisherCk->isChecked();
  choice.Distribution = DistributionCk->isChecked();
  choice.Rating = RatingCk->isChecked();
  choice.Robots = RobotsCk->isChecked();
  choice.Revisit = RevisitCk->isChecked();
  choice.Expires = ExpiresCk->isChecked();
  choice.Charset = CharsetCk->isChecked();
  choice.Owner = OwnerCk->isChecked();
  return choice;
}

QString TMeta_Creator::indexPath() const { return TagSet::indexPath(Path2->text()); }

// The folder comes first: the index and every tag set are read from it.
void TMeta_Creator::MetaClick() {
  setWindowIcon(link_.appIcon());
  Path2->setText(link_.appPath());
  {
    // Refilling the list is no click on it.
    NameList names = sessionindex::readFile(indexPath());
    // readFile runs before anything changes, so if it raises, savedTags_ and the list keep their
    // old contents.
    const QSignalBlocker quiet(SesList);
    // savedTags_ mirrors the list; add and delete change a copy and write it to the index before
    // taking it over.
    savedTags_ = std::move(names);
    SesList->showNames(savedTags_);
  }
  const QString help = Path2->text() + QStringLiteral("/help/meta.htm");
  try {
    Help1->LoadFromFile(help);
  } catch (const AppError &e) {
    // The window is of use without its help page.
    Help1->setPlainText(e.message());
  }
  // Shown at 760 by 560, placed by showOnScreen with the main window as its reference.
  showOnScreen(this, QSize(760, 560), link_.mainWindow());
}

void TMeta_Creator::SesListClick() {
  const int row = SesList->selectedRow();
  // No selected row leaves the editors as they are.
  if (row < 0) return;
  const QString name = SesList->text(row);
  Comment->clear();
  Session_Name->setText(name);
  // A name from a hand-edited index could point outside the tag folder.
  const TIniFile file(checkTagName(name) == SessionNameRefusal::None ? TagSet::filePath(Path2->text(), name)
                                                                     : QString());
  // The values are shown before readComment runs; if it raises AppError, they stay shown and the
  // comment memo stays empty.
  TagSet tags = TagSet::read(file, name);
  showTagSet(tags);
  tags.comment = TagSet::readComment(file, name);
  setMemoLines(Comment, tags.comment);
}

QString TMeta_Creator::refusedValue(const TagSet &tags) const {
  for (int i = 0; i < TagSet::KeyCount; ++i)
    if (QString refusal = unstorableText(fieldLabel(TagKey(i)), tags.values[i]); !refusal.isEmpty()) return refusal;
  for (const QString &line : tags.comment)
    if (QString refusal = unstorableText(CommentLabel, line); !refusal.isEmpty()) return refusal;
  return {};
}

// The tag file is written first and the index next; only then does the name
// join the list, so a failed write never lists a tag set that has no file.
void TMeta_Creator::SiteAddClick() {
  const QString name = Session_Name->text();
  switch (checkTagName(name)) {
    case SessionNameRefusal::Reserved:
      messages::warning(QStringLiteral("Sorry that name is being used by this program"), kInvalidName);
      return;
    case SessionNameRefusal::BadChar:
      messages::warning(QStringLiteral("Sorry you can not use that char!"), kInvalidName);
      return;
    case SessionNameRefusal::Empty:
      messages::warning(QStringLiteral("You have no Tag to save."), QStringLiteral("No Tag Name"));
      return;
    case SessionNameRefusal::None:
      break;
  }
  const TagSet tags = editorTagSet();
  // The name is also checked for storable text, since it becomes the INI section name.
  QString refusal = unstorableText(TagNameLabel, name);
  if (refusal.isEmpty()) refusal = refusedValue(tags);
  if (!refusal.isEmpty()) {
    messages::warning(refusal, QStringLiteral("Invalid Text"));
    return;
  }

  TIniFile index(indexPath());
  bool listed = false;
  // The index file itself is searched, reading key i of section List for each listed row, and the
  // loop stops at the first match.
  for (int i = 0; i < SesList->count() && !listed; ++i)
    listed = index.ReadString(QStringLiteral("List"), QString::number(i), QString()) == name;
  // Declining leaves the tag file and the index untouched.
  if (listed && !messages::question(QStringLiteral("Tag name already exists.\nDo you wish to modify it  ?"),
                                    QStringLiteral("Modify Session Tag Name")))
    return;

  TIniFile file(TagSet::filePath(Path2->text(), name));
  // write raises AppError on failure, which stops here before the index is touched.
  tags.write(file, name);
  NameList names = savedTags_;
  if (!listed) names.append(name);
  sessionindex::write(index, names);
  // savedTags_ takes the new list only after sessionindex::write returns, so a failing write
  // leaves it matching what the list shows.
  savedTags_ = std::move(names);
  SesList->showAppended(int(savedTags_.size()));
}

void TMeta_Creator::SiteClearClick() {
  // Session_Name is left as it is, so a cleared set can still be saved under the same name.
  for (QLineEdit *edit : tagEdits()) edit->clear();
  Comment->clear();
}

// Like the session Delete: the name leaves the index and the list, and the
// entry below (or above, at the end) is shown. The index is written before
// the file goes, so a failed write, or a program killed in between, never
// leaves the index naming a tag set that has no file.
void TMeta_Creator::SiteDelClick() {
  const int k = SesList->selectedRow();
  if (k < 0) {
    messages::warning(QStringLiteral("You have not selected an item to Delete"), QStringLiteral("No Item"));
    return;
  }
  // With three entries, deleting row 2 shows row 1 and deleting row 0 shows the entry that moves
  // up into row 0; deleting the only entry gives -1, unused because the list is then empty.
  const int next = k == SesList->count() - 1 ? k - 1 : k;
  const QString name = SesList->text(k);
  NameList names = savedTags_;
  // k indexes savedTags_ and the list alike, since both hold the same names in the same order.
  names.removeAt(k);
  TIniFile index(indexPath());
  sessionindex::write(index, names);
  savedTags_ = std::move(names);
  {
    // Blocked so that neither the removal nor the new current row runs SesListClick; it runs once
    // at the end, after the file is removed.
    const QSignalBlocker quiet(SesList);
    SesList->showRemoved(k);
    if (SesList->count() > 0) SesList->setCurrentRow(next);
  }
  // A refused name is still dropped from the index, but no file path is built for it.
  if (checkTagName(name) == SessionNameRefusal::None) QFile::remove(TagSet::filePath(Path2->text(), name));
  SiteClearClick();
  if (SesList->count() > 0) SesListClick();
}

void TMeta_Creator::SiteOpenClick() {
  const QString file = messages::openFileName(QStringLiteral("Open"), Path2->text() + QStringLiteral("/data/session/"),
                                              QStringLiteral("Database files (*.MVD)|*.MVD"));
  // An empty result stops before anything is cleared.
  if (file.isEmpty()) return;
  SiteClearClick();
  const QString name = sessionNameOfFile(file);
  Session_Name->setText(name);
  // The session's fields fill the editors just cleared; the comment stays empty, as
  // tagSetFromSession gives none.
  showTagSet(tagSetFromSession(SessionRecord::read(TIniFile(file, SessionRecord::MaxFileBytes), name)));
}

void TMeta_Creator::Button1Click() {
  Memo2->clear();
  Notebook->setCurrentIndex(ViewerPage);
  // The block is shown in Memo2 before either document source runs, so it appears even when
  // neither radio button is chosen.
  setMemoLines(Memo2, buildTagBlock(editorTagSet(), tagChoice()));
  if (OnlineDoc->isChecked()) {
    GetUrl();
  } else if (LoadDoc->isChecked()) {
    Buildtags();
  }
}

// Enter presses "SaveAs" when no control wanted the key for itself.
void TMeta_Creator::keyPressEvent(QKeyEvent *event) {
  // Only an unmodified Return or Enter, and only while FileSave is visible and enabled; every
  // other key goes to QWidget's handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
      FileSave->isVisible() && FileSave->isEnabled()) {
    FileSave->click();
    return;
  }
  QWidget::keyPressEvent(event);
}
