/*
 * Drives a crawl over two clients. The engine side loops through EngineStep: it sends the next
 * keyword combination or a further result page, feeds the answer to the parser, which fills the
 * crawl queue and the result pages, and steps again when the request ends. The page side takes the
 * first queued URL and gathers its body under the time-out and size limit. It then hands the text
 * to the extractor in budgeted slices on queued turns and runs the form recognition a step per
 * turn. pageDone resumes a waiting engine and starts the next page or the poll, and every client
 * event, timer and queued turn runs through told.
 */
#include "crawler/core/crawlerrun.h"

#include <limits>
#include <optional>
#include <utility>

#include "crawler/core/settingchecks.h"
#include "platform/catcherrors.h"
#include "platform/errors.h"
#include "platform/httpcli.h"
#include "platform/text.h"

const QString CrawlerRun::DoneText = QStringLiteral("All Done crawling please try another custom search");

namespace {

const QString HttpErrorText = QStringLiteral("Http Error!!");
const QString NoDnsText = QStringLiteral("No Dns Aborting!!");
const QString HungText = QStringLiteral(
    "Robot hung on URL.... Can Not abort automaticaly please manualy abort or wait 30 seconds for retry!!");
const QString EnginePausedText = QStringLiteral("Engine paused.. Waiting to restart when needed.");
const QString QueueFullText = QStringLiteral("Links to Crawl is full: further links were dropped");

QString failedText(const QString &failure, const QString &url) {
  return QStringLiteral("Failed (") + failure + QStringLiteral("): ") + url;
}
QString stoppedText(const QString &url) { return QStringLiteral("Stopped: ") + url; }
QString timedOutText(const QString &url) { return QStringLiteral("Timed out: ") + url; }

// Starts a GET; on failure returns the status text to show.
std::optional<QString> tryStart(CrawlClient &client, const QString &url) {
  try {
    client.startGet(url);
  } catch (const ESocketException &) {
    return NoDnsText;
  } catch (const EHttpException &) {
    return HttpErrorText;
  }
  return std::nullopt;
}

// For example, "Loading: " and 4096 give "Loading: 4096".
QString chunkPrefix(const QString &text, qint64 received) { return text + QString::number(received); }

}  // namespace

CrawlerRun::CrawlerRun(std::unique_ptr<CrawlClient> engine, std::unique_ptr<CrawlClient> pages, SettingsSource settings,
                       QObject *parent)
    : QObject(parent), engine_(std::move(engine)), pageClient_(std::move(pages)), settings_(std::move(settings)) {
  // No exception leaves an event: what one raises is told through
  // errorRaised.
  auto guarded = [this](auto handler) { return [this, handler](auto &&...args) { told([&] { handler(args...); }); }; };
  // Each handler runs inside told through guarded; the engine client leaves headerEnd empty, so
  // that event has no handler there.
  engine_->setEvents({
      .command = guarded([this] { Http2Command(); }),
      .headerEnd = {},
      .docBegin = guarded([this] { Http2DocBegin(); }),
      .docData = guarded([this](QByteArrayView chunk) { Http2DocData(chunk); }),
      .requestDone = guarded([this](const CrawlClient::Ending &ending) { Http2RequestDone(ending); }),
  });
  pageClient_->setEvents({
      .command = guarded([this] { Http1Command(); }),
      .headerEnd = guarded([this] { Http1HeaderEnd(); }),
      .docBegin = guarded([this] { Http1DocBegin(); }),
      .docData = guarded([this](QByteArrayView chunk) { Http1DocData(chunk); }),
      .requestDone = guarded([this](const CrawlClient::Ending &ending) { Http1RequestDone(ending); }),
  });
  // Timer1 fires once per page, and its 30 s interval holds only until Start derives one from
  // Csec; Timer2 repeats.
  Timer1.setSingleShot(true);
  Timer1.setInterval(30000);
  Timer2.setInterval(PollInterval);
  connect(&Timer1, &QTimer::timeout, this, [this] { told([this] { Timer1Timer(); }); });
  connect(&Timer2, &QTimer::timeout, this, [this] { told([this] { Timer2Timer(); }); });
}

