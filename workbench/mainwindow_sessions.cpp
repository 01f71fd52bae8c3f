// The session editor ("Step1 Site Info") and the submission queue ("Step2
// Session"). The record and index formats live in sessionrecord.h and
// sessionindex.h; these handlers move texts between them and the controls.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "errorsink.h"
#include "inifile.h"
#include "mainwindow.h"
#include "messages.h"
#include "sessionindex.h"
#include "sessionname.h"
#include "sessionrecord.h"

namespace {

// Shared by SiteAddClick and Session_NameChange, so a refused character gets the same message in
// both places.
const QString kCharNotAllowed = QStringLiteral("Sorry you can not use that char!");
const QString kCharNotAllowedCaption = QStringLiteral("Char not allowd");
const QString kNoItem = QStringLiteral("No Item");

// Spam warning past this many sessions in one move or in the queue.
constexpr int kLargeBatch = 50;

// Copies the item texts in row order. The result serves as the index contents written to disk and
// as the mirror in SesList2.
QStringList names(const QListWidget *list) {
  QStringList out;
  out.reserve(list->count());
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// SpeedButton4Click uses this only as a guard before removing anything.
bool anySelected(const QListWidget *list) { return !list->selectedItems().isEmpty(); }

// The edit that holds each key of a record; the category is a combo box and
// has no entry here.
std::array<QLineEdit *, SessionRecord::KeyCount> sessionEdits(const TOakhorn_FFA &w) {
  // Value-initialised, so any key that is not assigned below stays null. The category is one such
  // key. editorRecord and showSessionRecord skip the null entries.
  std::array<QLineEdit *, SessionRecord::KeyCount> edits{};
  // Returns a reference to the slot, so each line below can assign an edit by key instead of by
  // raw index.
  const auto at = [&edits](SessionKey k) -> QLineEdit *& { return edits[std::size_t(k)]; };
  at(SessionKey::url) = w.urllist;
  at(SessionKey::title) = w.title;
  at(SessionKey::email) = w.email;
  at(SessionKey::description) = w.Description;
  at(SessionKey::name) = w.name;
  at(SessionKey::last) = w.LastN;
  at(SessionKey::company) = w.Company;
  at(SessionKey::address1) = w.Address1;
  at(SessionKey::address2) = w.Address2;
  at(SessionKey::country) = w.Country;
  at(SessionKey::city) = w.City;
  at(SessionKey::state) = w.State;
  at(SessionKey::phone) = w.Phone;
  at(SessionKey::fax) = w.Fax;
  at(SessionKey::zip) = w.Zip;
  // Keyword numbers are 1-based and the Key array is 0-based. For example, keyword 1 goes to
  // Key[0] and keyword 16 goes to Key[15].
  for (int n = 1; n <= 16; ++n) at(SessionRecord::keywordKey(n)) = w.Key[n - 1];
  return edits;
}

}  // namespace

// SiteClear passes itself as the sender, which is never MapButton, so a click clears every field.
// SesListClick runs on every selection change, including changes made in code.
void TOakhorn_FFA::bindSessionHandlers() {
  connectGuarded(SiteAdd, &QPushButton::clicked, this, &TOakhorn_FFA::SiteAddClick);
  connectGuarded(SiteDel, &QPushButton::clicked, this, &TOakhorn_FFA::SiteDelClick);
  connectGuarded(SiteClear, &QPushButton::clicked, this, [this] { SiteClearClick(SiteClear); });
  connectGuarded(SiteOpen, &QPushButton::clicked, this, &TOakhorn_FFA::SiteOpenClick);
  connectGuarded(SesList, &QListWidget::itemSelectionChanged, this, &TOakhorn_FFA::SesListClick);
  connectGuarded(Session_Name, &QLineEdit::textChanged, this, &TOakhorn_FFA::Session_NameChange);
  connectGuarded(SpeedButton3, &QPushButton::clicked, this, &TOakhorn_FFA::SpeedButton3Click);
  connectGuarded(SpeedButton4, &QPushButton::clicked, this, &TOakhorn_FFA::SpeedButton4Click);
}

QString TOakhorn_FFA::sessionIndexPath() const { return AppPath + QStringLiteral("/data/session/session.mvd"); }

// Replaces the list with the names held in the index file, in the order sessionindex::read returns
// them.
void TOakhorn_FFA::listSavedSessions() {
  SesList->clear();
  SesList->addItems(sessionindex::read(TIniFile(sessionIndexPath())));
}

// SesList2 is rebuilt as a copy of SesList. It is called after each change to SesList so the two
// lists stay in step.
void TOakhorn_FFA::copySavedSessions() {
  SesList2->clear();
  SesList2->addItems(names(SesList));
}

// The session name comes from Session_Name, each edited key from its edit, and the category from
// the combo box's text.
SessionRecord TOakhorn_FFA::editorRecord() const {
  SessionRecord record;
  record.name = Session_Name->text();
  const auto edits = sessionEdits(*this);
  for (int i = 0; i < SessionRecord::KeyCount; ++i)
    if (edits[i]) record.values[i] = edits[i]->text();
  record[SessionKey::catagory] = catagory->currentText();
  return record;
}

// The reverse of editorRecord: each edit gets its stored value, and keys without an edit are
// skipped.
void TOakhorn_FFA::showSessionRecord(const SessionRecord &record) {
  const auto edits = sessionEdits(*this);
  for (int i = 0; i < SessionRecord::KeyCount; ++i)
    if (edits[i]) edits[i]->setText(record.values[i]);
  // An editable box shows a stored category even when it is none of its entries.
  catagory->setCurrentText(record[SessionKey::catagory]);
}

// The record goes to disk first and the index next; only then does the name
// join the lists, so a failed write never lists a session that has no file.
void TOakhorn_FFA::SiteAddClick() {
  // Only SessionNameRefusal::None lets the save go on; each other refusal shows its own warning
  // and returns before any file is touched.
  const QString sessionName = Session_Name->text();
  switch (checkSessionName(sessionName)) {
    case SessionNameRefusal::Reserved:
      messages::warning(QStringLiteral("Sorry that name is being used by this program"),
                        QStringLiteral("Invalid Session Name"));
      return;
    case SessionNameRefusal::BadChar:
      messages::warning(kCharNotAllowed, kCharNotAllowedCaption);
      return;
    case SessionNameRefusal::Empty:
      messages::warning(QStringLiteral("You have no Session_Name to save."), QStringLiteral("No Session Name"));
      return;
    case SessionNameRefusal::None:
      break;
  }

  TIniFile index(sessionIndexPath());
  bool listed = false;
  // Compares index entry i with the name for each row number of SesList, starting at 0, and stops
  // at the first match. This relies on the index being numbered like the list's rows.
  for (int i = 0; i < SesList->count() && !listed; ++i)
    listed = index.ReadString(QStringLiteral("List"), QString::number(i), QString()) == sessionName;
  // If the user declines, neither the record file nor the index is written.
  if (listed && !messages::question(QStringLiteral("Session name already exists.\nDo you wish to modify it  ?"),
                                    QStringLiteral("Modify Session Name")))
    return;

  // When the name is already listed, this overwrites that session's record file with the editor's
  // contents.
  TIniFile recordFile(SessionRecord::filePath(AppPath, sessionName));
  editorRecord().write(recordFile);

  // A name that is already listed is written back unchanged, so the index never gets a duplicate
  // entry.
  QStringList saved = names(SesList);
  if (!listed) saved << sessionName;
  sessionindex::write(index, saved);
  if (!listed) SesList->addItem(sessionName);
  copySavedSessions();
}

void TOakhorn_FFA::SiteDelClick() {
  const QList<QListWidgetItem *> selected = SesList->selectedItems();
  if (selected.isEmpty()) {
    messages::warning(QStringLiteral("You have not selected an item to Delete"), kNoItem);
    return;
  }
  // Keeps the selection on the same row, or moves it to the row above when the last row goes. For
  // example, with 3 rows, deleting row 2 selects row 1, and deleting row 0 selects the former row
  // 1, now row 0.
  const int k = SesList->row(selected.first());
  const int next = k == SesList->count() - 1 ? k - 1 : k;
  const QString sessionName = SesList->item(k)->text();
  // A name from a hand-edited index could point outside the session folder.
  if (!hasBadNameChar(sessionName)) QFile::remove(SessionRecord::filePath(AppPath, sessionName));

  {
    // Selecting in code is no click: the editor is refreshed once, below.
    const QSignalBlocker quiet(SesList);
    // takeItem hands the item over to the caller, and the caller deletes it.
    delete SesList->takeItem(k);
    if (SesList->count() > 0) SesList->setCurrentRow(next);
  }
  TIniFile index(sessionIndexPath());
  // The index is rewritten from the rows that remain, so their numbering starts again at 0.
  sessionindex::write(index, names(SesList));
  copySavedSessions();
  // Clears the whole editor first, so an empty list leaves nothing of the deleted session on
  // screen.
  SiteClearClick(SiteClear);
  if (SesList->count() > 0) SesListClick();
}

// Switches to the editor page and loads the record file named after the selected session.
void TOakhorn_FFA::SesListClick() {
  const QList<QListWidgetItem *> selected = SesList->selectedItems();
  if (selected.isEmpty()) return;
  PageControl1->setCurrentWidget(TabSheet2);
  const QString sessionName = selected.first()->text();
  Session_Name->setText(sessionName);
  showSessionRecord(SessionRecord::read(TIniFile(SessionRecord::filePath(AppPath, sessionName)), sessionName));
}

// The URL, title and description are cleared for every sender.
void TOakhorn_FFA::SiteClearClick(QObject *Sender) {
  urllist->clear();
  title->clear();
  Description->clear();
  // The spider clears page by page and keeps what the user entered once.
  if (Sender != MapButton) {
    for (QLineEdit *edit : {email, name, LastN, Company, Address1, Address2, City, State, Phone, Fax, Zip, Country})
      edit->clear();
    catagory->setCurrentText(QString());
  }
  // All keyword edits are cleared for every sender, including MapButton.
  for (QLineEdit *edit : Key) edit->clear();
}

void TOakhorn_FFA::Session_NameChange() {
  // Warns on each change that contains a refused character, but leaves the text as typed.
  // SiteAddClick refuses it later.
  if (hasBadNameChar(Session_Name->text())) messages::warning(kCharNotAllowed, kCharNotAllowedCaption);
}

// Reads the selected session's section from a file the user picks.
void TOakhorn_FFA::SiteOpenClick() {
  const QList<QListWidgetItem *> selected = SesList->selectedItems();
  if (selected.isEmpty()) return;
  const QString file = messages::openFileName(QStringLiteral("Open"), AppPath + QStringLiteral("/data/custom/"),
                                              QStringLiteral("Database files (*.MVD)|*.MVD"),
                                              QStringLiteral("custom.mvd"));
  // An empty path means the dialog was cancelled, and the editor stays as it was.
  if (file.isEmpty()) return;
  const QString sessionName = selected.first()->text();
  Session_Name->setText(sessionName);
  // Reads the section named after the selected session from the chosen file, not from that
  // session's own record file.
  showSessionRecord(SessionRecord::read(TIniFile(file), sessionName));
}

// Collects the selected entries in list order; that order is also their order in the queue.
void TOakhorn_FFA::SpeedButton3Click() {
  QStringList moving;
  for (int i = 0; i < SesList2->count(); ++i)
    if (SesList2->item(i)->isSelected()) moving << SesList2->item(i)->text();
  if (moving.isEmpty()) {
    messages::warning(QStringLiteral("You have not selected an item to Transfer"), kNoItem);
    return;
  }

  // The entry last clicked; a selection made without one counts from its top.
  const QListWidgetItem *current = SesList2->currentItem();
  const QString focused = current ? current->text() : moving.first();
  // Asks once for each queue entry that has the focused name. Declining any of these questions
  // cancels the whole move.
  for (int i = 0; i < SubList->count(); ++i) {
    if (SubList->item(i)->text() != focused) continue;
    if (!messages::question(QStringLiteral("Session name already exists.\n Do you wish to add the same url  ?\n\""
                                           " Tip  Duplicate submissions\n will often get rejected.\""),
                            QStringLiteral("Duplicate Session Name")))
      return;
  }

  // Counts the queue before the move. For example, 51 selected entries, or a queue already holding
  // 51 entries, brings up the warning.
  if ((moving.size() > kLargeBatch || SubList->count() > kLargeBatch) &&
      !messages::question(QStringLiteral("Warning!!.\n Submitting large batches can be concidered spaming\n\"Tip: "
                                         "Try spacing out your submission in smaller batches.\"\n Do you wish to "
                                         "continue adding sessions  ?"),
                          QStringLiteral("Spam Warning!")))
    return;

  // Appends the entries at the end of the queue, with duplicates kept if the user agreed to them.
  SubList->addItems(moving);
}

void TOakhorn_FFA::SpeedButton4Click() {
  if (!anySelected(SubList)) {
    messages::warning(QStringLiteral("You have not selected an item to Remove"), kNoItem);
    return;
  }
  // Walks backwards so that removing a row does not shift the rows still to be checked.
  for (int i = SubList->count() - 1; i >= 0; --i)
    if (SubList->item(i)->isSelected()) delete SubList->takeItem(i);
}
