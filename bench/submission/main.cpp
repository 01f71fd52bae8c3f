// bench_submission: one session submitted to every site of a database of N
// sites against a local web server, by the program and by a bare Python
// asyncio loop sending the same requests.
//
//   bench_submission [--sites 1000] [--delay 200] [--window 25] [--runs 7]
//                    [--modes reference,shown,unmapped]
//
// Modes, each run in a fresh process of its own, one after the other in
// every round (the order turns each round, so a change in the machine's load
// meets all of them):
//   reference  reference.py: asyncio sending the requests the program sent,
//              byte for byte, at the same pacing and window
//   shown      the program started from its own main in a copy of the
//              application folder; the session queued on "Step2 Session"
//              and "Start" clicked on "Step3 Submit" with the mouse
//   unmapped   the same, the window minimised first: the window manager
//              unmaps it
//   engine     SubmissionRun alone, no window at all
// The windows need an X server and a window manager (DISPLAY): run.sh runs
// it through bench/xsession.sh. The server runs in a child process of its
// own and answers every request with "302 Found" after --delay ms.
// Each run is timed from "Start" (the reference: its first launch) until
// the run is idle (the last answer is in): wall time against the pacing
// limit, the launch gaps, and CPU time (user + system, all threads) of that
// span; the program's ratios are against the reference of the same round.
// With the window shown, also from "Start" to the first frame the X server
// draws into the window after the run went idle.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "bench/frames/framewatch.h"
#include "bench/frames/windowframes.h"
#include "bench/program/drivenprogram.h"
#include "platform/gui/listbox.h"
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

// The run's pacing, which the reference keeps too; the runs check it.
constexpr int kLaunchIntervalMs = 35;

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

// The request as it came in: the head is sent as "Name: value" lines, so
// the parsed request gives back its bytes.
QByteArray rawRequest(const fake::Request &request) {
  QByteArray raw = request.method + ' ' + request.target + " HTTP/1.0\r\n";
  for (const auto &header : request.headers) raw += header.first + ": " + header.second + "\r\n";
  return raw + "\r\n" + request.body;
}

// Answers every request with 302 after delayMs; each request is appended to
// the file `record` as its length on a line and its bytes, for the
// reference to send again.
int serve(int argc, char **argv, int delayMs, const QString &record) {
  QCoreApplication app(argc, argv);
  fake::FakeServer server;
  server.setFallback([delayMs](const fake::Request &) {
    fake::Reply reply = fake::Reply::redirect("/thanks");
    reply.delayMs = delayMs;
    return reply;
  });
  QObject::connect(&server, &fake::FakeServer::requestReceived, &server, [&](const fake::Request &request) {
    QFile file(record);
    const QByteArray raw = rawRequest(request);
    if (file.open(QIODevice::Append)) file.write(QByteArray::number(raw.size()) + '\n' + raw);
    server.clearLog();
  });
  if (!server.listen()) return 1;
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return app.exec();
}

// The application directory: a database of `sites` sites on the server, the
// session "bench" listed alone, no batches, an empty reports folder.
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
  writeFile(dir + QStringLiteral("/data/session/session.mvd"), "[List]\r\n0=bench\r\n[Session]\r\nCount=0\r\n");
  QFile::remove(dir + QStringLiteral("/data/batch.mvd"));
  writeFile(dir + QStringLiteral("/help/help.htm"), "<html><body>help</body></html>");
  QDir().mkpath(dir + QStringLiteral("/reports"));
}

// What one run measured, as the children print it on one line.
struct Figures {
  double wall = 0, cpu = 0, meanGapMs = 0, shortestGapMs = 0;
  long ok = 0, failed = 0, rssBefore = 0, runPeak = 0, reportPeak = 0;
  double frame = 0;  // "Start" to the first frame drawn after the run went idle; 0 when not taken
  // On FrameWatch's clock, for the frame.
  double startedAt = 0, idleAt = 0;

  QByteArray line() const {
    return QByteArray::number(wall, 'f', 6) + ' ' + QByteArray::number(cpu, 'f', 6) + ' ' +
           QByteArray::number(meanGapMs, 'f', 4) + ' ' + QByteArray::number(shortestGapMs, 'f', 4) + ' ' +
           QByteArray::number(ok) + ' ' + QByteArray::number(failed) + ' ' + QByteArray::number(rssBefore) + ' ' +
           QByteArray::number(runPeak) + ' ' + QByteArray::number(reportPeak) + ' ' + QByteArray::number(frame, 'f', 6);
  }
  static std::optional<Figures> parse(const QByteArray &line) {
    const QList<QByteArray> f = line.trimmed().split(' ');
    if (f.size() < 6) return std::nullopt;
    Figures r;
    r.wall = f[0].toDouble();
    r.cpu = f[1].toDouble();
    r.meanGapMs = f[2].toDouble();
    r.shortestGapMs = f[3].toDouble();
    r.ok = f[4].toLong();
    r.failed = f[5].toLong();
    r.rssBefore = f.value(6).toLong();
    r.runPeak = f.value(7).toLong();
    r.reportPeak = f.value(8).toLong();
    r.frame = f.value(9).toDouble();
    return r;
  }
};

