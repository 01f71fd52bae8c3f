// bench_submission: runs the submission run against a local web server and
// measures one session over a database of N sites.
//
//   bench_submission [--sites 100,1000,5000] [--delay 200] [--window 25] [--shown]
//
// By default the run goes without any window, as SubmissionRun alone;
// --shown runs it from the main window shown on the "Step3 Submit" page, as
// a user watching the run sees it, so painting counts. The window uses the
// platform QT_QPA_PLATFORM names (offscreen when unset); under Xvfb, set
// QT_QPA_PLATFORM=xcb to paint through a real X server.
// The server runs in a child process (answering 302 after --delay ms), so
// the figures are the program's alone; each site count runs in a fresh child
// process of its own, so each peak memory figure belongs to one run.
// Printed per run: wall time from "Start" to idle against the pacing limit
// (sites x launch interval), CPU time (user + system, all threads) against
// the wall time, resident memory with the database loaded before "Start",
// its peak during the run, and the peak once the last report is saved (and
// shown, with the window).

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/gui/messages.h"
#include "platform/inifile.h"
#include "platform/text.h"
#include "sites/packedlist.h"
#include "sites/sitedefinition.h"
#include "tests/support/fakeserver.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/submission/submissionqueue.h"
#include "workbench/submission/submissionrun.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/sessionpage.h"
#include "workbench/window/submitpage.h"

