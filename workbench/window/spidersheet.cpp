/*
 * A sheet widget that starts a SpiderRun and draws what the run signals. Found URLs and status
 * lines are buffered in pendingFound_ and pendingStatus_, then drawn by showPending. While a run
 * is going, a single-shot timer triggers the drawing; otherwise it happens at once. The hidden
 * SiteToCr list mirrors the run's queue: urlFound appends, urlTaken removes row 0 and queueCleared
 * empties it. The run receives two callbacks: SavedNames, which reads the editor's saved sessions,
 * and SavePage, which fills the editor and calls Add/Edit. MapButtonClick checks the URL, the
 * contact fields and the category before calling run_.start.
 */
#include "workbench/window/spidersheet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "platform/gui/errorsink.h"
#include "platform/gui/messages.h"
#include "platform/gui/typinglimit.h"
#include "workbench/spider/spiderrun.h"
#include "workbench/window/controls.h"
#include "workbench/window/lamp.h"
#include "workbench/window/siteinfopage.h"

namespace {

// Shared caption for both missing-field questions.
const QString kMissingField = QStringLiteral("Missing Field");

}  // namespace

SpiderSheet::SpiderSheet(SiteInfoPage &editor, SpiderRun &run, QWidget *parent)
    : QWidget(parent), editor_(editor), run_(run) {
  setObjectName(QStringLiteral("TabSheet6"));
  auto *layout = new QVBoxLayout(this);
  auto *note =
      new QLabel(QStringLiteral("Note:    Please make sure you have all the contact info filled out and have selected"
                                "               a default category before spidering the url."));
  note->setWordWrap(true);
  layout->addWidget(note);

  auto *start = new QHBoxLayout;
  SiteUrl = named<QLineEdit>("SiteUrl");
  noLengthLimit(SiteUrl);
  MapButton = button("MapButton", QStringLiteral("Get"));
  MapAbort = button("MapAbort", QStringLiteral("Abort"));
  Panel36 = named<TLamp>("Panel36");
  start->addWidget(new QLabel(QStringLiteral("URL:")));
  start->addWidget(SiteUrl, 1);
  for (QWidget *w : std::initializer_list<QWidget *>{MapButton, MapAbort, Panel36}) start->addWidget(w);
  layout->addLayout(start);

  // The run keeps the found URLs in their order and says at which row each
  // goes in; a list that sorted itself could disagree with it.
  SiteList = named<QListWidget>("SiteList");
  SiteList->setSortingEnabled(false);
  // Rows of one height are laid out without measuring each: a found URL
  // then costs the same however many are listed.
  SiteList->setUniformItemSizes(true);
  layout->addWidget(group(QStringLiteral("Urls Found"), SiteList), 1);
  // Parented to the sheet but never placed in the layout or shown.
  SiteToCr = named<QListWidget>("SiteToCr", this);
  SiteToCr->setVisible(false);
  SiteToCr->setUniformItemSizes(true);
  MapStat = named<QPlainTextEdit>("MapStat");
  MapStat->setReadOnly(true);
  // Capped at three lines of the current font.
  MapStat->setMaximumHeight(MapStat->fontMetrics().lineSpacing() * 3);
  layout->addWidget(group(QStringLiteral("Status"), MapStat));

  // Starts in the idle state: red lamp, Get enabled, Abort disabled.
  showRunning(false);
  connectGuarded(MapButton, &QPushButton::clicked, this, &SpiderSheet::MapButtonClick);
  connectGuarded(MapAbort, &QPushButton::clicked, this, &SpiderSheet::MapAbortClick);
  connectRun();
}

