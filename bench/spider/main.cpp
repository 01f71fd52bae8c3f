// bench_spider: the program's spider ("(Option) Deep Promote Spider") as a
// user runs it, beside wget fetching the same pages of the same local site,
// on an X display with a window manager ($DISPLAY; bench/spider/run.sh starts
// Xvfb and openbox).
//
//   bench_spider [--pages 500,2000] [--runs 7]
//
// The server runs in a child process and serves a site of N linked pages
// under /site/ (page 0 is /site/index.html, the others sit in twenty
// folders below it); every page links to two pages further down a tree, so
// all are reached, and to a few others across the site, written with double
// quotes, single quotes and none, relative to the page, to the site's root
// and absolute; and to pages outside /site/ that neither may follow. It
// keeps the path of every request and who sent it.
// The program stops at its page cap (500 pages), so on a larger site it
// fetches part of it: a first run of the program, not counted, tells which
// pages, and wget is told to accept those alone (--accept-regex), so both
// sides fetch the same pages; every counted run checks that they did.
// Each round runs, in an order that alternates:
//   the program: a child process that runs the program from its own main in
//     a fresh copy of the application folder, fills in the contact details,
//     the category and the start URL (in code), clicks "Get" with the mouse
//     and waits for the run to end, every page saved as a session; it tells
//     the time from the click to the first frame drawn after the run ended,
//     and exits;
//   wget --recursive --no-parent -l inf -e robots=off into a temporary
//     folder, started by this process itself.
// Both are timed as whole processes, from just before the start to the
// exit; the figures are min / median / max over the rounds.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/frames/framewatch.h"
#include "bench/frames/windowframes.h"
#include "bench/program/drivenprogram.h"
#include "tests/support/fakeserver.h"
#include "workbench/spider/spiderrun.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/siteinfopage.h"
#include "workbench/window/spidersheet.h"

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

// Each request's path is appended to the file `record` on a line of its own,
// after "program " or "wget " by its agent.
int serve(QCoreApplication &app, int pages, const QString &record) {
  fake::FakeServer server;
  QList<QByteArray> bodies;
  QHash<QByteArray, int> byPath;
  server.setFallback([&](const fake::Request &request) {
    const auto at = byPath.constFind(request.path());
    if (at == byPath.constEnd()) return fake::Reply::text(404, "Not Found", "<title>Not here</title>");
    return fake::Reply::text(200, "OK", bodies.at(*at));
  });
  QObject::connect(&server, &fake::FakeServer::requestReceived, &server, [&](const fake::Request &request) {
    QFile file(record);
    const QByteArray who = request.header("User-Agent").startsWith("Wget") ? "wget " : "program ";
    if (file.open(QIODevice::Append)) file.write(who + request.target + '\n');
    server.clearLog();
  });
  if (!server.listen()) return 1;
  for (int n = 0; n < pages; ++n) {
    bodies << page(n, pages, server.port());
    byPath.insert(pagePath(n), n);
  }
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return app.exec();
}

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The child: the program from its own main in the application folder, the
// spider started by a click; prints "seconds saved cpu" and the last status
// line.
int runProgram(int &argc, char **argv, const QString &appPath, const QString &url) {
  static FrameWatch watch;
  if (!watch.ok()) qFatal("no X display with the Damage extension");
  QDir::setCurrent(appPath);
  return runDrivenProgram(argc, argv, [url](TOakhorn_FFA &w) {
    waitForFrame(watch, &w, 0);
    SiteInfoPage &page = *w.siteInfo;
    w.TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::SiteInfoPage);
    for (QLineEdit *edit : {page.email, page.name, page.LastN, page.Company, page.Address1, page.City, page.State,
                            page.Phone, page.Fax, page.Zip, page.Country})
      edit->setText(QStringLiteral("Bench"));
    page.catagory->setCurrentText(QStringLiteral("Business"));
    page.PageControl1->setCurrentWidget(page.TabSheet6);
    page.TabSheet6->SiteUrl->setText(url);
    waitForFrame(watch, &w, FrameWatch::now() - 1);
    QTest::qWait(40);

    QEventLoop loop;
    QObject::connect(w.spider, &SpiderRun::runningChanged, &loop, [&loop](bool running) {
      if (!running) loop.quit();
    });
    const double t0 = FrameWatch::now();
    QTest::mouseClick(page.TabSheet6->MapButton, Qt::LeftButton);
    if (w.spider->running()) loop.exec();
    const double ended = FrameWatch::now();
    const double frame = waitForFrame(watch, &w, ended);
    std::printf("%.4f %lld %.4f\n%s\n", frame - t0, qlonglong(page.SesList->count()), cpuSeconds(RUSAGE_SELF),
                qPrintable(page.TabSheet6->MapStat->toPlainText()));
    std::fflush(stdout);
    ::_exit(0);  // the measure is taken; the windows need not go one by one
  });
}