// Runs the session from `start` until the run is idle.
Figures measure(SubmissionRun &run, const std::function<void()> &start) {
  if (run.LaunchInterval != kLaunchIntervalMs) qFatal("the run launches every %d ms", run.LaunchInterval);
  // The wall time is taken at idle: the event loop returns only after the
  // last report has been saved (and shown).
  QEventLoop loop;
  QElapsedTimer wall;
  Figures figures;
  double cpuAtIdle = 0;
  qint64 idleAt = -1;
  QObject::connect(&run, &SubmissionRun::stateChanged, &loop, [&](SubmissionRun::State state) {
    if (state != SubmissionRun::State::Idle) return;
    idleAt = wall.nsecsElapsed();
    figures.idleAt = FrameWatch::now();
    cpuAtIdle = cpuSeconds();
    figures.runPeak = statusKb("VmHWM:");
    loop.quit();
  });

  qint64 firstLaunch = -1, lastLaunch = -1, previous = -1, shortestGap = -1;
  int launches = 0;
  QObject::connect(&run, &SubmissionRun::launched, &loop, [&] {
    const qint64 now = wall.nsecsElapsed();
    if (firstLaunch < 0) firstLaunch = now;
    if (previous >= 0 && (shortestGap < 0 || now - previous < shortestGap)) shortestGap = now - previous;
    previous = lastLaunch = now;
    ++launches;
  });

  figures.rssBefore = statusKb("VmRSS:");
  double cpuBefore = 0;
  QTimer::singleShot(0, &loop, [&] {
    cpuBefore = cpuSeconds();
    figures.startedAt = FrameWatch::now();
    wall.start();
    start();
  });
  loop.exec();
  figures.wall = double(idleAt) / 1e9;
  figures.cpu = cpuAtIdle - cpuBefore;
  figures.meanGapMs = launches > 1 ? double(lastLaunch - firstLaunch) / (launches - 1) / 1e6 : 0;
  figures.shortestGapMs = double(shortestGap) / 1e6;
  figures.ok = run.counters().successful;
  figures.failed = run.counters().failed;
  figures.reportPeak = statusKb("VmHWM:");
  return figures;
}

void print(const Figures &figures) {
  std::printf("%s\n", figures.line().constData());
  std::fflush(stdout);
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
  print(measure(run, [&] { run.start(); }));
  return 0;
}