void CrawlerRun::told(const std::function<void()> &handler) {
  // catchErrors yields the message of what the handler raised, or nothing when it ran through.
  if (const std::optional<QString> error = catchErrors(handler)) emit errorRaised(*error);
}

CrawlerRun::CrawlerRun(SettingsSource settings, QObject *parent)
    : CrawlerRun(makeHttpCrawlClient(CrawlFetch::EngineQuery), makeHttpCrawlClient(CrawlFetch::Page),
                 std::move(settings), parent) {}

CrawlerRun::~CrawlerRun() {
  // The clients go first, so no event of theirs reaches a half-destroyed run.
  engine_.reset();
  pageClient_.reset();
}

CrawlerRun::StartResult CrawlerRun::Start() {
  // Every setting is checked before any state changes, so a Bad result leaves the run as it was.
  if (running_) return StartResult::AlreadyRunning;
  const CrawlerSettings settings = settings_();
  const std::optional<qint64> limit = pageSizeLimit(settings.Ckb);
  if (!limit) return StartResult::BadSizeLimit;
  const std::optional<int> timeOut = pageTimeOut(settings.Csec);
  if (!timeOut) return StartResult::BadTimeOut;
  const std::optional<qint64> first = firstStringNumber(settings.Cstring);
  if (!first) return StartResult::BadStringNumber;
  // Only whole seconds of the time-out count, each secondLength_ long. So 30000 gives 30 × 1000 =
  // 30000 ms and 1500 gives 1000 ms, while with a second length of 10, 30000 gives 300 ms. The
  // result is clamped to int for QTimer.
  const qint64 interval = qint64(*timeOut) / 1000 * secondLength_;
  Timer1.setInterval(int(qMin<qint64>(interval, std::numeric_limits<int>::max())));
  sizeLimit_ = *limit;
  sizeLimitNoted_ = false;
  // The first Start has no runKeywords_, so it never counts as a keyword change.
  const bool newKeywords = runKeywords_ && *runKeywords_ != settings.keywords;
  // A StringNumber below 1 cannot be queried, so it too sends the queries back to the first
  // string.
  if (finished_ || newKeywords || StringNumber < 1) restartQueries(*first, newKeywords);
  runKeywords_ = settings.keywords;
  setRunning(true);
  // A page still in flight from before a Stop carries the crawl on when it ends.
  if (!page_) Timer2.start();
  EngineStep();
  return StartResult::Started;
}

// A page whose request has ended already, its text still being read, ends
// with its next slice; one whose forms are being recognised has arrived and
// is recognised to its end.
void CrawlerRun::Stop() {
  Timer2.stop();
  Timer1.stop();
  setRunning(false);
  // engineStopped_ tells Http2RequestDone that the aborted ending came from Stop, so the cut
  // request is taken back.
  if (engine_->busy()) {
    engineStopped_ = true;
    engine_->cancelRequest();
  }
  // A page under recognition is left to finish; a cut page's requestDone later puts it back first
  // in the queue.
  if (page_ && !recognition_) {
    page_->stopped = true;
    pageClient_->cancelRequest();
  }
}

void CrawlerRun::restartQueries(qint64 firstString, bool newKeywords) {
  StringNumber = firstString;
  finished_ = false;
  // Once the cut request's requestDone has come, engineStopped_ is clear and it was already taken
  // back; only a request still pending can be dropped.
  if (newKeywords && engineStopped_) dropStoppedRequest_ = true;
}

void CrawlerRun::setRunning(bool running) {
  // Emits only on a real change, so a repeated Stop or a Stop after finish signals nothing.
  if (running_ == running) return;
  running_ = running;
  emit runningChanged(running);
}

