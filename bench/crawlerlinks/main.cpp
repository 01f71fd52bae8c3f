// bench_crawlerlinks: how long the crawler window keeps the event loop
// waiting while the links of a big page come in.
//
//   bench_crawlerlinks [--links 5000] [--runs 7]
//
// Each run is a fresh process with the crawler window and its settings
// window wired as the program wires them, in a throw-away application
// directory: "Create New Database" makes a list and "Start Crawler" starts a
// crawl against a local server in a child process of its own. The server's
// engine answer lists one page holding --links links to FFA pages, sent
// either in one piece or in pieces of 16 KiB 5 ms apart; runs of the two
// kinds take turns. A timer asking to fire every millisecond watches the
// event loop from the page's request (the "Crawled" counter turning 1) to
// the page being done (the "Rejected" counter turning 1, once its links are
// queued and listed and its forms looked for). Printed per kind: the
// longest gap between two firings and the time from request to done, each
// as min / median / max over the runs.
//
// The windows paint on the platform QT_QPA_PLATFORM names (offscreen when
// unset); under Xvfb, QT_QPA_PLATFORM=xcb paints through a real X server.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "tests/support/fakeserver.h"
#include "tests/support/fakeworkbenchlink.h"
#include "tests/support/scriptedanswerer.h"

namespace {

const QStringList kKinds = {QStringLiteral("one"), QStringLiteral("pieces")};

int usage() {
  std::fprintf(stderr, "usage: bench_crawlerlinks [--links 5000] [--runs 7]\n");
  return 2;
}

// The engine under /<kind>/altavista lists the page /<kind>/page/links.htm.
int serve(int argc, char **argv, int links) {
  QCoreApplication app(argc, argv);
  fake::FakeServer server;
  const QByteArray root = server.listen() ? server.url().toLatin1() : QByteArray();
  if (root.isEmpty()) return 1;
  QByteArray page;
  for (int i = 0; i < links; ++i) page += "<a href=" + root + "/site/" + QByteArray::number(i) + "/links.htm>site</a>\n";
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

// One crawl; prints the longest gap and the time from request to done in
// milliseconds, and the number of links listed.
int runOnce(int argc, char **argv, const QString &kind, const QString &port) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath(QStringLiteral("data/custom")));
  QFile ini(dir.filePath(QStringLiteral("corvanti.ini")));
  if (!ini.open(QIODevice::WriteOnly)) return 1;
  ini.write("[Settings]\r\nEngineRoot=http://127.0.0.1:" + port.toLatin1() + "/" + kind.toLatin1() + "/altavista\r\n");
  ini.close();

  FakeWorkbenchLink link;
  link.path = dir.path();
  TFFA_Crawler crawler(link);
  TCustomQ settings(link, crawler);
  crawler.setSettingsLink(&settings);
  crawler.ShowFromWorkbench();
  settings.Ckb->setText(QStringLiteral("1000"));
  ScriptedAnswerer answers;
  answers.chooseFile(dir.filePath(QStringLiteral("data/custom/bench.mvd")));
  crawler.FileNew->click();

  QElapsedTimer clock;
  qint64 started = -1, lastTick = 0, longest = 0, done = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - lastTick);
    lastTick = now;
  });
  CrawlerRun &run = crawler.crawlerRun();
  QObject::connect(&run, &CrawlerRun::crawledChanged, [&](int crawled) {
    if (crawled != 1 || started >= 0) return;
    clock.start();
    started = lastTick = 0;
    tick.start();
  });
  QObject::connect(&run, &CrawlerRun::rejectedChanged, [&](int rejected) {
    if (rejected != 1) return;
    done = clock.nsecsElapsed();
    longest = std::max(longest, done - lastTick);
    tick.stop();
    crawler.SubStop->click();
    QTimer::singleShot(0, &app, &QApplication::quit);
  });
  QTimer::singleShot(120000, &app, [&] {
    std::fprintf(stderr, "no page done after 120 s\n");
    app.exit(1);
  });
  // The windows are laid out and painted before the crawl starts.
  QTimer::singleShot(300, crawler.SubStart, &QToolButton::click);
  if (app.exec() != 0) return 1;
  std::printf("%.3f %.3f %d\n", double(longest) / 1e6, double(done) / 1e6, crawler.FoundUrls->count());
  return 0;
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

}  // namespace

int main(int argc, char **argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (args.value(0) == QLatin1String("--serve")) return serve(argc, argv, args.value(1).toInt());
  if (args.value(0) == QLatin1String("--run")) return runOnce(argc, argv, args.value(1), args.value(2));

  int links = 5000, runs = 7;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (i + 1 == args.size()) return usage();
    if (args[i] == QLatin1String("--links"))
      links = args[++i].toInt();
    else if (args[i] == QLatin1String("--runs"))
      runs = args[++i].toInt();
    else
      return usage();
  }

  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  QProcess server;
  server.start(self, {QStringLiteral("--serve"), QString::number(links)});
  if (!server.waitForReadyRead(10000)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  const QString port = QString::fromLatin1(server.readLine().trimmed());
  std::printf("%d links on one page, %d runs of each kind, platform %s\n\n", links, runs,
              qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData());
  std::fflush(stdout);

  Spread gaps[2], times[2];
  int status = 0;
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < 2; ++k) {
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen");
      child.setProcessEnvironment(env);
      child.start(self, {QStringLiteral("--run"), kKinds[k], port});
      if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        status = 1;
        continue;
      }
      const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
      if (figures.value(2).toInt() < links - 1) std::fprintf(stderr, "only %s links listed\n", qPrintable(figures.value(2)));
      gaps[k].values.push_back(figures.value(0).toDouble());
      times[k].values.push_back(figures.value(1).toDouble());
    }
  }
  server.kill();
  server.waitForFinished();

  std::printf("| page sent | longest gap | request to page done |\n|---|---:|---:|\n");
  const char *names[2] = {"in one piece", "in 16 KiB pieces, 5 ms apart"};
  for (int k = 0; k < 2; ++k)
    std::printf("| %s | %s | %s |\n", names[k], qPrintable(gaps[k].text()), qPrintable(times[k].text()));
  return status;
}
