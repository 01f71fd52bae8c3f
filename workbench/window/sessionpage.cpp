/*
 * Builds the "Step2 Session" page. Saved sessions are moved into a submit queue. A radio choice
 * loads one site database into the shared state. The batch list and the engine count are read from
 * the batch file. The saved-session list is fed from outside through showSavedSessions and its
 * append and remove variants. The queue accessors let a run take the head, mark it and drop it
 * when it ends. Each radio load goes through loadShowingChoice, which on failure puts the button
 * back on the database actually loaded before passing the error on. Each choice's load ends in
 * BatchClick, so the count follows the database.
 */
#include "workbench/window/sessionpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/gui/errorsink.h"
#include "platform/gui/listbox.h"
#include "platform/gui/messages.h"
#include "workbench/formats/batchfile.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/window/afterinput.h"
#include "workbench/window/controls.h"
#include "workbench/window/sitenames.h"

namespace {

// Caption of both "nothing selected" warnings.
const QString kNoItem = QStringLiteral("No Item");

// Spam warning past this many sessions in one move or in the queue.
constexpr int kLargeBatch = 50;

// Marks the queue entry of the session being submitted.
constexpr int kRunningRole = Qt::UserRole + 1;

bool anySelected(const QListWidget *list) { return !list->selectedItems().isEmpty(); }

}  // namespace

SessionPage::SessionPage(WorkbenchState &state, QWidget *parent) : QWidget(parent), state_(state) {
  auto *layout = new QGridLayout(this);

  SesList2 = named<RowsListBox>("SesList2");
  SesList2->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SesList2->setToolTip(QStringLiteral("List of saved sessions."));
  SubList = named<QListWidget>("SubList");
  SubList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SubList->setToolTip(QStringLiteral("List of sessions to submit"));
  SpeedButton3 =
      button("SpeedButton3", QStringLiteral(">"), QStringLiteral("Move selected session to sessions to submit box."));
  SpeedButton4 = button("SpeedButton4", QStringLiteral("<"),
                        QStringLiteral("Remove selected session from submissions to submit box."));
  auto *arrows = new QVBoxLayout;
  arrows->addStretch();
  arrows->addWidget(SpeedButton3);
  arrows->addWidget(SpeedButton4);
  arrows->addStretch();
  layout->addWidget(group(QStringLiteral("Saved Sessions"), SesList2), 0, 0);
  layout->addLayout(arrows, 0, 1);
  layout->addWidget(group(QStringLiteral("Sessions to submit"), SubList), 0, 2);

  auto *choice = new QWidget;
  auto *choiceLayout = new QVBoxLayout(choice);
  Oakhorn = named<QRadioButton>("Oakhorn", QStringLiteral("Classifieds/FFA's"));
  Custom = named<QRadioButton>("Custom", QStringLiteral("Custom Database"));
  EngineCk = named<QRadioButton>("EngineCk", QStringLiteral("Search Engines"));
  RadioButton1 = named<QRadioButton>("RadioButton1", QStringLiteral("All Engines"));
  Oakhorn->setToolTip(QStringLiteral("Loads FFA database."));
  Custom->setToolTip(QStringLiteral("Loads your own custom database."));
  Oakhorn->setChecked(true);
  for (QRadioButton *r : {Oakhorn, Custom, EngineCk, RadioButton1}) choiceLayout->addWidget(r);
  Batch = named<QCheckBox>("Batch", QStringLiteral("Include batch  Submissions"));
  Batch->setChecked(true);
  // Batch stays hidden. The database choices check or clear it, and its state decides whether
  // batch pages enter the engine count.
  Batch->setVisible(false);
  choiceLayout->addWidget(Batch);
  GenReport = named<QCheckBox>("GenReport", QStringLiteral("Generate Reports"));
  GenReport->setChecked(true);
  choiceLayout->addWidget(GenReport);
  SessionHelp = button("SessionHelp", QStringLiteral("Help"));
  choiceLayout->addWidget(SessionHelp);
  choiceLayout->addStretch();
  layout->addWidget(choice, 0, 3);

  ListBox2 = named<SiteNameList>("ListBox2", state_);
  ListBox3 = named<QListWidget>("ListBox3");
  Bcount = counterPanel("Bcount");
  auto *count = new QWidget;
  auto *countLayout = new QHBoxLayout(count);
  countLayout->addWidget(Bcount);
  countLayout->addStretch();
  layout->addWidget(group(QStringLiteral("Database viewer"), ListBox2), 1, 0);
  layout->addWidget(group(QStringLiteral("Batch List"), ListBox3), 1, 2);
  layout->addWidget(group(QStringLiteral("Engine Count"), count), 1, 3);

  connectGuarded(SpeedButton3, &QPushButton::clicked, this, &SessionPage::SpeedButton3Click);
  connectGuarded(SpeedButton4, &QPushButton::clicked, this, &SessionPage::SpeedButton4Click);
  connectGuarded(SessionHelp, &QPushButton::clicked, this, &SessionPage::SessionHelpClick);
  connectGuarded(Batch, &QCheckBox::clicked, this, &SessionPage::BatchClick);
  // A radio button loads only when it becomes the chosen one; clicking the
  // chosen one again reloads nothing.
  const auto whenChosen = [this](void (SessionPage::*load)()) {
    // Turning one button on turns the previous one off, which also emits toggled with false. That
    // call is dropped, so a switch loads once.
    return [this, load](bool chosen) {
      if (chosen) loadShowingChoice(load);
    };
  };
  connectGuarded(Oakhorn, &QRadioButton::toggled, this, whenChosen(&SessionPage::OakhornClick));
  // Toggling Custom on runs the FFA load. If the file dialog is then cancelled, the FFA database
  // is what is loaded, and showLoadedChoice moves the button back to Classifieds.
  connectGuarded(Custom, &QRadioButton::toggled, this, whenChosen(&SessionPage::OakhornClick));
  connectGuarded(EngineCk, &QRadioButton::toggled, this, whenChosen(&SessionPage::EngineCkClick));
  connectGuarded(RadioButton1, &QRadioButton::toggled, this, whenChosen(&SessionPage::RadioButton1Click));
  // The release toggles the button first (the FFA load), then the dialog
  // opens; a release over the chosen button opens it too.
  afterInput(Custom, QEvent::MouseButtonRelease, [this](QEvent *event) -> std::function<void()> {
    // A release outside the button's rect neither toggles it nor opens the dialog. An empty
    // function schedules nothing.
    if (!Custom->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) return {};
    return [this] { guard([&] { CustomMouseUp(); }); };
  });
}