// The program started as a user starts it, in a copy of the application
// folder holding the database and the session: the session is moved to
// "Sessions to submit" on "Step2 Session", the speed set with "Slower" and
// "Faster", and "Start" clicked on "Step3 Submit". Minimised first when
// `unmapped`, as a user leaves a long run.
int runWindow(int argc, char **argv, int sites, quint16 port, const QString &window, bool unmapped) {
  static PrintBoxes boxes;
  messages::setBoxHook(&boxes);
  static FrameWatch watch;
  if (!watch.ok()) qFatal("no X display with the Damage extension");
  QTemporaryDir dir;
  copyFolder(QStringLiteral(STAGED_APPDIR), dir.path());
  layOut(dir.path(), sites, port);
  QDir::setCurrent(dir.path());
  return runDrivenProgram(argc, argv, [&](TOakhorn_FFA &w) {
    if (!waitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed() && w.submit->isEnabled(); }, 20000))
      qFatal("the window was not shown with its database");
    if (w.state->siteDatabase().size() != sites)
      qFatal("database holds %d sites, not %d", int(w.state->siteDatabase().size()), sites);

    w.TabbedNotebook1->setCurrentWidget(w.sessions);
    QAbstractItemView *saved = w.sessions->SesList2;
    waitFor([] { return false; }, 100);
    const QModelIndex bench = saved->model()->index(0, 0);
    if (saved->model()->rowCount() != 1 || bench.data().toString() != QLatin1String("bench"))
      qFatal("\"Saved Sessions\" does not list the session alone");
    QTest::mouseClick(saved->viewport(), Qt::LeftButton, {}, saved->visualRect(bench).center());
    click(w.sessions->SpeedButton3);
    if (w.sessions->SubList->count() != 1) qFatal("the session was not queued");

    w.TabbedNotebook1->setCurrentWidget(w.submit);
    waitFor([] { return false; }, 100);
    for (int k = 0; k < SubmitPage::Speeds.size() && w.submit->Panel21->text() != window; ++k)
      click(SubmitPage::Speeds.indexOf(window) < SubmitPage::Speeds.indexOf(w.submit->Panel21->text())
                ? w.submit->Slower
                : w.submit->Faster);
    if (w.submit->Panel21->text() != window) qFatal("the speed cannot be set to %s", qPrintable(window));
    if (unmapped) {
      // Once the window manager has framed the window and the program has
      // placed it against that frame; a request it passed over goes again.
      waitFor([&] { return w.frameGeometry() != w.geometry(); }, 10000);
      waitFor([] { return false; }, 100);
      for (int tries = 0; w.windowHandle()->isExposed(); ++tries) {
        if (tries == 4) qFatal("the window was not unmapped: is a window manager running?");
        w.showMinimized();
        waitFor([&] { return !w.windowHandle()->isExposed(); }, 5000);
      }
    }
    // The window's painting and the window manager's answers are over
    // before the run starts.
    waitFor([] { return false; }, 500);
    Figures figures = measure(*w.submission, [&] { click(w.submit->SubStart); });
    if (!unmapped) figures.frame = waitForFrame(watch, &w, figures.idleAt) - figures.startedAt;
    print(figures);
    if (unmapped) {
      // Back on the screen, the page shows what the run came to.
      w.showNormal();
      if (!waitFor([&] { return w.windowHandle()->isExposed(); }, 10000)) qFatal("the window did not come back");
      const QString log = w.submit->Memo3->toPlainText();
      if (w.submit->Successfull->text() != QString::number(w.submission->counters().successful) ||
          w.submit->Posting_to->text() != QString::number(sites) ||
          !log.endsWith(QLatin1String("All Submissions Finished")))
        qFatal("the page restored does not show the end of the run");
    }
    ::_exit(0);
  });
}

// ---- the figures over all rounds

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? Spread{} : Spread{v.front(), v[v.size() / 2], v.back()};
}

