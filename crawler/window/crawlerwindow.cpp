/*
 * Wires the full crawler window to its run, its site list and its form recognition. The
 * constructor builds and connects the controls, then hands run_ the check boxes' starting states
 * and a form-recognition callback. After that, signals from run_, list_ and forms_ drive every
 * counter, list and progress bar. Signals from list_ reach KeyList under a QSignalBlocker, so only
 * user clicks come back as KeyListClick. Start, Open and Create first refuse a bad number through
 * numbersRefused; Open and Create then set the string counters and the run's first string number
 * from the settings as they stand.
 */
#include "crawler/window/crawlerwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <limits>

#include "crawler/core/settingchecks.h"
#include "crawler/window/statuspanels.h"
#include "platform/gui/errorsink.h"
#include "platform/gui/listbox.h"
#include "platform/gui/messages.h"
#include "platform/gui/onscreen.h"
#include "sites/programsettings.h"
#include "workbench/workbenchlink.h"

namespace {

const QString kListFilter = QStringLiteral("Database files (*.MVD)|*.MVD");

QString number(qint64 n) { return QString::number(n); }

// The run's positions may pass the maximum, and a bar without a range
// would show itself busy. A progress bar whose value moves visibly paints
// itself at once, and the rest of the window with it, inside the event that
// moved it; here it is painted when the event loop next paints the window.
void showBar(QProgressBar *bar, qsizetype position, qsizetype maximum) {
  // The maximum is clamped to 1 to INT_MAX and the position to 0 to that top. So a maximum of 0
  // shows as the range 0 to 1, and position 5 with maximum 3 shows a full bar at 3.
  const int top = int(std::clamp<qsizetype>(maximum, 1, std::numeric_limits<int>::max()));
  bar->setUpdatesEnabled(false);
  bar->setRange(0, top);
  bar->setValue(int(std::clamp<qsizetype>(position, 0, top)));
  bar->setUpdatesEnabled(true);
  bar->update();
}

void warnRefused(NumericSetting field) { messages::warning(numericSettingWarning(field), NumericSettingCaption); }

// Handed to list_.Create as its confirmation; true means the user chose to replace the file.
bool askReplace(const QString &fileName) {
  return messages::question(fileName + QStringLiteral(" already exists.\nDo you want to replace it?"),
                            QStringLiteral("Confirm Save As"));
}

}  // namespace

TFFA_Crawler::TFFA_Crawler(WorkbenchLink &link, QWidget *parent)
    : QWidget(parent, Qt::Window), link_(link), run_([this] { return currentSettings(); }) {
  setObjectName(QStringLiteral("FFA_Crawler"));
  setWindowTitle(QStringLiteral("Crawler"));
  createControls();
  connectControls();
  // The run starts from the check boxes' initial states, and the toggled connections below keep it
  // in step afterwards.
  run_.setEngContact(EngContact->isChecked());
  run_.setExOn_Off(ExOn_Off->isChecked());
  // Form recognition is delegated to forms_, which reports its saved count and its progress
  // through its own signals connected below.
  run_.setFormRecognition([this](CrawlPage &page) { return forms_.FindForms(page); });
  FormCreate();
}