struct Spread {
  std::vector<double> values;
  QString text(double scale, const char *unit) const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    if (v.empty()) return QStringLiteral("-");
    return QStringLiteral("%1 / %2 / %3%4")
        .arg(v.front() * scale, 0, 'f', 2)
        .arg(v[v.size() / 2] * scale, 0, 'f', 2)
        .arg(v.back() * scale, 0, 'f', 2)
        .arg(QLatin1String(unit));
  }
};

struct ChildRun {
  double wall = 0;
  QStringList output;
};

// A child process timed from just before its start to its exit.
ChildRun runChild(const QString &program, const QStringList &args) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const double t0 = FrameWatch::now();
  child.start(program, args);
  if (!child.waitForFinished(-1) || child.exitCode() != 0) qFatal("%s failed", qPrintable(args.join(u' ')));
  ChildRun run;
  run.wall = FrameWatch::now() - t0;
  run.output = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u'\n');
  return run;
}

// wget taking only the URLs `accept` matches, into a folder of its own,
// timed as runChild times the program; its output is the files it wrote.
ChildRun runWget(const QString &port, const QString &accept) {
  QTemporaryDir dir;
  ChildRun run = runChild(
      QStringLiteral("wget"),
      {QStringLiteral("--recursive"), QStringLiteral("--no-parent"), QStringLiteral("-l"), QStringLiteral("inf"),
       QStringLiteral("-e"), QStringLiteral("robots=off"), QStringLiteral("--accept-regex"), accept,
       QStringLiteral("-q"), QStringLiteral("-P"), dir.path(), QStringLiteral("http://127.0.0.1:%1/site/index.html").arg(port)});
  int files = 0;
  for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++files;
  run.output = QStringList{QString::number(files)};
  return run;
}

QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// The pages each side fetched since the last call, sorted, by the server's
// record; the record starts afresh.
QStringList fetchedBy(const QString &record, const QByteArray &who) {
  QFile file(record);
  QStringList paths;
  if (file.open(QIODevice::ReadOnly))
    for (const QByteArray &line : file.readAll().split('\n'))
      if (line.startsWith(who + ' ')) paths << QString::fromLatin1(line.mid(who.size() + 1));
  file.remove();
  paths.sort();
  paths.removeDuplicates();
  return paths;
}

// wget's --accept-regex for these paths of the server alone.
QString acceptOnly(const QString &port, const QStringList &paths) {
  QStringList escaped;
  for (const QString &path : paths) escaped << QRegularExpression::escape(path);
  return QStringLiteral("^http://127\\.0\\.0\\.1:%1(%2)$").arg(port, escaped.join(u'|'));
}

}  // namespace

