// bench_submission: runs the real main window offscreen against a local web
// server and measures one session over a database of N sites.
//
//   bench_submission [--sites 100,1000,5000] [--delay 200] [--window 25] [--hidden]
//
// The window is shown on the "Step3 Submit" page, as a user watching the run
// sees it, so painting counts; --hidden leaves it unshown to measure the
// submissions alone.
// The server runs in a child process (answering 302 after --delay ms), so
// the figures are the program's alone; each site count runs in a fresh child
// process of its own, so each peak memory figure belongs to one run.
// Printed per run: wall time from "Start" to idle against the pacing limit
// (sites x launch interval), CPU time (user + system, all threads) against
// the wall time, resident memory with the database loaded before "Start" and
// its peak during the run.

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

#include "fakeserver.h"
#include "httpcli.h"
#include "mainwindow.h"
#include "messages.h"
#include "packedlist.h"
#include "sitedefinition.h"
#include "text.h"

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
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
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

int run(int argc, char **argv, int sites, quint16 port, const QString &window, bool shown) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  PrintBoxes boxes;
  messages::setBoxHook(&boxes);

  QTemporaryDir dir;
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
  writeFile(dir.filePath("data/data.mvc"), packedlist::pack(text::toBytes(text::joinCrLf(lines))));
  writeFile(dir.filePath("data/session/bench.mvd"),
            "[bench]\r\nurl=http://bench.example/\r\ntitle=Bench & Co\r\nemail=bench@example.com\r\n"
            "description=A page about benches, chairs and stools\r\n");
  writeFile(dir.filePath("help/help.htm"), "<html><body>help</body></html>");
  QDir().mkpath(dir.filePath("reports"));
  QDir::setCurrent(dir.path());

  TOakhorn_FFA w;
  if (shown) w.show();
  w.TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::SubmitPage);
  w.Speed->setCurrentText(window);
  w.SubList->addItem(QStringLiteral("bench"));
  // The engine count, as start-up shows it once the batch list is read: the
  // bars' maximum.
  w.Bcount->setText(QString::number(sites));
  if (w.KeyList->count() != sites) qFatal("database holds %d sites, not %d", int(w.KeyList->count()), sites);

  const auto done = w.HttpCli1->OnRequestDone;
  w.HttpCli1->OnRequestDone = [&](THttpCli *sender, THttpRequest type, THttpError error) {
    done(sender, type, error);
    if (w.SubStart->isEnabled() && w.LiveClients.empty()) QCoreApplication::quit();
  };

  // Launch times, for the spacing of the launches.
  QElapsedTimer wall;
  qint64 firstLaunch = -1, lastLaunch = -1, previous = -1, shortestGap = -1;
  QObject::connect(w.ListBox4->model(), &QAbstractItemModel::rowsInserted, &w, [&] {
    const qint64 now = wall.nsecsElapsed();
    if (firstLaunch < 0) firstLaunch = now;
    if (previous >= 0 && (shortestGap < 0 || now - previous < shortestGap)) shortestGap = now - previous;
    previous = lastLaunch = now;
  });

  const long rssBefore = statusKb("VmRSS:");
  const double cpuBefore = cpuSeconds();
  QTimer::singleShot(0, &w, [&] {
    wall.start();
    w.SubStartClick();
  });
  app.exec();
  const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
  const double cpu = cpuSeconds() - cpuBefore;
  const double limit = sites * w.LaunchInterval / 1000.0;
  const double meanGapMs = sites > 1 ? double(lastLaunch - firstLaunch) / (sites - 1) / 1e6 : 0;
  std::printf("%6d sites  wall %8.3f s  limit %8.3f s  (%+.2f%%)  launch gap mean %.3f ms, shortest %.3f ms  "
              "cpu %7.3f s (%5.2f%% of wall)  rss before %7ld kB  peak %7ld kB  (+%ld kB)  ok %s failed %s\n",
              sites, wallSeconds, limit, (wallSeconds / limit - 1) * 100, meanGapMs, double(shortestGap) / 1e6, cpu,
              cpu / wallSeconds * 100, rssBefore, statusKb("VmHWM:"), statusKb("VmHWM:") - rssBefore,
              qPrintable(w.Successfull->text()), qPrintable(w.Failed->text()));
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: bench_submission [--sites 100,1000,5000] [--delay ms] [--window size] [--hidden]\n");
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
  if (args.value(0) == QLatin1String("--run"))
    return run(argc, argv, args.value(1).toInt(), quint16(args.value(2).toUInt()), args.value(3),
               args.value(4) != QLatin1String("hidden"));

  QString sites = QStringLiteral("100,1000,5000");
  QString delay = QStringLiteral("200");
  QString window = QStringLiteral("25");
  QString shown = QStringLiteral("shown");
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--hidden")) {
      shown = QStringLiteral("hidden");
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
  std::printf("server on 127.0.0.1:%s answering 302 after %s ms; window %s; main window %s\n", qPrintable(port),
              qPrintable(delay), qPrintable(window), qPrintable(shown));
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