void SpiderSheet::connectRun() {
  run_.SavedNames = [this]() -> const NameList & { return editor_.savedSessions(); };
  run_.SavePage = [this](const SpiderPage &page) { return savePage(page); };

  showTimer_.setSingleShot(true);
  // At 50 ms, a busy run is drawn at most about 20 times a second.
  showTimer_.setInterval(ShowInterval);
  connect(&showTimer_, &QTimer::timeout, this, &SpiderSheet::showPending);
  // Both start and end hold or release the editor's listing, switch the buttons and lamp, and draw
  // anything buffered.
  connect(&run_, &SpiderRun::runningChanged, this, [this](bool running) {
    editor_.holdListing(running);
    showRunning(running);
    showPending();
  });
  connect(&run_, &SpiderRun::status, this, [this](const QString &line) {
    // Only the newest line is kept; earlier lines that were never drawn are overwritten.
    pendingStatus_ = line;
    showSoon();
  });
  connect(&run_, &SpiderRun::foundCleared, this, [this] {
    // Buffered rows from before the clear are dropped, so they cannot be inserted into the emptied
    // list at rows that no longer exist.
    pendingFound_.clear();
    SiteList->clear();
  });
  connect(&run_, &SpiderRun::urlFound, this, [this](const QString &url, qsizetype row) {
    pendingFound_.append({url, row});
    // The hidden queue list is updated at once, without buffering.
    SiteToCr->addItem(url);
    showSoon();
  });
  // takeItem returns null on an empty list, and deleting null does nothing.
  connect(&run_, &SpiderRun::urlTaken, this, [this] { delete SiteToCr->takeItem(0); });
  connect(&run_, &SpiderRun::queueCleared, SiteToCr, &QListWidget::clear);
  connect(&run_, &SpiderRun::pageStarted, this, [this](const SpiderPage &page) {
    // The editor is cleared before each page, then given that page's URL and session name.
    editor_.SiteClearClick(MapButton);
    editor_.urllist->setText(page.url);
    editor_.Session_Name->setText(page.name);
  });
  connect(&run_, &SpiderRun::pageChanged, this, &SpiderSheet::showPageFields);
}

// While a run goes, its status lines and found URLs come many to a page;
// drawn as they come, the window spent more time drawing than the run spent
// fetching. They are shown together at most every ShowInterval, and at once
// when the run starts or ends.
void SpiderSheet::showSoon() {
  // If the timer is already active, nothing is done; its timeout draws this change too. For
  // example, 100 URLs found within 50 ms cost one redraw.
  if (!run_.running())
    showPending();
  else if (!showTimer_.isActive())
    showTimer_.start();
}

void SpiderSheet::showPending() {
  showTimer_.stop();
  // Inserted in the order found, so each row refers to the list as earlier insertions left it.
  for (const auto &[url, row] : std::as_const(pendingFound_)) SiteList->insertItem(int(row), url);
  pendingFound_.clear();
  // exchange empties the buffer as it takes the line, so the same line is not set again.
  if (pendingStatus_) MapStat->setPlainText(*std::exchange(pendingStatus_, std::nullopt));
}

void SpiderSheet::showRunning(bool running) {
  Panel36->setColor(running ? TLamp::Green : TLamp::Red);
  MapButton->setEnabled(!running);
  MapAbort->setEnabled(running);
}

void SpiderSheet::showPageFields(const SpiderPage &page) {
  editor_.title->setText(page.title);
  editor_.Description->setText(page.description);
  // The editor's Key array must hold at least KeyCount fields.
  for (int i = 0; i < SpiderPage::KeyCount; ++i) editor_.Key[i]->setText(page.keys[i]);
}

// Add/Edit is called, not clicked, so what it raises reaches the run, which
// ends there and reports it.
bool SpiderSheet::savePage(const SpiderPage &page) {
  editor_.Session_Name->setText(page.name);
  editor_.urllist->setText(page.url);
  showPageFields(page);
  // The result of Add/Edit is returned to the run.
  return editor_.SiteAddClick();
}

bool SpiderSheet::contactComplete() const {
  // All 11 fields must be non-empty; the first empty one gives false.
  for (const QLineEdit *edit : {editor_.email, editor_.name, editor_.LastN, editor_.Company, editor_.Address1,
                                editor_.City, editor_.State, editor_.Phone, editor_.Fax, editor_.Zip, editor_.Country})
    if (edit->text().isEmpty()) return false;
  return true;
}

void SpiderSheet::MapButtonClick() {
  const QString url = SiteUrl->text();
  // An empty URL and one that acceptsStartUrl refuses get the same warning.
  if (url.isEmpty() || !SpiderRun::acceptsStartUrl(url)) {
    messages::warning(QStringLiteral("You have no Url to spider"), QStringLiteral("No Url"));
    return;
  }
  if (!contactComplete() &&
      !messages::question(QStringLiteral("You have not completed the Contact Info.\n Do you want to continue  ?"),
                          kMissingField)) {
    // On "no", the editor switches to TabSheet1 and no run starts.
    editor_.PageControl1->setCurrentWidget(editor_.TabSheet1);
    return;
  }
  if (editor_.catagory->currentText().isEmpty() &&
      !messages::question(QStringLiteral("You have not selected a Category.\n Do you want to continue  ?"),
                          kMissingField)) {
    // On "no", this sheet is brought to the front and no run starts.
    editor_.PageControl1->setCurrentWidget(this);
    return;
  }
  run_.start(url);
  // Draws anything buffered at once, without waiting for the timer.
  showPending();
}

void SpiderSheet::MapAbortClick() { run_.MapAbortClick(); }
