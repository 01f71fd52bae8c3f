#include "spiderrun.h"

#include "catcherrors.h"
#include "httpcli.h"

namespace {

QString savedLine(const QString &lead, int saved) {
  return lead + QString::number(saved) + QStringLiteral(" Urls Found and added to your Sessions");
}

}  // namespace

SpiderRun::SpiderRun(QObject *parent) : QObject(parent), HttpMap(new THttpCli(this)) {
  HttpMap->setObjectName(QStringLiteral("HttpMap"));
  HttpMap->OnDocBegin = [this](THttpCli *sender) { handle([&] { HttpMapDocBegin(sender); }); };
  HttpMap->OnDocData = [this](THttpCli *sender, const char *buffer, qsizetype len) {
    handle([&] { HttpMapDocData(sender, buffer, len); });
  };
  HttpMap->OnRequestDone = [this](THttpCli *sender, THttpRequest type, THttpError error) {
    if (!handle([&] { HttpMapRequestDone(sender, type, error); }) && running_) finish(QString());
  };
}

bool SpiderRun::handle(const std::function<void()> &code) {
  const std::optional<QString> error = catchErrors(code);
  if (error) emit errorRaised(*error);
  return !error;
}

bool SpiderRun::acceptsStartUrl(const QString &url) { return SpiderSite(url).isValid(); }

bool SpiderRun::start(const QString &url) {
  SpiderSite site(url);
  if (running_ || !site.isValid()) return false;
  site_ = site;
  pageCap_ = PageCap;
  pagesStarted_ = 0;
  saved_ = 0;
  aborted_ = false;
  found_.clear();
  emit foundCleared();
  clearQueue();
  queue_ << url;
  startLink_ = normaliseSpiderLink(url);
  emit urlFound(url, found_.insert(url));

  running_ = true;
  emit runningChanged(true);
  emit status(QStringLiteral("Contacting... Please wait"));
  SpiderNextPage();
  return true;
}

void SpiderRun::MapAbortClick() {
  if (!running_) return;
  aborted_ = true;
  clearQueue();
  // The page's request-done follows and ends the run; when no request is in
  // flight (a save is showing a box), the run ends as that save returns.
  HttpMap->CancelRequest();
}

void SpiderRun::SpiderNextPage() {
  if (queue_.isEmpty()) {
    finish(savedLine(QStringLiteral("All Done..."), saved_));
    return;
  }
  if (pagesStarted_ >= pageCap_) {
    clearQueue();
    finish(savedLine(QStringLiteral("Page limit of %1 reached...").arg(pageCap_), saved_));
    return;
  }

  const QString url = queue_.takeFirst();
  emit urlTaken(url);
  ++pagesStarted_;
  parser_ = SpiderPageParser();
  answerCode_ = 0;
  page_ = SpiderPage();
  page_.url = url;
  page_.name = spiderSessionName(site_.baseName(), SavedNames ? SavedNames() : QStringList());
  emit pageStarted(page_);

  HttpMap->URL = url;
  HttpMap->MaxBodyBytes = PageByteCap;
  try {
    HttpMap->StartGet();
  } catch (...) {
    finish(QString());
    throw;
  }
}

void SpiderRun::HttpMapDocBegin(THttpCli *Sender) {
  answerCode_ = Sender->ResponseCode();
  emit status(QStringLiteral("Connected... to ") + Sender->URL);
}

void SpiderRun::HttpMapDocData(THttpCli *, const char *Buffer, qsizetype Len) {
  const SpiderPageParser::Chunk chunk = parser_.feed(Buffer, Len);
  if (chunk.title) emit status(QStringLiteral("Extracting Title.."));
  if (chunk.description) emit status(QStringLiteral("Extracting Description.."));
  if (chunk.keywords) emit status(QStringLiteral("Extracting Keywords.."));
  if (parser_.title() != page_.title || parser_.description() != page_.description || parser_.keys() != page_.keys) {
    page_.title = parser_.title();
    page_.description = parser_.description();
    page_.keys = parser_.keys();
    emit pageChanged(page_);
  }
  for (const QString &value : chunk.links) examineLink(value);
}

void SpiderRun::examineLink(const QString &value) {
  const SpiderLinkCheck check = checkSpiderLink(value, HttpMap->URL, site_, found_);
  if (check.duplicateRow >= 0)
    emit status(QStringLiteral("Checking for possible duplicate Urls.. Item: ") + QString::number(check.duplicateRow));
  emit siteRootShown(site_.root());
  // An aborted run takes no more pages, whatever the last chunk held.
  if (check.verdict != SpiderLinkCheck::Queued || !running_ || aborted_) return;
  // The start URL is listed as typed; a link back to it loses its trailing
  // "/" and must not make the first page a second session.
  if (check.link == startLink_) return;
  queue_ << check.link;
  emit urlFound(check.link, found_.insert(check.link));
  emit status(QStringLiteral("Extracting Urls..") + QString::number(found_.size()));
}

void SpiderRun::HttpMapRequestDone(THttpCli *, THttpRequest, THttpError) {
  if (!running_) return;
  // A start URL without any answer ends the run with the reason, not with
  // a count of nothing found.
  if (pagesStarted_ == 1 && HttpMap->ResponseCode() == 0) {
    finish(QStringLiteral("Could not reach ") + HttpMap->URL + QStringLiteral(": ") + HttpMap->ResponseText());
    return;
  }
  if (pageAnswered()) {
    emit status(QStringLiteral("Adding Url To Session List..."));
    if (!savePage()) return;
  }
  SpiderNextPage();
}

// Saved are pages the server answered below 400, also when the byte cap or
// Abort cut them short; a page that got no answer or an error status is not.
bool SpiderRun::pageAnswered() const {
  switch (HttpMap->RequestError()) {
    case THttpError::None:
      return HttpMap->ResponseCode() > 0 && HttpMap->ResponseCode() < 400;
    case THttpError::Aborted:
    case THttpError::BodyTooLarge:
      return answerCode_ > 0 && answerCode_ < 400;
    default:
      return false;
  }
}

bool SpiderRun::savePage() {
  bool saved = false;
  if (!handle([&] { saved = SavePage && SavePage(page_); }) || !saved) {
    finish(QString());
    return false;
  }
  ++saved_;
  return true;
}

void SpiderRun::clearQueue() {
  queue_.clear();
  emit queueCleared();
}

void SpiderRun::finish(const QString &line) {
  running_ = false;
  clearQueue();
  emit runningChanged(false);
  if (!line.isEmpty()) emit status(line);
}
