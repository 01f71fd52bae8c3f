// bench_spider: the site spider against a local web server, beside wget
// over the same pages.
//
//   bench_spider [--pages 500,2000] [--runs 3]
//
// The server runs in a child process and serves a site of N linked pages
// under /site/ (page 0 is /site/index.html, the others sit in twenty
// folders below it); every page links to two pages further down a tree, so
// all are reached, and to a few others across the site, written with double
// quotes, single quotes and none, relative to the page, to the site's root
// and absolute; and to pages outside /site/ that neither may follow. Each
// crawl runs in a child process of its own: the spider (SpiderRun, no
// window, every page handed to a save that only counts it) and then
//   wget --recursive --no-parent -l inf
// into a temporary folder. The figures are the median of --runs runs.
// Before them, the page parser on a 1 MB page fed in 442-byte chunks, and
// the naming of a page's session among 2,000 saved sessions.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/support/fakeserver.h"
#include "workbench/spider/spiderpage.h"
#include "workbench/spider/spiderrun.h"
#include "workbench/spider/spidersite.h"

namespace {

constexpr int Folders = 20;

QByteArray pagePath(int page) {
  if (page == 0) return "/site/index.html";
  return "/site/d" + QByteArray::number(page % Folders) + "/p" + QByteArray::number(page) + ".html";
}

// The link from one page to another, written as the page's number picks.
QByteArray link(int from, int to, quint16 port) {
  QByteArray href;
  switch ((from + to) % 4) {
    case 0:
      href = pagePath(to);  // from the root
      break;
    case 1:
      href = "http://127.0.0.1:" + QByteArray::number(port) + pagePath(to);
      break;
    default:  // relative to the page
      href = (from == 0 ? QByteArray() : QByteArray("../")) + pagePath(to).mid(6);
  }
  static const char *const quotes[] = {"\"", "'", ""};
  const QByteArray q = quotes[(from * 7 + to) % 3];
  return "<li><a class=nav href=" + q + href + q + ">Page " + QByteArray::number(to) + "</a>\n";
}

QByteArray page(int n, int pages, quint16 port) {
  QByteArray body = "<!DOCTYPE html>\n<html><head><title>Page " + QByteArray::number(n) +
                    " of the bench site</title>\n<meta name=\"description\" content=\"Page " + QByteArray::number(n) +
                    ", one of many.\">\n<meta name='keywords' content='bench, spider, page " + QByteArray::number(n) +
                    "'>\n<style>p { margin: 0 }</style></head>\n<body>\n<ul>\n";
  for (const int to : {2 * n + 1, 2 * n + 2, (n * 7 + 3) % pages, (n * 13 + 5) % pages, 0})
    if (to < pages) body += link(n, to, port);
  body += "<li><a href=\"/other/outside.html\">outside</a><li><a href=\"mailto:me@example.com\">mail</a>\n</ul>\n";
  for (int p = 0; p < 8; ++p)
    body +=
        "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
        "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco.</p>\n";
  return body + "</body></html>\n";
}

int serve(QCoreApplication &app, int pages) {
  fake::FakeServer server;
  QList<QByteArray> bodies;
  QHash<QByteArray, int> byPath;
  server.setFallback([&](const fake::Request &request) {
    const auto at = byPath.constFind(request.path());
    if (at == byPath.constEnd()) return fake::Reply::text(404, "Not Found", "<title>Not here</title>");
    return fake::Reply::text(200, "OK", bodies.at(*at));
  });
  QObject::connect(&server, &fake::FakeServer::requestReceived, &server, [&server] { server.clearLog(); });
  if (!server.listen()) return 1;
  for (int n = 0; n < pages; ++n) {
    bodies << page(n, pages, server.port());
    byPath.insert(pagePath(n), n);
  }
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return app.exec();
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One spider run; prints "wall cpu saved".
int runSpider(QCoreApplication &app, int pages, quint16 port) {
  SpiderRun run;
  run.PageCap = pages + 100;
  int saved = 0;
  run.SavePage = [&saved](const SpiderPage &) { return ++saved > 0; };
  QObject::connect(&run, &SpiderRun::runningChanged, &app, [&app](bool running) {
    if (!running) app.quit();
  });
  const double cpu = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  if (!run.start(QStringLiteral("http://127.0.0.1:%1/site/index.html").arg(port))) return 1;
  app.exec();
  std::printf("%.3f %.3f %d\n", wall.nsecsElapsed() / 1e9, cpuSeconds() - cpu, saved);
  return 0;
}

// One wget run; prints "wall files".
int runWget(quint16 port) {
  QTemporaryDir dir;
  QElapsedTimer wall;
  wall.start();
  QProcess wget;
  wget.start(QStringLiteral("wget"),
             {QStringLiteral("--recursive"), QStringLiteral("--no-parent"), QStringLiteral("-l"), QStringLiteral("inf"),
              QStringLiteral("-q"), QStringLiteral("-P"), dir.path(),
              QStringLiteral("http://127.0.0.1:%1/site/index.html").arg(port)});
  if (!wget.waitForFinished(-1)) return 1;
  const double seconds = wall.nsecsElapsed() / 1e9;
  int files = 0;
  for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++files;
  std::printf("%.3f %d\n", seconds, files);
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

QStringList runChild(const QString &self, const QStringList &args) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(self, args);
  if (!child.waitForFinished(-1) || child.exitCode() != 0) qFatal("%s failed", qPrintable(args.join(u' ')));
  return QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
}

void measureParser() {
  QByteArray big = "<html><head><title>Big</title></head><body>";
  while (big.size() < 1024 * 1024) big += "<p>Some words of text and <a href=\"page.html\">a link</a> in it.</p>\n";
  QElapsedTimer timer;
  timer.start();
  SpiderPageParser parser;
  qsizetype links = 0;
  for (qsizetype at = 0; at < big.size(); at += 442) {
    const QByteArray chunk = big.mid(at, 442);
    links += parser.feed(chunk.constData(), chunk.size()).links.size();
  }
  std::printf("page parser: 1 MB in 442-byte chunks, %lld links: %.1f ms\n", qlonglong(links),
              timer.nsecsElapsed() / 1e6);

  QStringList saved;
  for (int n = 1; n <= 2000; ++n) saved << QStringLiteral("site%1").arg(n);
  timer.restart();
  SpiderSessionNames names;
  names.reset(QStringLiteral("site"), saved);
  for (int n = 0; n < 2000; ++n) names.take(names.next());
  std::printf("session names: 2,000 pages named among 2,000 saved sessions: %.1f ms\n", timer.nsecsElapsed() / 1e6);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.value(0) == QLatin1String("--serve")) return serve(app, args.value(1).toInt());
  if (args.value(0) == QLatin1String("--spider"))
    return runSpider(app, args.value(1).toInt(), quint16(args.value(2).toUInt()));
  if (args.value(0) == QLatin1String("--wget")) return runWget(quint16(args.value(1).toUInt()));

  QString pageCounts = QStringLiteral("500,2000");
  int runs = 3;
  for (int i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--pages"))
      pageCounts = args[i + 1];
    else if (args[i] == QLatin1String("--runs"))
      runs = qMax(1, args[i + 1].toInt());
    else
      pageCounts.clear();
  }
  if (args.size() % 2 != 0 || pageCounts.isEmpty()) {
    std::fprintf(stderr, "usage: bench_spider [--pages 500,2000] [--runs 3]\n");
    return 2;
  }

  const QString self = QCoreApplication::applicationFilePath();
  measureParser();
  std::printf("%6s | %-28s | %-28s | %s\n", "pages", "spider: wall, cpu, saved", "wget: wall, files", "spider / wget");
  for (const QString &count : pageCounts.split(u',')) {
    QProcess server;
    server.start(self, {QStringLiteral("--serve"), count});
    if (!server.waitForReadyRead(10000)) qFatal("the server did not start");
    const QString port = QString::fromLatin1(server.readLine().trimmed());
    std::vector<double> spiderWall, spiderCpu, wgetWall;
    QString saved, files;
    for (int r = 0; r < runs; ++r) {
      const QStringList spider = runChild(self, {QStringLiteral("--spider"), count, port});
      spiderWall.push_back(spider.value(0).toDouble());
      spiderCpu.push_back(spider.value(1).toDouble());
      saved = spider.value(2);
      const QStringList wget = runChild(self, {QStringLiteral("--wget"), port});
      wgetWall.push_back(wget.value(0).toDouble());
      files = wget.value(1);
    }
    const double s = median(spiderWall), w = median(wgetWall);
    std::printf("%6s | %7.3f s %6.3f s %6s    | %7.3f s %6s            | %.2f  (per page: %.2f ms, %.2f ms)\n",
                qPrintable(count), s, median(spiderCpu), qPrintable(saved), w, qPrintable(files), s / w,
                1000 * s / count.toDouble(), 1000 * w / count.toDouble());
    std::fflush(stdout);
    server.kill();
    server.waitForFinished();
  }
  return 0;
}