QByteArray loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_submission [--sites 1000] [--delay ms] [--window size] [--runs n] "
               "[--modes reference,shown,unmapped,engine]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  const QStringList args = [&] {
    QStringList list;
    for (int i = 1; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
  }();
  if (args.value(0) == QLatin1String("--serve")) return serve(argc, argv, args.value(1).toInt(), args.value(2));
  if (args.value(0) == QLatin1String("--run")) {
    const int sites = args.value(1).toInt();
    const quint16 port = quint16(args.value(2).toUInt());
    const QString mode = args.value(4);
    if (mode == QLatin1String("engine")) return runEngine(argc, argv, sites, port, args.value(3));
    return runWindow(argc, argv, sites, port, args.value(3), mode == QLatin1String("unmapped"));
  }

  QString sites = QStringLiteral("1000");
  QString delay = QStringLiteral("200");
  QString window = QStringLiteral("25");
  QStringList modes{QStringLiteral("reference"), QStringLiteral("shown"), QStringLiteral("unmapped")};
  int runs = 7;
  for (int i = 0; i < args.size(); ++i) {
    if (i + 1 == args.size()) return usage();
    if (args[i] == QLatin1String("--sites"))
      sites = args[++i];
    else if (args[i] == QLatin1String("--delay"))
      delay = args[++i];
    else if (args[i] == QLatin1String("--window"))
      window = args[++i];
    else if (args[i] == QLatin1String("--runs"))
      runs = std::max(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--modes"))
      modes = args[++i].split(u',');
    else
      return usage();
  }
  for (const QString &mode : modes)
    if (!QStringList{"reference", "shown", "unmapped", "engine"}.contains(mode)) return usage();

  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  QTemporaryDir spool;
  const QString record = spool.filePath(QStringLiteral("requests"));
  QProcess server;
  server.start(self, {QStringLiteral("--serve"), delay, record});
  if (!server.waitForReadyRead(10000)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  const QString port = QString::fromLatin1(server.readLine().trimmed());
  std::printf("server on 127.0.0.1:%s answering 302 after %s ms; window %s; load average %s\n", qPrintable(port),
              qPrintable(delay), qPrintable(window), loadAverage().constData());
  std::fflush(stdout);

  const auto runProgram = [&](const QString &count, const QString &mode) -> std::optional<Figures> {
    QFile::remove(record);
    QTemporaryDir scratch;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keepTemporaryFilesIn(child, scratch.path());
    child.start(self, {QStringLiteral("--run"), count, port, window, mode});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return std::nullopt;
    return Figures::parse(child.readAllStandardOutput());
  };
  const auto runReference = [&](const QString &requests) -> std::optional<Figures> {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(PYTHON), {QStringLiteral(REFERENCE_SCRIPT), port, requests, window,
                                            QString::number(kLaunchIntervalMs)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return std::nullopt;
    return Figures::parse(child.readAllStandardOutput());
  };

  int status = 0;
  for (const QString &count : sites.split(u',')) {
    const double limit = count.toInt() * kLaunchIntervalMs / 1000.0;
    const QString requests = spool.filePath(QStringLiteral("requests-") + count);
    // The reference sends what the program sent: a program run comes first.
    QStringList order = modes;
    const qsizetype program =
        std::find_if(order.begin(), order.end(), [](const QString &m) { return m != QLatin1String("reference"); }) -
        order.begin();
    if (program == order.size() && !QFile::exists(requests)) {
      if (!runProgram(count, QStringLiteral("engine"))) status = 1;
      QFile::rename(record, requests);
    } else if (program > 0) {
      order.move(program, 0);
    }
    std::map<QString, std::vector<Figures>> results;
    std::map<QString, std::vector<double>> ratios;
    for (int round = 0; round < runs; ++round) {
      std::map<QString, Figures> now;
      for (const QString &mode : order) {
        const std::optional<Figures> f = mode == QLatin1String("reference") ? runReference(requests)
                                                                             : runProgram(count, mode);
        if (!f) {
          std::fprintf(stderr, "%s: the run failed\n", qPrintable(mode));
          status = 1;
          continue;
        }
        if (mode != QLatin1String("reference") && !QFile::exists(requests)) QFile::rename(record, requests);
        std::printf("round %d  %-9s  wall %8.3f s (%+.2f%%)  launch gap mean %.3f ms, shortest %.3f ms  cpu %.3f s  "
                    "ok %ld failed %ld  rss before %ld kB, peak %ld kB, with the report %ld kB  frame %.3f s\n",
                    round + 1, qPrintable(mode), f->wall, (f->wall / limit - 1) * 100, f->meanGapMs,
                    f->shortestGapMs, f->cpu, f->ok, f->failed, f->rssBefore, f->runPeak, f->reportPeak, f->frame);
        std::fflush(stdout);
        results[mode].push_back(*f);
        now[mode] = *f;
      }
      if (now.count(QStringLiteral("reference")))
        for (const auto &[mode, f] : now) ratios[mode].push_back(f.cpu / now[QStringLiteral("reference")].cpu);
      std::rotate(order.begin(), order.begin() + 1, order.end());
    }
    std::printf("\n%s sites, %d rounds, load average %s; min / median / max\n\n", qPrintable(count), runs,
                loadAverage().constData());
    std::printf("| run | wall | over the limit | launch gap mean | shortest gap | cpu | cpu / reference "
                "| Start to the frame after the end |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const QString &mode : modes) {
      const std::vector<Figures> &runsOf = results[mode];
      if (runsOf.empty()) continue;
      const auto of = [&](double Figures::*field) {
        std::vector<double> v;
        for (const Figures &f : runsOf) v.push_back(f.*field);
        return spread(v);
      };
      const Spread wall = of(&Figures::wall), gap = of(&Figures::meanGapMs), shortest = of(&Figures::shortestGapMs),
                   cpu = of(&Figures::cpu), ratio = spread(ratios[mode]), frame = of(&Figures::frame);
      const QString frameText =
          frame.max > 0 ? QString::asprintf("%.3f / %.3f / %.3f s", frame.min, frame.median, frame.max) : "-";
      std::printf("| %s | %.3f / %.3f / %.3f s | %+.2f / %+.2f / %+.2f%% | %.3f / %.3f / %.3f ms | %.1f / %.1f / %.1f ms "
                  "| %.3f / %.3f / %.3f s | %.2f / %.2f / %.2f | %s |\n",
                  qPrintable(mode), wall.min, wall.median, wall.max, (wall.min / limit - 1) * 100,
                  (wall.median / limit - 1) * 100, (wall.max / limit - 1) * 100, gap.min, gap.median, gap.max,
                  shortest.min, shortest.median, shortest.max, cpu.min, cpu.median, cpu.max, ratio.min, ratio.median,
                  ratio.max, qPrintable(frameText));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  server.kill();
  server.waitForFinished();
  return status;
}