void CrawlerRun::finish() {
  finished_ = true;
  Timer2.stop();
  setRunning(false);
  emit urlShown(DoneText);
}

// --- engine ----------------------------------------------------------------

void CrawlerRun::EngineStep() {
  if (!running_) return;
  // The request in flight takes the next step when it ends.
  if (engine_->busy()) return;
  const KeywordLists keywords = settings_().keywords;
  // True while StringNumber lies in 1 to searchStringCount; with 12 combinations, 13 is past the
  // end.
  const bool queriesLeft = StringNumber >= 1 && StringNumber <= searchStringCount(keywords);
  // With nothing left to send, the run ends only once the crawl has drained as well; otherwise
  // pageDone comes back here.
  if (!queriesLeft && pages_.AltaUrls.isEmpty()) {
    if (queue_.isEmpty() && !page_)
      finish();
    else
      EngineDeferred = true;  // the crawl comes back here as it drains
    return;
  }
  EngineDeferred = false;
  // No result page waits, so a new query goes out. Its number, text and keywords are recorded only
  // once the start succeeded, and a failed start leaves StringNumber for the next step.
  if (pages_.AltaUrls.isEmpty()) {
    QString query = QueryText;
    BuildQuery(keywords, StringNumber, query);
    if (!StartEngine(engineQueryUrl(EngineRoot, query))) return;
    engineRequest_.query = StringNumber;
    runKeywords_ = keywords;
    QueryText = query;
    pages_.AltaDups.clear();
    emit currentStringChanged(StringNumber);
    ++StringNumber;
  } else if (EngContact && !queue_.isEmpty()) {
    EngineDeferred = true;
  } else {
    NextEnginePage();
  }
}

void CrawlerRun::NextEnginePage() {
  // The URL leaves the list only after its request started, so a failed start keeps it first.
  if (!StartEngine(pages_.AltaUrls.first())) return;
  pages_.AltaUrls.removeFirst();
  emit currentStringChanged(StringNumber);
  emit queriesLeftChanged(pages_.AltaUrls.size());
}

bool CrawlerRun::StartEngine(const QString &url) {
  if (engine_->busy()) return false;
  if (const std::optional<QString> failure = tryStart(*engine_, url)) {
    emit engineStatus(*failure);
    return false;
  }
  // The query number is 0 here; EngineStep sets it right after for a new query.
  engineRequest_ = {url, 0};
  answer_.begin(url, EngineRoot);
  emit engineQueriesChanged(++engineQueries_);
  return true;
}

void CrawlerRun::Http2Command() { emit engineStatus(QStringLiteral("Contacting: ") + engineRequest_.url); }

void CrawlerRun::Http2DocBegin() { emit engineStatus(QStringLiteral("Loading")); }

void CrawlerRun::Http2DocData(QByteArrayView chunk) {
  const EngineAnswerParser::Chunk got = answer_.feed(chunk, queue_, pages_, settings_().ignore);
  emit engineStatus(chunkPrefix(QStringLiteral("Loading: "), got.received));
  // The cut arrives in Http2RequestDone as an aborted ending without engineStopped_, so it is
  // neither taken back nor shown as a failure.
  if (got.tooLong) {
    emit engineStatus(chunkPrefix(QStringLiteral("To long have to move on: "), got.received));
    engine_->cancelRequest();
  }
  queued(got.queued.links);
  if (got.pagesQueued > 0) emit queriesLeftChanged(pages_.AltaUrls.size());
  if (got.queued.queueFull) emit engineStatus(QueueFullText);
}

void CrawlerRun::Http2RequestDone(const CrawlClient::Ending &ending) {
  // The parser is emptied first, so nothing of this answer carries into the next request.
  answer_.begin(QString(), EngineRoot);
  // Both flags are cleared on every ending; a request Stop cut that ended otherwise than aborted
  // is handled as an ordinary one.
  const bool dropStopped = std::exchange(dropStoppedRequest_, false);
  if (std::exchange(engineStopped_, false) && ending.aborted) {
    emit engineStatus(stoppedText(engineRequest_.url));
    takeBackStoppedRequest(!dropStopped);
  } else if (!ending.failure.isEmpty()) {
    emit engineStatus(failedText(ending.failure, engineRequest_.url));
  }
  // After a Stop, EngineStep returns at once because running_ is false.
  EngineStep();
}

