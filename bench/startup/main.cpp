// bench_startup: the time from the program's start to its main window on
// screen, as the database of Classifieds/FFA sites grows.
//
//   bench_startup [--sites 0,10000,100000] [--runs 3]
//
// Each run starts a fresh process in a copy of the built application
// directory whose data/data.mvc holds N sites, and measures from just before
// the process is started to the first expose of the main window, with every
// window of the program created as the program creates them. The window
// shows on the platform QT_QPA_PLATFORM names, offscreen when it is unset.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <time.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/windows.h"
#include "platform/gui/messages.h"
#include "platform/text.h"
#include "sites/packedlist.h"
#include "sites/sitedefinition.h"

namespace {

qint64 monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Prints the time of the main window's first expose and ends the program.
class ExposeWatch : public QObject {
 public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
      std::printf("%lld\n", static_cast<long long>(monotonicNs()));
      std::fflush(stdout);
      QCoreApplication::exit(0);
    }
    return false;
  }
};

// A box would wait for a user who is not there: it is printed and the run
// fails.
class FailOnBox : public messages::BoxHook {
 public:
  messages::BoxReply show(const messages::ShownBox &box) override {
    std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    std::exit(1);
  }
};

int child(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  FailOnBox boxes;
  messages::setBoxHook(&boxes);
  auto windows = createWindows();
  // The platform may expose the window within show(): the watch comes first.
  windows.front()->winId();
  ExposeWatch watch;
  windows.front()->windowHandle()->installEventFilter(&watch);
  windows.front()->show();
  QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
  const int rc = QApplication::exec();
  while (!windows.empty()) windows.pop_back();
  return rc;
}

void copyTree(const QString &from, const QString &to) {
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + path.mid(from.size());
    if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
      qFatal("cannot copy %s", qPrintable(path));
  }
}

// Sites in no particular order and of mixed case, as a grown database holds
// them, each with the fields a submission needs.
QByteArray database(int sites) {
  std::vector<int> order(std::size_t(sites), 0);
  for (int i = 0; i < sites; ++i) order[std::size_t(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(sites));
  QStringList lines;
  lines.reserve(sites);
  for (int n : order) {
    const QString number = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    SiteDefinition site;
    site.name = (n % 2 ? QStringLiteral("site ") : QStringLiteral("Site ")) + number;
    site[SiteField::Site_Url] = QStringLiteral("http://www.links-") + number + QStringLiteral(".example.com/");
    site[SiteField::cgi_url] =
        QStringLiteral("http://www.links-") + number + QStringLiteral(".example.com/cgi-bin/add.cgi");
    site[SiteField::Title_Name] = QStringLiteral("title");
    site[SiteField::Url_Name] = QStringLiteral("url");
    site[SiteField::Email_Name] = QStringLiteral("email");
    site[SiteField::Desc_Name] = QStringLiteral("description");
    site.setPost(true);
    lines << site.format();
  }
  return packedlist::pack(text::toBytes(text::joinCrLf(lines)));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void bench(const QString &program, int sites, int runs) {
  QTemporaryDir dir;
  copyTree(QStringLiteral(STAGED_APPDIR), dir.path());
  QFile file(dir.filePath(QStringLiteral("data/data.mvc")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(database(sites)) < 0)
    qFatal("cannot write the database");
  file.close();
  std::vector<double> seconds;
  for (int r = 0; r < runs; ++r) {
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    process.start(program, {QStringLiteral("--child")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) qFatal("the program did not show its window");
    const qint64 exposed = process.readAllStandardOutput().trimmed().toLongLong();
    seconds.push_back(double(exposed - start) / 1e9);
  }
  std::printf("| %d | %.3f s | %.3f s | %.3f s |\n", sites, *std::min_element(seconds.begin(), seconds.end()),
              median(seconds), *std::max_element(seconds.begin(), seconds.end()));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && qstrcmp(argv[1], "--child") == 0) return child(argc, argv);
  QCoreApplication app(argc, argv);
  QList<int> counts{0, 10000, 100000};
  int runs = 3;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--sites")) {
      counts.clear();
      for (const QString &n : args[i + 1].split(u',')) counts << n.toInt();
    } else if (args[i] == QLatin1String("--runs")) {
      runs = args[i + 1].toInt();
    }
  }
  std::printf("| sites | shortest | median | longest |\n|---:|---:|---:|---:|\n");
  for (int sites : counts) bench(QCoreApplication::applicationFilePath(), sites, std::max(1, runs));
  return 0;
}