void SessionPage::showSavedSessions(const NameList *names) {
  // Null names empty the list.
  if (names)
    SesList2->showNames(*names);
  else
    SesList2->showRows(0, {});
}

void SessionPage::showSavedSessionsAppended(int rows) { SesList2->showAppended(rows); }

void SessionPage::removeSavedSession(int row) { SesList2->showRemoved(row); }

void SessionPage::showRunState(SubmissionRun::State state) {
  // Only an idle run frees the choices. While a run is under way, neither the database nor the
  // batch box can change.
  const bool idle = state == SubmissionRun::State::Idle;
  for (QWidget *choice :
       {static_cast<QWidget *>(Oakhorn), static_cast<QWidget *>(Custom), static_cast<QWidget *>(EngineCk),
        static_cast<QWidget *>(RadioButton1), static_cast<QWidget *>(Batch)})
    choice->setEnabled(idle);
}

void SessionPage::SessionHelpClick() { emit helpRequested(QStringLiteral("/help/session.htm")); }

// --- The queue ---

int SessionPage::count() const { return SubList->count(); }

// Precondition: the queue is not empty, since item(0) is null otherwise.
QString SessionPage::first() const { return SubList->item(0)->text(); }

// The mark travels with the item, so edits to other rows before the session ends do not lose it.
void SessionPage::markFirstRunning() { SubList->item(0)->setData(kRunningRole, true); }

// The queue can be edited during the run; the session's end removes its own
// entry, or none when it was taken off by hand.
void SessionPage::removeRunning() {
  // The loop stops at the first marked row, so one call removes at most one entry.
  for (int row = 0; row < SubList->count(); ++row) {
    if (!SubList->item(row)->data(kRunningRole).toBool()) continue;
    delete SubList->takeItem(row);
    break;
  }
}

void SessionPage::SpeedButton3Click() {
  QStringList moving;
  for (int row : SesList2->selectedRows()) moving << SesList2->text(row);
  if (moving.isEmpty()) {
    messages::warning(QStringLiteral("You have not selected an item to Transfer"), kNoItem);
    return;
  }

  // The entry last clicked; a selection made without one counts from its top.
  const int current = SesList2->currentRow();
  // Only the focused name is checked for duplicates. Say A and B are selected, B was clicked last,
  // and A is already queued: no question is asked.
  const QString focused = current >= 0 ? SesList2->text(current) : moving.first();
  for (int i = 0; i < SubList->count(); ++i) {
    if (SubList->item(i)->text() != focused) continue;
    // The question comes once for each queued copy of the name. Yes to every one lets the move go
    // on; any No stops it.
    if (!messages::question(QStringLiteral("Session name already exists.\n Do you wish to add the same url  ?\n\""
                                           " Tip  Duplicate submissions\n will often get rejected.\""),
                            QStringLiteral("Duplicate Session Name")))
      return;
  }

  // Either side over 50 warns. Moving 51 into an empty queue asks, and so does moving 1 onto 51
  // queued. Moving 50 onto 50 does not, though the queue then holds 100.
  if ((moving.size() > kLargeBatch || SubList->count() > kLargeBatch) &&
      !messages::question(QStringLiteral("Warning!!.\n Submitting large batches can be concidered spaming\n\"Tip: "
                                         "Try spacing out your submission in smaller batches.\"\n Do you wish to "
                                         "continue adding sessions  ?"),
                          QStringLiteral("Spam Warning!")))
    return;

  // Names the user allowed again are appended as new rows, and nothing is sorted.
  SubList->addItems(moving);
}

