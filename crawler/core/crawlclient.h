#pragma once
// The crawler's view of an HTTP client: one asynchronous GET at a time, its
// events delivered later from the event loop, never from inside startGet or
// cancelRequest. The engine and the page crawl each have one; tests script
// their own.

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class CrawlClient {
 public:
  // How a request ended.
  struct Ending {
    bool aborted = false;  // cancelRequest cut it
    // Why it failed, as "404 Not Found" or "Connection timed out"; empty when
    // it was aborted or the server answered with a status below 400.
    QString failure;
  };
  struct Events {
    std::function<void()> command;  // the request went out
    std::function<void()> headerEnd;
    std::function<void()> docBegin;
    std::function<void(QByteArrayView chunk)> docData;
    std::function<void(const Ending &ending)> requestDone;  // exactly once per started request
  };

  virtual ~CrawlClient() = default;

  // Raises EHttpException (EHttpBusy among them) or ESocketException when the
  // request cannot be started; then no event follows.
  virtual void startGet(const QString &url) = 0;
  // Ends the running request; its requestDone still follows. Nothing on an idle client.
  virtual void cancelRequest() = 0;
  // From a start until its requestDone has been delivered.
  virtual bool busy() const = 0;
  // The address the answer comes from, once it has begun: the URL started,
  // or where its redirects led.
  virtual QString answerUrl() const = 0;

  void setEvents(Events events) { events_ = std::move(events); }

 protected:
  Events events_;
};

// Over THttpCli. The page client asks for fresh copies (no-cache) and
// follows redirects to the page behind them (THttpCli::PageRedirects); the
// engine's client does neither. Bodies longer than THttpCli::PageBodyCap are
// cut off there, and what came counts as the answer. A request ends on its
// own after the client's time-outs.
enum class CrawlFetch { EngineQuery, Page };
std::unique_ptr<CrawlClient> makeHttpCrawlClient(CrawlFetch fetch);