namespace {

// Any box would wait for a user who is not there: print it and go on.
class PrintBoxes : public messages::BoxHook {
 public:
  messages::BoxReply show(const messages::ShownBox &box) override {
    std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    return {};
  }
};

// kB from a line of /proc/self/status ("VmRSS:", "VmHWM:").
long statusKb(const char *key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
  return -1;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

int serve(int argc, char **argv, int delayMs) {
  QCoreApplication app(argc, argv);
  fake::FakeServer server;
  server.setFallback([delayMs](const fake::Request &) {
    fake::Reply reply = fake::Reply::redirect("/thanks");
    reply.delayMs = delayMs;
    return reply;
  });
  QObject::connect(&server, &fake::FakeServer::requestReceived, &server, [&server] { server.clearLog(); });
  if (!server.listen()) return 1;
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return app.exec();
}

// The application directory: a database of `sites` sites on the server, the
// session "bench", an empty reports folder.
void layOut(const QString &dir, int sites, quint16 port) {
  const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port);
  QStringList lines;
  for (int n = 1; n <= sites; ++n) {
    const QString number = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    SiteDefinition site;
    site.name = QStringLiteral("Site ") + number;
    site[SiteField::Site_Url] = server + QStringLiteral("/page/") + number;
    site[SiteField::cgi_url] = server + QStringLiteral("/add/") + number;
    site[SiteField::Title_Name] = QStringLiteral("title");
    site[SiteField::Url_Name] = QStringLiteral("url");
    site[SiteField::Email_Name] = QStringLiteral("email");
    site[SiteField::Desc_Name] = QStringLiteral("description");
    site.setPost(true);
    lines << site.format();
  }
  writeFile(dir + QStringLiteral("/data/data.mvc"), packedlist::pack(text::toBytes(text::joinCrLf(lines))));
  writeFile(dir + QStringLiteral("/data/session/bench.mvd"),
            "[bench]\r\nurl=http://bench.example/\r\ntitle=Bench & Co\r\nemail=bench@example.com\r\n"
            "description=A page about benches, chairs and stools\r\n");
  writeFile(dir + QStringLiteral("/help/help.htm"), "<html><body>help</body></html>");
  QDir().mkpath(dir + QStringLiteral("/reports"));
}

// Runs the session from `start` until the run is idle and prints the figures.
void measure(QCoreApplication &app, SubmissionRun &run, int sites, const std::function<void()> &start) {
  // The run goes idle before the last report is saved and shown.
  // The wall time is taken at idle: the event loop returns only after the
  // report has been saved and shown.
  QElapsedTimer wall;
  long runPeak = -1;
  qint64 idleAt = -1;
  QObject::connect(&run, &SubmissionRun::stateChanged, &run, [&](SubmissionRun::State state) {
    if (state != SubmissionRun::State::Idle) return;
    idleAt = wall.nsecsElapsed();
    runPeak = statusKb("VmHWM:");
    QCoreApplication::quit();
  });

  // Launch times, for the spacing of the launches.
  qint64 firstLaunch = -1, lastLaunch = -1, previous = -1, shortestGap = -1;
  QObject::connect(&run, &SubmissionRun::launched, &run, [&] {
    const qint64 now = wall.nsecsElapsed();
    if (firstLaunch < 0) firstLaunch = now;
    if (previous >= 0 && (shortestGap < 0 || now - previous < shortestGap)) shortestGap = now - previous;
    previous = lastLaunch = now;
  });

  const long rssBefore = statusKb("VmRSS:");
  const double cpuBefore = cpuSeconds();
  QTimer::singleShot(0, &run, [&] {
    wall.start();
    start();
  });
  app.exec();
  const double wallSeconds = double(idleAt) / 1e9;
  const double cpu = cpuSeconds() - cpuBefore;
  const double limit = sites * run.LaunchInterval / 1000.0;
  const double meanGapMs = sites > 1 ? double(lastLaunch - firstLaunch) / (sites - 1) / 1e6 : 0;
  std::printf(
      "%6d sites  wall %8.3f s  limit %8.3f s  (%+.2f%%)  launch gap mean %.3f ms, shortest %.3f ms  "
      "cpu %7.3f s (%5.2f%% of wall)  rss before %7ld kB  peak %7ld kB (+%ld kB), with the report %7ld kB  "
      "ok %d failed %d\n",
      sites, wallSeconds, limit, (wallSeconds / limit - 1) * 100, meanGapMs, double(shortestGap) / 1e6, cpu,
      cpu / wallSeconds * 100, rssBefore, runPeak, runPeak - rssBefore, statusKb("VmHWM:"), run.counters().successful,
      run.counters().failed);
}

// SubmissionRun alone, without any window.
int runEngine(int argc, char **argv, int sites, quint16 port, const QString &window) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  layOut(dir.path(), sites, port);
  WorkbenchState state;
  state.AppPath = dir.path();
  state.CategoryMap = std::make_unique<TIniFile>(dir.filePath(QStringLiteral("data/catagory.mvd")));
  state.loadSiteDatabase(WorkbenchState::ffaDatabasePath(state.AppPath), WorkbenchState::DatabaseKind::Packed);
  SessionList queue;
  queue.names << QStringLiteral("bench");
  SubmissionRun run(state, queue, QStringLiteral("Morvane"));
  run.setSpeed(window.toInt());
  QObject::connect(&run, &SubmissionRun::errorRaised, &run,
                   [](const QString &text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
  measure(app, run, sites, [&] { run.start(); });
  return 0;
}

// The main window, shown on the "Step3 Submit" page.
int runShown(int argc, char **argv, int sites, quint16 port, const QString &window) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  PrintBoxes boxes;
  messages::setBoxHook(&boxes);
  QTemporaryDir dir;
  layOut(dir.path(), sites, port);
  QDir::setCurrent(dir.path());

  TOakhorn_FFA w;
  w.show();
  w.TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::SubmitPage);
  w.submit->Speed->setCurrentText(window);
  w.sessions->SubList->addItem(QStringLiteral("bench"));
  if (w.state->siteDatabase().size() != sites)
    qFatal("database holds %d sites, not %d", int(w.state->siteDatabase().size()), sites);
  measure(app, *w.submission, sites, [&] { w.submit->SubStartClick(); });
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: bench_submission [--sites 100,1000,5000] [--delay ms] [--window size] [--shown]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  const QStringList args = [&] {
    QStringList list;
    for (int i = 1; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
  }();
  if (args.value(0) == QLatin1String("--serve")) return serve(argc, argv, args.value(1).toInt());
  if (args.value(0) == QLatin1String("--run")) {
    const int sites = args.value(1).toInt();
    const quint16 port = quint16(args.value(2).toUInt());
    if (args.value(4) == QLatin1String("shown")) return runShown(argc, argv, sites, port, args.value(3));
    return runEngine(argc, argv, sites, port, args.value(3));
  }

  QString sites = QStringLiteral("100,1000,5000");
  QString delay = QStringLiteral("200");
  QString window = QStringLiteral("25");
  QString shown = QStringLiteral("engine");
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--shown")) {
      shown = QStringLiteral("shown");
      continue;
    }
    if (i + 1 == args.size()) return usage();
    if (args[i] == QLatin1String("--sites"))
      sites = args[++i];
    else if (args[i] == QLatin1String("--delay"))
      delay = args[++i];
    else if (args[i] == QLatin1String("--window"))
      window = args[++i];
    else
      return usage();
  }

  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  QProcess server;
  server.start(self, {QStringLiteral("--serve"), delay});
  if (!server.waitForReadyRead(10000)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  const QString port = QString::fromLatin1(server.readLine().trimmed());
  std::printf("server on 127.0.0.1:%s answering 302 after %s ms; window %s; %s\n", qPrintable(port), qPrintable(delay),
              qPrintable(window), shown == QLatin1String("shown") ? "main window shown" : "run without a window");
  std::fflush(stdout);

  int status = 0;
  for (const QString &count : sites.split(u',')) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, {QStringLiteral("--run"), count, port, window, shown});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) status = 1;
  }
  server.kill();
  server.waitForFinished();
  return status;
}