// The result pages a cut query's answer listed go with it, and the query
// goes out again under its own number unless the keywords it was made of
// have changed; a further result page goes first of the rest.
void CrawlerRun::takeBackStoppedRequest(bool resendQuery) {
  if (engineRequest_.query > 0) {
    if (resendQuery) StringNumber = engineRequest_.query;
    // A fresh ResultPages also empties AltaDups, while the crawl queue keeps its links.
    pages_ = ResultPages();
  } else {
    pages_.AltaUrls.prepend(engineRequest_.url);
  }
  emit queriesLeftChanged(pages_.AltaUrls.size());
}

void CrawlerRun::queued(const QStringList &links) {
  if (links.isEmpty()) return;
  emit foundUrlsAdded(links);
  emit linksToCrawlChanged(queue_.size());
}

// --- page crawl ------------------------------------------------------------

bool CrawlerRun::recognised(const std::function<void()> &part) {
  // Only AppError and std::exception are caught here; anything else goes up to the event's told.
  try {
    part();
    return true;
  } catch (const AppError &e) {
    emit crawlerStatus(e.message());
  } catch (const std::exception &e) {
    emit crawlerStatus(QString::fromLatin1(e.what()));
  }
  // With the recognition gone, endPage and recogniseStep count the page as rejected.
  recognition_.reset();
  return false;
}

void CrawlerRun::Timer2Timer() {
  // The poll starts a page only while running with links queued; CrawlNext stops it until pageDone
  // restarts it.
  if (running_ && !queue_.isEmpty()) CrawlNext();
}

void CrawlerRun::CrawlNext() {
  Timer2.stop();
  StartCrawl();
}

void CrawlerRun::StartCrawl() {
  // One page at a time: a busy page client leaves the URL queued.
  if (queue_.isEmpty() || pageClient_->busy()) return;
  const QString url = queue_.FoundUrls().first();
  if (const std::optional<QString> failure = tryStart(*pageClient_, url)) {
    emit crawlerStatus(*failure);
    return;
  }
  // The URL leaves the queue only once its request started, so a failed start leaves it first.
  queue_.take();
  emit foundUrlTaken(url);
  emit linksToCrawlChanged(queue_.size());
  // page_ exists before any event of the request, since those come only from the event loop.
  page_ = std::make_unique<CrawlPage>();
  page_->url = url;
  // Timer1 bounds the whole fetch; Timer1Timer cancels the request when it fires.
  Timer1.start();
  emit crawledChanged(++crawled_);
  emit barsReset();
  emit urlShown(url);
}

void CrawlerRun::Http1Command() {
  if (page_) emit crawlerStatus(QStringLiteral("Connecting: ") + page_->url);
}

void CrawlerRun::Http1HeaderEnd() {
  if (page_ && page_->url.contains(QStringLiteral("altavista")))
    emit crawlerStatus(QStringLiteral("Hmmm... Have to do some more searching!!"));
}

void CrawlerRun::Http1DocBegin() {
  // Where redirects led, known once the answer has begun.
  if (page_) page_->answerUrl = pageClient_->answerUrl();
  emit crawlerStatus(QStringLiteral("Loading"));
}

