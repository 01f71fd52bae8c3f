// bench_crawlerlinks: how long the crawler window keeps the event loop
// waiting while the links of a big page come in, and how long until the
// window shows them all.
//
//   bench_crawlerlinks [--links 5000] [--form-kb 0] [--runs 7]
//
// It needs an X display with a window manager ($DISPLAY; run.sh starts Xvfb
// and openbox). Each run is a fresh process: the program started from its
// own main in a copy of the application folder whose corvanti.ini names the
// benchmark's search engine; "Crawler" is clicked on "Engine Database",
// "Load Max Size: Kb" edited in the settings window, "Create New Database"
// answered with a new list, and "Start Crawler" clicked once the crawler
// window is drawn. The server runs in a child process of its own; its engine
// answer lists one page holding --links links to FFA pages (with --form-kb,
// a page that is one form of that size instead, "Load Max Size" raised to
// read it whole), sent either in one piece or in pieces of 16 KiB 5 ms
// apart; runs of the two kinds take turns.
// It starts when the page's request starts (the "Crawled" counter turning 1)
// and stops at the first frame the X server draws into the crawler window
// once the page is done (the "Rejected" counter turned 1: its links are
// queued and listed, its forms looked for): the window's last paint of the
// links. A timer asking to fire every millisecond watches the event loop
// over that span. Printed per kind: the longest gap between two firings (or
// between the start or the stop and the nearest firing), the time from the
// start to the stop, and the time from the click on "Start Crawler" (the
// engine's query and answer come before the page) to the stop, each as
// min / median / max over the runs.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/frames/framewatch.h"
#include "bench/frames/windowframes.h"
#include "bench/program/drivenprogram.h"
#include "crawler/core/crawlerrun.h"
#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "tests/support/fakeserver.h"
#include "tests/support/scriptedanswerer.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"

namespace {

const QStringList kKinds = {QStringLiteral("one"), QStringLiteral("pieces")};

int usage() {
  std::fprintf(stderr, "usage: bench_crawlerlinks [--links 5000] [--form-kb 0] [--runs 7]\n");
  return 2;
}

// A page that is one form of about `kb` KB: text, tags and comments, no
// links. Its variable "url" has the crawler analyse the form, which it then
// rejects (it has no category list), so the page ends as the page of links
// does, "Rejected" turning 1.
QByteArray formPage(int kb) {
  QByteArray page = "<html><body><form method=post action=add.cgi><input name=url><input name=email>\n";
  while (page.size() < kb * 1024) page += "<p>Lorem ipsum <b>dolor</b> sit amet <!-- a note --></p>\r\n";
  return page + "</form></body></html>\n";
}

// The engine under /<kind>/altavista lists the page /<kind>/page/links.htm:
// `links` links, or one form of `formKb` KB when that is not 0.
int serve(int argc, char **argv, int links, int formKb) {
  QCoreApplication app(argc, argv);
  fake::FakeServer server;
  const QByteArray root = server.listen() ? server.url().toLatin1() : QByteArray();
  if (root.isEmpty()) return 1;
  QByteArray page;
  for (int i = 0; i < links; ++i) page += "<a href=" + root + "/site/" + QByteArray::number(i) + "/links.htm>site</a>\n";
  if (formKb > 0) page = formPage(formKb);
  for (const QString &kind : kKinds) {
    const QByteArray k = kind.toLatin1();
    server.route("GET", "/" + k + "/altavista/cgi-bin/query",
                 fake::Reply::text(200, "OK", "<dt><b>1.</b><a href=\"" + root + "/" + k + "/page/links.htm\">1</a>\n"));
    fake::Reply reply = fake::Reply::text(200, "OK", page);
    if (kind == QLatin1String("pieces")) {
      reply.chunks = QList<qsizetype>(page.size() / 16384, 16384);
      reply.chunkDelayMs = 5;
    }
    server.route("GET", "/" + k + "/page/links.htm", reply);
  }
  // The pages it links to never answer: the crawl waits on the first.
  server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
  QObject::connect(&server, &fake::FakeServer::requestReceived, &server, [&server] { server.clearLog(); });
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return app.exec();
}

// One crawl in the program, "Load Max Size: Kb" set to `maxKb`; prints the
// longest gap, the time from the start to the stop and from the click on
// "Start Crawler" to the stop in milliseconds, the number of links listed
// and where the form parser's bar stands (0 when no form was analysed).
int runOnce(int argc, char **argv, const QString &kind, const QString &port, const QString &maxKb) {
  static FrameWatch watch;
  if (!watch.ok()) qFatal("no X display with the Damage extension");
  static ScriptedAnswerer answers;
  QTemporaryDir dir;
  copyFolder(QStringLiteral(STAGED_APPDIR), dir.path());
  QFile ini(dir.filePath(QStringLiteral("corvanti.ini")));
  if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write corvanti.ini");
  ini.write("[Settings]\r\nEngineRoot=http://127.0.0.1:" + port.toLatin1() + "/" + kind.toLatin1() + "/altavista\r\n");
  ini.close();
  QDir::setCurrent(dir.path());
  return runDrivenProgram(argc, argv, [&](TOakhorn_FFA &main) {
    if (!waitFor([&] { return main.database->isEnabled(); }, 20000)) qFatal("the site database did not come");
    main.TabbedNotebook1->setCurrentWidget(main.database);
    waitForFrame(watch, &main, FrameWatch::now());
    click(main.database->BitBtn2);
    auto &crawler = programWindow<TFFA_Crawler>();
    auto &settings = programWindow<TCustomQ>();
    waitForFrame(watch, &crawler, 0);
    click(crawler.Customize);
    waitForFrame(watch, &settings, 0);
    click(settings.Button3);  // "Edit"
    settings.Ckb->selectAll();
    QTest::keyClicks(settings.Ckb, maxKb);
    click(settings.Button2);  // "Save"
    if (settings.crawlerSettings().Ckb != maxKb)
      qFatal("\"Load Max Size: Kb\" was not set");
    settings.close();
    answers.chooseFile(dir.filePath(QStringLiteral("data/custom/bench.mvd")));
    click(crawler.FileNew);
    if (!crawler.SubStart->isEnabled()) qFatal("no list to crawl into");
    // The windows are drawn and settled before the crawl starts.
    QTest::qWait(300);

    double started = -1, lastTick = 0, longest = 0, done = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const double now = FrameWatch::now();
      longest = std::max(longest, now - lastTick);
      lastTick = now;
    });
    CrawlerRun &run = crawler.crawlerRun();
    QObject::connect(&run, &CrawlerRun::crawledChanged, [&](int crawled) {
      if (crawled != 1 || started >= 0) return;
      started = lastTick = FrameWatch::now();
      tick.start();
    });
    QObject::connect(&run, &CrawlerRun::rejectedChanged, [&](int rejected) {
      if (rejected == 1) done = FrameWatch::now();
    });
    const double clicked = FrameWatch::now();
    click(crawler.SubStart);
    QElapsedTimer waited;
    waited.start();
    while (done < 0) {
      if (waited.elapsed() > 120000) qFatal("no page done after 120 s");
      QTest::qWait(1);
    }
    const double stop = waitForFrame(watch, &crawler, done);
    longest = std::max(longest, stop - lastTick);
    tick.stop();
    std::printf("%.3f %.3f %.3f %d %d\n", longest * 1e3, (stop - started) * 1e3, (stop - clicked) * 1e3,
                crawler.FoundUrls->count(), crawler.Parsing->value());
    std::fflush(stdout);
    ::_exit(0);
  });
}