void SessionPage::SpeedButton4Click() {
  if (!anySelected(SubList)) {
    messages::warning(QStringLiteral("You have not selected an item to Remove"), kNoItem);
    return;
  }
  // Rows go from the bottom up, so taking one does not shift the indexes still to be checked.
  for (int i = SubList->count() - 1; i >= 0; --i)
    if (SubList->item(i)->isSelected()) delete SubList->takeItem(i);
}

// --- The database choices ---

void SessionPage::OakhornClick() {
  // Batch pages count with the FFA and all-engines databases, not with the custom or search-engine
  // ones. Here the box is set before the load, so it stays checked even when the load throws.
  Batch->setChecked(true);
  state_.loadSiteDatabase(WorkbenchState::ffaDatabasePath(state_.AppPath), WorkbenchState::DatabaseKind::Packed);
  // The window wires this signal to show the editor's first site and refresh its category lists.
  // The engine choices do not emit it.
  emit siteDatabaseChosen();
  BatchClick();
}

void SessionPage::CustomMouseUp() {
  const QString path =
      messages::openFileName(QStringLiteral("Open"), state_.AppPath + QStringLiteral("/data/custom/"),
                             QStringLiteral("Database files (*.MVD)|*.MVD"), QStringLiteral("custom.mvd"));
  // The load goes through loadShowingChoice, so a failure resets the button. After a success or a
  // cancel, showLoadedChoice sets the button to match the loaded database.
  if (!path.isEmpty()) loadShowingChoice([&] { loadCustom(path); });
  showLoadedChoice();
}

void SessionPage::loadCustom(const QString &path) {
  state_.loadSiteDatabase(path, WorkbenchState::DatabaseKind::Plain);
  Batch->setChecked(false);
  emit siteDatabaseChosen();
  BatchClick();
}

void SessionPage::openCustomDatabase(const QString &path) {
  {
    // Choosing the button in code must not load the FFA database first.
    const QSignalBlocker quiet(Custom);
    Custom->setChecked(true);
  }
  loadCustom(path);
}

void SessionPage::EngineCkClick() {
  state_.loadSiteDatabase(WorkbenchState::engineDatabasePath(state_.AppPath), WorkbenchState::DatabaseKind::Packed);
  Batch->setChecked(false);
  BatchClick();
}

void SessionPage::RadioButton1Click() {
  state_.loadAllEngines();
  Batch->setChecked(true);
  BatchClick();
}

void SessionPage::chooseAllEngines() {
  // When the button is already chosen, checking it again would not fire toggled, so the load runs
  // directly. Otherwise checking it fires toggled, and that loads.
  if (RadioButton1->isChecked())
    loadShowingChoice(&SessionPage::RadioButton1Click);
  else
    RadioButton1->setChecked(true);
}

// Any exception resets the button before it is passed on, so the error still reaches the caller.
void SessionPage::loadShowingChoice(const std::function<void()> &load) {
  try {
    load();
  } catch (...) {
    showLoadedChoice();
    throw;
  }
}

void SessionPage::loadShowingChoice(void (SessionPage::*load)()) {
  loadShowingChoice([&] { (this->*load)(); });
}

// A choice whose load failed or whose dialog was cancelled gives way to the
// database that is loaded; the button is set without loading anything.
void SessionPage::showLoadedChoice() {
  QRadioButton *loaded = Oakhorn;
  // All engines is tested first. A plain database means Custom. A packed one means Search Engines
  // only when its path is the engine file; anything else falls back to Classifieds.
  if (state_.allEnginesLoaded())
    loaded = RadioButton1;
  else if (state_.loadedKind() == WorkbenchState::DatabaseKind::Plain)
    loaded = Custom;
  else if (state_.loadedPath() == WorkbenchState::engineDatabasePath(state_.AppPath))
    loaded = EngineCk;
  // Blocking the button turned on keeps its toggled handler from loading. The button turned off
  // still emits, but with false, which is ignored.
  const QSignalBlocker quiet(loaded);
  loaded->setChecked(true);
}

// The batch list, and the engine count: the database's sites, and the pages
// of all batches while batches are included.
void SessionPage::BatchClick() {
  const BatchFile file(state_.AppPath);
  // The batch names are read from the batch file afresh on each call, kept in the state and shown.
  state_.BatchList = file.batchList();
  ListBox3->clear();
  ListBox3->addItems(state_.BatchList);
  const int sites = int(state_.siteDatabase().size());
  // Example: 120 sites and a batch file count of 30 give 150 with Batch checked, and 120 without.
  state_.EngineCount = Batch->isChecked() ? sites + file.count() : sites;
  Bcount->setText(QString::number(state_.EngineCount));
}
