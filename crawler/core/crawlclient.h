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
  struct Events {
    std::function<void()> command;  // the request went out
    std::function<void()> headerEnd;
    std::function<void()> docBegin;
    std::function<void(QByteArrayView chunk)> docData;
    std::function<void()> requestDone;  // exactly once per started request
  };

  virtual ~CrawlClient() = default;

  // Raises EHttpException (EHttpBusy among them) or ESocketException when the
  // request cannot be started; then no event follows.
  virtual void startGet(const QString &url) = 0;
  // Ends the running request; its requestDone still follows. Nothing on an idle client.
  virtual void cancelRequest() = 0;
  // From a start until its requestDone has been delivered.
  virtual bool busy() const = 0;

  void setEvents(Events events) { events_ = std::move(events); }

 protected:
  Events events_;
};

// Over THttpCli. The page client asks for fresh copies (no-cache); bodies
// longer than THttpCli::PageBodyCap are cut off there.
std::unique_ptr<CrawlClient> makeHttpCrawlClient(bool noCache);