struct Spread {
  std::vector<double> values;
  QString text() {
    std::sort(values.begin(), values.end());
    if (values.empty()) return QStringLiteral("-");
    return QStringLiteral("%1 / %2 / %3 ms")
        .arg(values.front(), 0, 'f', 1)
        .arg(values[values.size() / 2], 0, 'f', 1)
        .arg(values.back(), 0, 'f', 1);
  }
};

QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

}  // namespace

int main(int argc, char **argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (args.value(0) == QLatin1String("--serve")) return serve(argc, argv, args.value(1).toInt(), args.value(2).toInt());
  if (args.value(0) == QLatin1String("--run"))
    return runOnce(argc, argv, args.value(1), args.value(2), args.value(3));

  int links = 5000, formKb = 0, runs = 7;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (i + 1 == args.size()) return usage();
    if (args[i] == QLatin1String("--links"))
      links = args[++i].toInt();
    else if (args[i] == QLatin1String("--form-kb"))
      formKb = args[++i].toInt();
    else if (args[i] == QLatin1String("--runs"))
      runs = args[++i].toInt();
    else
      return usage();
  }
  if (!FrameWatch().ok()) {
    std::fprintf(stderr, "bench_crawlerlinks needs an X display with the Damage extension (bench/crawlerlinks/run.sh)\n");
    return 2;
  }

  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  QProcess server;
  server.start(self, {QStringLiteral("--serve"), QString::number(links), QString::number(formKb)});
  if (!server.waitForReadyRead(10000)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  const QString port = QString::fromLatin1(server.readLine().trimmed());
  if (formKb > 0)
    std::printf("a page that is one form of %d KB", formKb);
  else
    std::printf("%d links on one page", links);
  std::printf(", %d runs of each kind; load average before: %s\n\n", runs, qPrintable(loadAverage()));
  // The shipped settings read 200 KB of a page; the page is read whole.
  const QString maxKb = QString::number(std::max(1000, formKb + 64));
  std::fflush(stdout);

  Spread gaps[2], times[2], fromClick[2];
  int status = 0;
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < 2; ++k) {
      QTemporaryDir scratch;
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      keepTemporaryFilesIn(child, scratch.path());
      child.start(self, {QStringLiteral("--run"), kKinds[k], port, maxKb});
      if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        status = 1;
        continue;
      }
      const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ');
      if (formKb == 0 && figures.value(3).toInt() < links - 1) std::fprintf(stderr, "only %s links listed\n", qPrintable(figures.value(3)));
      if (formKb > 0 && figures.value(4).toInt() == 0) {
        std::fprintf(stderr, "the form was not analysed\n");
        status = 1;
      }
      gaps[k].values.push_back(figures.value(0).toDouble());
      times[k].values.push_back(figures.value(1).toDouble());
      fromClick[k].values.push_back(figures.value(2).toDouble());
    }
  }
  server.kill();
  server.waitForFinished();

  std::printf("load average after: %s\n\n", qPrintable(loadAverage()));
  const char *lastPaint = formKb > 0 ? "the page's last paint" : "the last paint of the links";
  std::printf("| page sent | longest gap | request to %s | \"Start Crawler\" to %s |\n|---|---:|---:|---:|\n",
              lastPaint, lastPaint);
  const char *names[2] = {"in one piece", "in 16 KiB pieces, 5 ms apart"};
  for (int k = 0; k < 2; ++k)
    std::printf("| %s | %s | %s | %s |\n", names[k], qPrintable(gaps[k].text()), qPrintable(times[k].text()),
                qPrintable(fromClick[k].text()));
  return status;
}