void TFFA_Crawler::connectControls() {
  connectGuarded(FileNew, &QToolButton::clicked, this, &TFFA_Crawler::FileNewClick);
  connectGuarded(OpenPro, &QToolButton::clicked, this, &TFFA_Crawler::OpenProClick);
  connectGuarded(FileSave, &QToolButton::clicked, this, &TFFA_Crawler::FileSaveClick);
  connectGuarded(SubStart, &QToolButton::clicked, this, &TFFA_Crawler::SubStartClick);
  connectGuarded(SubStop, &QToolButton::clicked, this, &TFFA_Crawler::SubStopClick);
  connectGuarded(Customize, &QToolButton::clicked, this, &TFFA_Crawler::CustomizeClick);
  connectGuarded(SiteHelp, &QPushButton::clicked, this, &TFFA_Crawler::SiteHelpClick);
  // The list mirrors the selection without signals, so only the user's
  // choice arrives here. A click on the entry already selected shows it
  // again, as a parse may have shown another site since.
  connectGuarded(KeyList, &ListBox::currentRowChanged, this, &TFFA_Crawler::KeyListClick);
  connectGuarded(KeyList, &ListBox::clicked, this, &TFFA_Crawler::KeyListClick);
  connect(EngContact, &QCheckBox::toggled, this, [this](bool on) { run_.setEngContact(on); });
  connect(ExOn_Off, &QCheckBox::toggled, this, [this](bool on) { run_.setExOn_Off(on); });

  connect(&run_, &CrawlerRun::errorRaised, this, &reportError);
  connect(&run_, &CrawlerRun::runningChanged, this, &TFFA_Crawler::showRunning);
  connect(&run_, &CrawlerRun::engineStatus, StatusBar2, &StatusPanels::setMessageText);
  connect(&run_, &CrawlerRun::crawlerStatus, StatusBar1, &StatusPanels::setMessageText);
  connect(&run_, &CrawlerRun::urlShown, UrlAddr, &QLineEdit::setText);
  // Links come a page's chunk at a time; the list lays itself out once for
  // each batch, not once for each link.
  connect(&run_, &CrawlerRun::foundUrlsAdded, this, [this](const QStringList &urls) {
    FoundUrls->addItems(urls);
    FoundUrls->setCurrentRow(FoundUrls->count() - 1);
  });
  // The run always takes the first queued URL.
  connect(&run_, &CrawlerRun::foundUrlTaken, this, [this] { delete FoundUrls->item(0); });
  // A URL handed back goes to the front again, the same place foundUrlTaken removes from.
  connect(&run_, &CrawlerRun::foundUrlReturned, this, [this](const QString &url) { FoundUrls->insertItem(0, url); });
  // With the label as context object, the connection is dropped if that label is destroyed first.
  connect(&run_, &CrawlerRun::linksToCrawlChanged, Bcount, [this](qsizetype n) { Bcount->setText(number(n)); });
  connect(&run_, &CrawlerRun::engineQueriesChanged, Panel6, [this](int n) { Panel6->setText(number(n)); });
  connect(&run_, &CrawlerRun::queriesLeftChanged, Panel14, [this](qsizetype n) { Panel14->setText(number(n)); });
  connect(&run_, &CrawlerRun::currentStringChanged, Panel10, [this](qint64 n) { Panel10->setText(number(n)); });
  connect(&run_, &CrawlerRun::crawledChanged, Panel5, [this](int n) { Panel5->setText(number(n)); });
  connect(&run_, &CrawlerRun::rejectedChanged, Panel12, [this](int n) { Panel12->setText(number(n)); });
  connect(&run_, &CrawlerRun::barsReset, this, [this] {
    // Both bars go back to 0 but keep their current maxima until the next position arrives.
    showBar(Extractor, 0, Extractor->maximum());
    showBar(Parsing, 0, Parsing->maximum());
  });
  connect(&run_, &CrawlerRun::extractorBarChanged, Extractor,
          [this](qsizetype position, qsizetype maximum) { showBar(Extractor, position, maximum); });

  connect(&list_, &CrawlerSiteList::loadedChanged, Loaded, &PathLabel::setPath);
  connect(&list_, &CrawlerSiteList::keyListReset, KeyList, [this] {
    const QSignalBlocker quiet(KeyList);
    KeyList->showNames(list_.KeyList());
  });
  connect(&list_, &CrawlerSiteList::keyNameAdded, KeyList, [this] {
    const QSignalBlocker quiet(KeyList);
    // Only the new count is passed, so the list appends names rather than showing the whole list
    // again.
    KeyList->showAppended(int(list_.KeyList().size()));
  });
  connect(&list_, &CrawlerSiteList::selectionChanged, KeyList, [this](qsizetype index) {
    const QSignalBlocker quiet(KeyList);
    KeyList->setCurrentRow(int(index));
  });
  connect(&list_, &CrawlerSiteList::rowsChanged, ListView1, [this](const QStringList &rows) {
    // Only rows present on both sides are updated; extra texts or extra items are left as they
    // are.
    for (int row = 0; row < rows.size() && row < ListView1->topLevelItemCount(); ++row)
      ListView1->topLevelItem(row)->setText(1, rows.at(row));
  });
  connect(&forms_, &FfaFormRecognition::linksSavedChanged, Panel11,
          [this](qsizetype n) { Panel11->setText(number(n)); });
  connect(&forms_, &FfaFormRecognition::formParserChanged, Parsing,
          [this](qsizetype position, qsizetype maximum) { showBar(Parsing, position, maximum); });
}

void TFFA_Crawler::FormCreate() { setWindowIcon(link_.appIcon()); }

CrawlerSettings TFFA_Crawler::currentSettings() const {
  return settings_ ? settings_->crawlerSettings() : CrawlerSettings();
}

