/*
 * Adapts THttpCli to the CrawlClient interface. The constructor sets caching, redirects and the
 * body cap by fetch kind, and routes each THttpCli callback to its matching entry of events_,
 * skipping entries that have no handler. The request calls pass straight through, and ending turns
 * the client's error and status into the Ending the run reads.
 */
#include "crawler/core/crawlclient.h"

#include "platform/httpcli.h"

namespace {

class HttpCrawlClient : public CrawlClient {
 public:
  explicit HttpCrawlClient(CrawlFetch fetch) {
    http_.NoCache = fetch == CrawlFetch::Page;
    http_.MaxRedirects = fetch == CrawlFetch::Page ? THttpCli::PageRedirects : 0;
    http_.MaxBodyBytes = THttpCli::PageBodyCap;
    // The client reports every line of the request head; the first one stands for the request.
    http_.OnCommand = [this](THttpCli *, const QString &) {
      if (commandSeen_) return;
      commandSeen_ = true;
      if (events_.command) events_.command();
    };
    http_.OnHeaderEnd = [this](THttpCli *) {
      if (events_.headerEnd) events_.headerEnd();
    };
    http_.OnDocBegin = [this](THttpCli *) {
      if (events_.docBegin) events_.docBegin();
    };
    http_.OnDocData = [this](THttpCli *, const char *buffer, qsizetype len) {
      if (events_.docData) events_.docData(QByteArrayView(buffer, len));
    };
    http_.OnRequestDone = [this](THttpCli *, THttpRequest, THttpError error) {
      if (events_.requestDone) events_.requestDone(ending(error));
    };
  }

  void startGet(const QString &url) override {
    http_.URL = url;
    http_.StartGet();
    // Cleared after StartGet because events come only from the event loop, so no OnCommand of the
    // new request can arrive before this line.
    commandSeen_ = false;
  }
  void cancelRequest() override { http_.CancelRequest(); }
  bool busy() const override { return http_.Busy(); }
  QString answerUrl() const override { return http_.AnswerURL(); }

 private:
  // A cut request, a body stopped at the cap, or a finished one with status below 400 has no
  // failure. Otherwise the status joins its text, so 404 and "Not Found" give "404 Not Found";
  // with no status (0), the client's text alone is the reason.
  Ending ending(THttpError error) const {
    Ending out;
    out.aborted = error == THttpError::Aborted;
    const int code = http_.ResponseCode();
    if (out.aborted || error == THttpError::BodyTooLarge || (error == THttpError::None && code < 400)) return out;
    out.failure = code > 0 ? (QString::number(code) + u' ' + http_.ResponseText()).trimmed() : http_.ResponseText();
    return out;
  }

  THttpCli http_;
  bool commandSeen_ = false;
};

}  // namespace

std::unique_ptr<CrawlClient> makeHttpCrawlClient(CrawlFetch fetch) { return std::make_unique<HttpCrawlClient>(fetch); }
