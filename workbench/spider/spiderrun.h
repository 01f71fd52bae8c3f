#pragma once
// One spider run: walks a site page by page through one HTTP client and
// hands every page it could fetch to SavePage, which saves it as a session.
// A redirect is not a page: the page it names is fetched in its place when
// it lies inside the site.
// The sheet that shows the run only relays its signals to controls and its
// buttons to start() and MapAbortClick().
//
// A run ends, back to idle, when no page is left to fetch, after Abort, at
// the page cap, when the start URL cannot be reached, or when a start or a
// save fails (the failure is raised to the caller of start(), told through
// errorRaised, or reported by SavePage itself when it returns false).

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/httpcli.h"
#include "workbench/spider/spiderlinks.h"
#include "workbench/spider/spiderpage.h"
#include "workbench/spider/spidersite.h"

class SpiderRun : public QObject {
  Q_OBJECT
 public:
  static constexpr int DefaultPageCap = 500;
  // The cap every page read of the program has.
  static constexpr qint64 DefaultPageByteCap = THttpCli::PageBodyCap;

  explicit SpiderRun(QObject *parent = nullptr);

  // Read when a run starts.
  int PageCap = DefaultPageCap;             // pages fetched per run
  qint64 PageByteCap = DefaultPageByteCap;  // body bytes per page; what came before the cap is kept

  // The names of the saved sessions, in the order they were saved, looked
  // at before every page.
  std::function<const NameList &()> SavedNames;
  // Saves a page as a session; false when it was refused (the refusal
  // already shown). It may throw; the run then reports the error.
  std::function<bool(const SpiderPage &page)> SavePage;

  // The start URL names a host (the scheme may be left out).
  static bool acceptsStartUrl(const QString &url);
  // Starts a run at the URL exactly as typed; false (nothing changes) when
  // the URL names no host or a run is going.
  bool start(const QString &url);
  // "Abort": ends the page in flight and empties the queue; the run ends
  // once that page's request is done.
  void MapAbortClick();

  bool running() const { return running_; }
  // Every URL found in this run, the start URL included, in order with case
  // ignored (what "Urls Found" lists); kept until the next start.
  const QStringList &found() const { return found_.urls(); }
  // The URLs still to fetch, first in, first out.
  const QStringList &queue() const { return queue_; }
  int savedCount() const { return saved_; }

  THttpCli *HttpMap = nullptr;

 signals:
  void runningChanged(bool running);
  // The newest status line.
  void status(const QString &line);
  // The site root, shown while a page's links are examined.
  void siteRootShown(const QString &root);
  void foundCleared();
  // A URL joined the found list at row and was queued at the end.
  void urlFound(const QString &url, qsizetype row);
  // The first queued URL was taken for fetching.
  void urlTaken(const QString &url);
  void queueCleared();
  // A page is being fetched: the editor's page fields start empty and show
  // its name and URL.
  void pageStarted(const SpiderPage &page);
  // The page's title, description or keywords changed.
  void pageChanged(const SpiderPage &page);
  // An error that ended a handler or a save.
  void errorRaised(const QString &text);

 private:
  // Runs a handler; an error it raises is told through errorRaised. True
  // when it ran to the end.
  bool handle(const std::function<void()> &code);
  void SpiderNextPage();
  void HttpMapHeaderData(THttpCli *Sender);
  void HttpMapDocBegin(THttpCli *Sender);
  void HttpMapDocData(THttpCli *Sender, const char *Buffer, qsizetype Len);
  void HttpMapRequestDone(THttpCli *Sender, THttpRequest RqType, THttpError Error);

  void fetchPage(const QString &url);
  void queueLink(const SpiderLinkCheck &check);
  bool redirect() const;
  bool followRedirect();
  bool pageAnswered() const;
  bool savePage();
  void clearQueue();
  void finish(const QString &line);

  SpiderSite site_{QString()};
  SpiderFoundList found_;
  SpiderSessionNames names_;
  QString startLink_;  // the start URL as its links come back
  QStringList queue_;
  SpiderPageParser parser_;
  SpiderPage page_;
  int pageCap_ = DefaultPageCap;
  int pagesStarted_ = 0;
  int saved_ = 0;
  int answerCode_ = 0;             // the server's status of the page in flight; 0 before it came
  QString location_;               // the Location of its answer
  QSet<QString> redirectTargets_;  // addresses that redirects of this run led to
  bool running_ = false;
  bool aborted_ = false;
};