// Ckb is read again for each chunk, so an edit applies mid-page. An invalid value keeps the last
// valid limit and is reported once until a valid one comes; a kept 50000 bytes shows as 50 Kb.
qint64 CrawlerRun::sizeLimit(const CrawlerSettings &settings) {
  if (const std::optional<qint64> limit = pageSizeLimit(settings.Ckb)) {
    sizeLimit_ = *limit;
    sizeLimitNoted_ = false;
  } else if (!sizeLimitNoted_) {
    sizeLimitNoted_ = true;
    emit crawlerStatus(QStringLiteral("Load Max Size: Kb is not a whole number; the limit stays at ") +
                       QString::number(sizeLimit_ / 1000) + QStringLiteral(" Kb"));
  }
  return sizeLimit_;
}

void CrawlerRun::Http1DocData(QByteArrayView chunk) {
  // A page Stop cut takes no more data; its requestDone puts it back.
  if (!page_ || page_->stopped) return;
  CrawlPage &page = *page_;
  const CrawlerSettings settings = settings_();
  page.body += chunk;
  page.received += chunk.size();
  emit crawlerStatus(chunkPrefix(QStringLiteral("Loading: "), page.received));
  if (page.received > sizeLimit(settings)) {
    emit crawlerStatus(chunkPrefix(QStringLiteral("To long have to move on: "), page.received));
    Timer1.stop();
    pageClient_->cancelRequest();
  } else if (!ExOn_Off && page.formEnd.feed(chunk)) {
    Timer1.stop();
    pageClient_->cancelRequest();
  }
  // The extractor gets the text only up to the chunk's first NUL byte, while the body keeps the
  // whole chunk.
  const qsizetype nul = chunk.indexOf('\0');
  const QByteArrayView text = chunk.first(nul < 0 ? chunk.size() : nul);
  if (!ExOn_Off) {
    // The text only measures the bar.
    page.extractor.append(text);
    emit extractorBarChanged(page.extractor.barPosition(), page.extractor.barMaximum());
    return;
  }
  // Text waits in unread until extractSlice takes it in budgeted pieces.
  page.unread += text;
  // The first slice is read at once; the rest follows from the event loop.
  if (!extractionQueued_) extractSlice();
}

void CrawlerRun::queueExtraction() {
  // At most one extraction turn waits in the event queue; extractSlice clears the flag when it
  // runs.
  if (extractionQueued_) return;
  extractionQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { told([this] { extractSlice(); }); }, Qt::QueuedConnection);
}

// Once the page's request has ended, its links wait for nothing more than
// the text still unread: a <base> may yet come in it.
void CrawlerRun::extractSlice() {
  // Cleared first, so that NextTurn can queue the following turn.
  extractionQueued_ = false;
  if (!page_) return;
  CrawlPage &page = *page_;
  if (!page.stopped && page.linksWaiting()) {
    // The rest, or the page's end, comes with the next turn, also when
    // reading this slice raised an error.
    const struct NextTurn {
      CrawlerRun &run;
      ~NextTurn() {
        if (run.page_ && (run.page_->linksWaiting() || run.pageEnding_)) run.queueExtraction();
      }
    } nextTurn{*this};
    const CrawlerSettings settings = settings_();
    QueuedLinks got;
    TurnBudget turn;
    // A batch of the links that waited for the page's base takes a piece's
    // share of the turn.
    while (page.linksWaiting()) {
      // With no text left unread, a full TurnBudget::Piece is asked for; a size of 0 ends this
      // turn.
      const qsizetype size = turn.nextPiece(page.unread.isEmpty() ? TurnBudget::Piece : page.unread.size());
      if (size == 0) break;
      // The piece is shorter than size when little text is left, and empty when none is.
      const QByteArray piece = page.unread.first(qMin(size, page.unread.size()));
      page.unread.remove(0, piece.size());
      page.extractor.append(piece);
      // The request has ended and this piece held the last of the text, so the extractor learns
      // that the page is whole.
      if (pageEnding_ && page.unread.isEmpty()) page.extractor.pageEnded();
      const QueuedLinks links = page.extractor.extract(queue_, page.address(), settings.extract, settings.ignore);
      got.links << links.links;
      got.queueFull = got.queueFull || links.queueFull;
    }
    queued(got.links);
    if (got.queueFull && !page.queueFullNoted) {
      page.queueFullNoted = true;
      emit crawlerStatus(QueueFullText);
    }
    emit extractorBarChanged(page.extractor.barPosition(), page.extractor.barMaximum());
    return;
  }
  // Reached when nothing waits or the page was stopped. pageEnding_ is taken and cleared in one
  // step; without it, the page still waits for its requestDone.
  if (pageEnding_) endPage(*std::exchange(pageEnding_, std::nullopt));
}

