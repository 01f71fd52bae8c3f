// bench_crawlerlinks: what queueing one link costs the crawler as the crawl
// queue grows.
//
//   bench_crawlerlinks [--queued 5,4800] [--links 200] [--runs 9] [--varying-rows]
//
// With N links queued already, queues --links more, one at a time (N plus
// --links stays within the queue's cap of 5,000): the
// queue's own test (the link must not occur in a queued or crawled URL) and
// the row added to a list widget set up as "Links Found and to be crawled"
// is, shown on the offscreen platform and made current, as the window does
// when a page's chunk brings a single link. --varying-rows sets the list up
// as it was before (rows of their own height, laid out in one pass), for
// comparison. Each figure is the median of
// --runs runs, per link.

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "crawler/core/crawlqueue.h"

namespace {

QString link(int n) { return QStringLiteral("http://site%1.example/ffa/links.htm").arg(n); }

double perLinkMicroseconds(int queued, int links, bool uniform) {
  CrawlQueue queue;
  QListWidget list;
  list.setUniformItemSizes(uniform);
  list.setLayoutMode(uniform ? QListView::Batched : QListView::SinglePass);
  list.resize(400, 300);
  list.show();
  for (int i = 0; i < queued; ++i) queue.admitResultLink(link(i), {});
  list.addItems(queue.FoundUrls());
  list.setCurrentRow(list.count() - 1);
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  for (int i = queued; i < queued + links; ++i) {
    if (queue.admitResultLink(link(i), {}) != CrawlQueue::Admission::Queued) qFatal("refused: %s", qPrintable(link(i)));
    list.addItem(link(i));
    list.setCurrentRow(list.count() - 1);
  }
  QApplication::processEvents();
  return double(clock.nsecsElapsed()) / 1000.0 / links;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QList<int> sizes{5, 4800};
  int links = 200, runs = 9;
  bool uniform = true;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--queued" && i + 1 < args.size()) {
      sizes.clear();
      for (const QString &n : args[++i].split(u',')) sizes << n.toInt();
    } else if (args[i] == "--links" && i + 1 < args.size()) {
      links = args[++i].toInt();
    } else if (args[i] == "--runs" && i + 1 < args.size()) {
      runs = args[++i].toInt();
    } else if (args[i] == "--varying-rows") {
      uniform = false;
    }
  }
  std::printf("| queued | per link |\n|---:|---:|\n");
  for (int queued : sizes) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) times.push_back(perLinkMicroseconds(queued, links, uniform));
    std::sort(times.begin(), times.end());
    std::printf("| %d | %.1f us |\n", queued, times[times.size() / 2]);
  }
  return 0;
}