int main(int argc, char **argv) {
  const QStringList plainArgs = [&] {
    QStringList out;
    for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
  }();
  if (plainArgs.value(0) == QLatin1String("--program")) return runProgram(argc, argv, plainArgs.value(1), plainArgs.value(2));
  QCoreApplication app(argc, argv);
  if (plainArgs.value(0) == QLatin1String("--serve")) return serve(app, plainArgs.value(1).toInt(), plainArgs.value(2));

  QString pageCounts = QStringLiteral("500,2000");
  int runs = 7;
  for (int i = 0; i + 1 < plainArgs.size(); i += 2) {
    if (plainArgs[i] == QLatin1String("--pages"))
      pageCounts = plainArgs[i + 1];
    else if (plainArgs[i] == QLatin1String("--runs"))
      runs = qMax(1, plainArgs[i + 1].toInt());
    else
      pageCounts.clear();
  }
  if (plainArgs.size() % 2 != 0 || pageCounts.isEmpty()) {
    std::fprintf(stderr, "usage: bench_spider [--pages 500,2000] [--runs 7]\n");
    return 2;
  }
  if (!FrameWatch().ok()) {
    std::fprintf(stderr, "bench_spider needs an X display with the Damage extension (bench/spider/run.sh)\n");
    return 2;
  }

  const QString self = QCoreApplication::applicationFilePath();
  QTemporaryDir spool;
  const QString record = spool.filePath(QStringLiteral("requests"));
  std::printf("load average before: %s\n", qPrintable(loadAverage()));
  std::printf("min / median / max over %d rounds\n", runs);
  int status = 0;
  for (const QString &count : pageCounts.split(u',')) {
    QProcess server;
    server.start(self, {QStringLiteral("--serve"), count, record});
    if (!server.waitForReadyRead(10000)) qFatal("the server did not start");
    const QString port = QString::fromLatin1(server.readLine().trimmed());
    const QString url = QStringLiteral("http://127.0.0.1:%1/site/index.html").arg(port);
    const auto runSpider = [&] {
      QTemporaryDir appDir;
      copyFolder(QStringLiteral(STAGED_APPDIR), appDir.path());
      return runChild(self, {QStringLiteral("--program"), appDir.path(), url});
    };
    // Which pages the program fetches, once before the rounds.
    runSpider();
    const QStringList pages = fetchedBy(record, "program");
    const QString accept = acceptOnly(port, pages);
    Spread process, run, perPage, cpu, wget, runRatio, processRatio;
    QString saved, files, last;
    for (int r = 0; r < runs; ++r) {
      ChildRun spider, fetcher;
      for (int k = 0; k < 2; ++k) {
        const bool program = (k == 0) == (r % 2 == 0);
        if (program)
          spider = runSpider();
        else
          fetcher = runWget(port, accept);
        const QStringList got = fetchedBy(record, program ? "program" : "wget");
        if (got != pages) {
          std::fprintf(stderr, "round %d: %s fetched %lld pages, not the %lld of the first run\n", r + 1,
                       program ? "the program" : "wget", qlonglong(got.size()), qlonglong(pages.size()));
          status = 1;
        }
      }
      const QStringList figures = spider.output.value(0).split(u' ');
      const double seconds = figures.value(0).toDouble();
      saved = figures.value(1);
      last = spider.output.value(1);
      files = fetcher.output.value(0);
      process.values.push_back(spider.wall);
      run.values.push_back(seconds);
      perPage.values.push_back(seconds / std::max(1.0, saved.toDouble()));
      cpu.values.push_back(figures.value(2).toDouble());
      wget.values.push_back(fetcher.wall);
      runRatio.values.push_back(seconds / fetcher.wall);
      processRatio.values.push_back(spider.wall / fetcher.wall);
    }
    std::printf("%s pages on the site: both fetched the same %lld; program saved %s sessions (\"%s\"), wget %s files\n",
                qPrintable(count), qlonglong(pages.size()), qPrintable(saved), qPrintable(last), qPrintable(files));
    std::printf("  program process  %s   (its cpu %s)\n", qPrintable(process.text(1, " s")),
                qPrintable(cpu.text(1, " s")));
    std::printf("  click to frame   %s   per saved page %s\n", qPrintable(run.text(1, " s")),
                qPrintable(perPage.text(1000, " ms")));
    std::printf("  wget process     %s\n", qPrintable(wget.text(1, " s")));
    std::printf("  click to frame / wget %s; program process / wget %s\n", qPrintable(runRatio.text(1, "")),
                qPrintable(processRatio.text(1, "")));
    std::fflush(stdout);
    server.kill();
    server.waitForFinished();
  }
  std::printf("load average after: %s\n", qPrintable(loadAverage()));
  return status;
}