void CrawlerRun::Timer1Timer() {
  Timer1.stop();
  if (page_) emit crawlerStatus(timedOutText(page_->url));
  // If cancelRequest raises, only the hung message is shown and the page stays in flight.
  try {
    pageClient_->cancelRequest();
  } catch (const EHttpException &) {
    emit crawlerStatus(HungText);
  } catch (const ESocketException &) {
    emit crawlerStatus(HungText);
  }
}

void CrawlerRun::Http1RequestDone(const CrawlClient::Ending &ending) {
  Timer1.stop();
  // The links of the text that arrived are queued first.
  if (page_ && !page_->stopped) {
    // With no text unread, the extractor learns of the end now; otherwise the slice that reads the
    // last text tells it.
    if (page_->unread.isEmpty()) page_->extractor.pageEnded();
    // While links wait, the ending is held until extractSlice has read them all.
    if (page_->linksWaiting()) {
      pageEnding_ = ending;
      queueExtraction();
      return;
    }
  }
  endPage(ending);
}

void CrawlerRun::endPage(const CrawlClient::Ending &ending) {
  if (page_ && page_->stopped) {
    // The stopped page leaves page_ first, stands first in the queue again, and its crawl count is
    // undone.
    const std::unique_ptr<CrawlPage> page = std::move(page_);
    emit crawlerStatus(stoppedText(page->url));
    // Cut before it was read: the crawl fetches it first when it goes on.
    queue_.putBack(page->url);
    emit foundUrlReturned(page->url);
    emit linksToCrawlChanged(queue_.size());
    emit crawledChanged(--crawled_);
  } else if (page_) {
    if (!ending.failure.isEmpty()) emit crawlerStatus(failedText(ending.failure, page_->url));
    // Recognition runs only when it is set, does not raise, and returns a recognition; otherwise
    // the page counts as rejected at once.
    if (recognise_ && recognised([this] { recognition_ = recognise_(*page_); }) && recognition_) {
      queueRecognitionStep();
      return;
    }
    page_.reset();
    emit rejectedChanged(++rejected_);
  }
  pageDone();
}

void CrawlerRun::queueRecognitionStep() {
  QMetaObject::invokeMethod(this, [this] { told([this] { recogniseStep(); }); }, Qt::QueuedConnection);
}

void CrawlerRun::recogniseStep() {
  if (!recognition_) return;
  bool done = false;
  // A step that raises ends the recognition as if it were done, and the page counts as rejected.
  if (recognised([&] { done = recognition_->step(); }) && !done) {
    queueRecognitionStep();
    return;
  }
  // Only a recognition that reports saved keeps the page off the rejected count.
  const bool saved = recognition_ && recognition_->saved();
  recognition_.reset();
  page_.reset();
  if (!saved) emit rejectedChanged(++rejected_);
  pageDone();
}

void CrawlerRun::pageDone() {
  // After a Stop nothing follows; page_ is gone by now, so the next Start restarts the poll.
  if (!running_) return;
  // With EngContact, the engine waits behind the crawl and steps only once the queue is empty;
  // otherwise a deferred engine step resumes now.
  if (EngContact) {
    emit engineStatus(EnginePausedText);
    if (queue_.isEmpty()) EngineStep();
  } else if (EngineDeferred) {
    EngineStep();
  }
  // EngineStep may have finished the run.
  if (!running_) return;
  if (!queue_.isEmpty())
    CrawlNext();
  else
    Timer2.start();
}