// While a run is going only "Stop Crawler" is on; "Save current database"
// comes back only with a list to save to.
void TFFA_Crawler::showRunning(bool running) {
  SubStop->setEnabled(running);
  for (QWidget *control : std::initializer_list<QWidget *>{Customize, FileNew, OpenPro, SubStart, ExOn_Off, EngContact})
    control->setEnabled(!running);
  // FileSave also depends on whether list_ holds an open list, so after a run it stays off when
  // nothing was opened.
  FileSave->setEnabled(!running && list_.isOpen());
}

void TFFA_Crawler::ShowFromWorkbench() {
  Pathtxt->setText(link_.appPath());
  showOnScreen(this, QSize(900, 700), link_.mainWindow());
  if (settings_) settings_->openSettingsFile(Pathtxt->text() + QStringLiteral("/setting.set"));
}

void TFFA_Crawler::CustomizeClick() {
  if (settings_) settings_->showSettings();
}

void TFFA_Crawler::SiteHelpClick() { link_.showHelpPage(QStringLiteral("/help/crawler.htm")); }

void TFFA_Crawler::setStringCounters(const QString &currentString, const QString &stringCount) {
  Panel10->setText(currentString);
  Panel13->setText(stringCount);
}

bool TFFA_Crawler::numbersRefused() {
  // The checks run in the order Ckb, Csec, Cstring, so only the first bad field is warned about
  // even when several are bad.
  const std::optional<NumericSetting> refused = refusedSetting(currentSettings());
  if (refused) warnRefused(*refused);
  return refused.has_value();
}

// The engine and the host rewrites are read at every start, so a changed
// settings file counts from the next run on.
void TFFA_Crawler::SubStartClick() {
  if (numbersRefused()) return;
  // The program settings are read from the application directory on every start, before the run
  // begins.
  const ProgramSettings program = readProgramSettings(Pathtxt->text());
  run_.setEngineRoot(program.EngineRoot);
  forms_.setActionHostRewrites(parseActionHostRewrites(program.ActionHostRewrites));
  run_.Start();
}

void TFFA_Crawler::SubStopClick() { run_.Stop(); }

// The numbers were checked before the list was opened or created.
void TFFA_Crawler::takeStringSettings() {
  const CrawlerSettings settings = currentSettings();
  // The count is the product of the four keyword line counts; lists of 3, 2, 4 and 5 lines give
  // "120".
  const QString count = number(searchStringCount(settings.keywords));
  StatusBar1->setMessageText(QStringLiteral("Search string count for this profile is: ") + count +
                             QStringLiteral(" strings"));
  Panel13->setText(count);
  // Panel10 shows Cstring as typed, while the run gets the parsed number; the fallback of 1 is
  // never used after numbersRefused has passed.
  Panel10->setText(settings.Cstring);
  Panel11->setText(number(list_.KeyList().size()));
  run_.setStringNumber(firstStringNumber(settings.Cstring).value_or(1));
}

void TFFA_Crawler::OpenProClick() {
  if (numbersRefused()) return;
  const QString fileName =
      messages::openFileName(QStringLiteral("Open"), Pathtxt->text() + QStringLiteral("/data/custom/"), kListFilter);
  if (fileName.isEmpty()) return;
  // Open is given the workbench's loaded database path and may answer InUse; then only the warning
  // is shown and the counters and buttons stay as they were.
  if (list_.Open(fileName, link_.loadedDatabasePath()) == CrawlerSiteList::Result::InUse) {
    messages::warning(CrawlerSiteList::InUseText, CrawlerSiteList::InUseCaption);
    return;
  }
  // Opening enables FileSave here directly, while creating leaves FileSave as it was.
  FileSave->setEnabled(true);
  SubStart->setEnabled(true);
  takeStringSettings();
}

void TFFA_Crawler::FileNewClick() {
  if (numbersRefused()) return;
  const QString chosen =
      messages::saveFileName(QStringLiteral("Save As"), Pathtxt->text() + QStringLiteral("/data/custom/"), kListFilter);
  if (chosen.isEmpty()) return;
  switch (list_.Create(chosen, link_.loadedDatabasePath(), askReplace)) {
    case CrawlerSiteList::Result::InUse:
      messages::warning(CrawlerSiteList::InUseText, CrawlerSiteList::InUseCaption);
      return;
    // The user declined to replace an existing file, so nothing else changes.
    case CrawlerSiteList::Result::NotReplaced:
      return;
    case CrawlerSiteList::Result::Done:
      break;
  }
  SubStart->setEnabled(true);
  takeStringSettings();
}

void TFFA_Crawler::FileSaveClick() { list_.Save(); }

// currentRow is -1 when nothing is selected, and list_ receives it as it is.
void TFFA_Crawler::KeyListClick() { list_.KeyListClick(KeyList->currentRow()); }
