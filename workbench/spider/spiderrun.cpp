#include "workbench/spider/spiderrun.h"

#include "platform/catcherrors.h"
#include "platform/httpcli.h"
#include "platform/webaddress.h"

namespace {

QString savedLine(const QString &lead, int saved) {
  return lead + QString::number(saved) + QStringLiteral(" Urls Found and added to your Sessions");
}

}  // namespace

SpiderRun::SpiderRun(QObject *parent) : QObject(parent), HttpMap(new THttpCli(this)) {
  HttpMap->setObjectName(QStringLiteral("HttpMap"));
  HttpMap->OnHeaderData = [this](THttpCli *sender) { handle([&] { HttpMapHeaderData(sender); }); };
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
  redirectTargets_.clear();
  names_.reset(site_.baseName());
  emit foundCleared();
  clearQueue();
  queue_ << url;
  startLink_ = normaliseSpiderLink(webaddress::resolve(url, QString()));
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
  fetchPage(url);
}

void SpiderRun::fetchPage(const QString &url) {
  ++pagesStarted_;
  parser_ = SpiderPageParser();
  answerCode_ = 0;
  location_.clear();
  page_ = SpiderPage();
  page_.url = url;
  if (SavedNames) names_.see(SavedNames());
  page_.name = names_.next();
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

void SpiderRun::HttpMapHeaderData(THttpCli *Sender) {
  static const QLatin1StringView name("location:");
  const QString &line = Sender->LastResponse();
  if (line.startsWith(name, Qt::CaseInsensitive)) location_ = line.mid(name.size()).trimmed();
}

void SpiderRun::HttpMapDocBegin(THttpCli *Sender) {
  answerCode_ = Sender->ResponseCode();
  emit status(QStringLiteral("Connected... to ") + Sender->URL);
}

void SpiderRun::HttpMapDocData(THttpCli *, const char *Buffer, qsizetype Len) {
  // A redirect's own page is not read: the page it names is.
  if (redirect()) return;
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
  const QString base = chunk.links.isEmpty() ? QString() : parser_.base(HttpMap->URL);
  for (const QString &value : chunk.links) queueLink(checkSpiderLink(value, base, site_, found_));
}

void SpiderRun::queueLink(const SpiderLinkCheck &check) {
  if (check.duplicateRow >= 0)
    emit status(QStringLiteral("Checking for possible duplicate Urls.. Item: ") + QString::number(check.duplicateRow));
  emit siteRootShown(site_.root());
  // An aborted run takes no more pages, whatever the last chunk held.
  if (check.verdict != SpiderLinkCheck::Queued || !running_ || aborted_) return;
  // The start URL is listed as typed; a link back to it loses its trailing
  // "/" and must not make the first page a second session.
  if (check.link == startLink_) return;
  queue_ << check.address;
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
  if (redirect()) {
    if (followRedirect()) return;
  } else if (pageAnswered()) {
    emit status(QStringLiteral("Adding Url To Session List..."));
    if (!savePage()) return;
  }
  SpiderNextPage();
}

bool SpiderRun::redirect() const { return HttpMap->ResponseCode() >= 300 && HttpMap->ResponseCode() < 400; }

// The page a redirect names is followed when it lies inside the site: at
// once when it is the same page spelt another way (a folder without its
// "/"), else queued like a link. A page reached through a redirect is not
// redirected again. True when the page was started at once.
bool SpiderRun::followRedirect() {
  if (location_.isEmpty() || redirectTargets_.contains(HttpMap->URL) || aborted_ ||
      HttpMap->RequestError() != THttpError::None)
    return false;
  const SpiderLinkCheck check = checkSpiderLink(location_, HttpMap->URL, site_, found_);
  if (check.address.isEmpty() || check.address == HttpMap->URL) return false;
  redirectTargets_.insert(check.address);
  const bool samePage = check.link == normaliseSpiderLink(webaddress::resolve(HttpMap->URL, QString()));
  if (!samePage || check.verdict == SpiderLinkCheck::Foreign || check.verdict == SpiderLinkCheck::Excluded ||
      pagesStarted_ >= pageCap_) {
    queueLink(check);
    return false;
  }
  fetchPage(check.address);
  return true;
}

// Saved are pages the server answered below 300, also when the byte cap
// cut them short; a page that got no answer, an error status or a
// redirect, or that Abort cut short, is not.
bool SpiderRun::pageAnswered() const {
  switch (HttpMap->RequestError()) {
    case THttpError::None:
      return HttpMap->ResponseCode() > 0 && HttpMap->ResponseCode() < 300;
    case THttpError::BodyTooLarge:
      return answerCode_ > 0 && answerCode_ < 300;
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
  names_.take(page_.name);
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
