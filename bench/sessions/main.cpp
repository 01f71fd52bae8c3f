// bench_sessions: what the saved sessions cost a user of the program, at
// 100,000 sessions beside a folder of one, on an X display with a window
// manager ($DISPLAY; bench/sessions/run.sh starts Xvfb and openbox).
//
//   bench_sessions [--sessions 100000] [--runs 7] [--dir <folder>]
//
// With --dir the application folders it makes there stay.
// start-up: the real program (build/app/corvanti) started in the folder,
//           from just before it is spawned to the first frame the X server
//           draws into its window; CPU is that of all its threads by then.
//           Each round starts both folders, the order alternating.
// add:      in a child process per folder that runs the program from its own
//           main and shows "Step1 Site Info": from the click on
//           "Add/Edit" with a new name in the editor, the list of saved
//           sessions scrolled to its end, to the first frame drawn into the
//           main window once the list has begun to paint the new session's
//           row.
// edit:     the same with a listed name: from the click to the first frame
//           of the question "Modify Session Name", plus from the click on
//           its "Yes" to the first frame of the main window after it.
//           Each round asks both children for an add and an edit, the order
//           alternating.
// Every figure is min / median / max over --runs rounds.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/frames/framewatch.h"
#include "bench/frames/windowframes.h"
#include "bench/program/drivenprogram.h"
#include "platform/gui/listbox.h"
#include "platform/text.h"
#include "sites/sessionrecord.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/siteinfopage.h"

extern char **environ;

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

QString sessionName(int n) { return QStringLiteral("Session %1").arg(n, 6, 10, QLatin1Char('0')); }

SessionRecord sampleRecord(const QString &name) {
  SessionRecord r;
  r.name = name;
  r[SessionKey::url] = QStringLiteral("http://www.example.com/") + name;
  r[SessionKey::title] = QStringLiteral("Benches, chairs and stools");
  r[SessionKey::email] = QStringLiteral("owner@example.com");
  r[SessionKey::description] = QStringLiteral("Hand-made benches, chairs and stools from local oak, sent anywhere.");
  r[SessionKey::catagory] = QStringLiteral("Business");
  for (int k = 1; k <= 16; ++k) r[SessionRecord::keywordKey(k)] = QStringLiteral("keyword %1").arg(k);
  return r;
}

// The program's own application folder with `count` saved sessions, index
// and records written straight to disk.
void layOut(const QString &appPath, int count) {
  copyFolder(QStringLiteral(STAGED_APPDIR), appPath);
  QDir().mkpath(appPath + QStringLiteral("/data/session"));
  QByteArray index = "[Session]\r\nCount=" + QByteArray::number(count - 1) + "\r\n[List]\r\n";
  for (int n = 0; n < count; ++n) {
    const SessionRecord r = sampleRecord(sessionName(n));
    index += QByteArray::number(n) + '=' + text::toBytes(r.name) + "\r\n";
    QByteArray record = '[' + text::toBytes(r.name) + "]\r\n";
    for (int k = 0; k < SessionRecord::KeyCount; ++k)
      record += text::toBytes(SessionRecord::keyName(SessionKey(k))) + '=' + text::toBytes(r.values[k]) + "\r\n";
    writeFile(SessionRecord::filePath(appPath, r.name), record);
  }
  writeFile(appPath + QStringLiteral("/data/session/session.mvd"), index);
}

struct Spread {
  std::vector<double> values;
  QString text(double scale = 1000, const char *unit = "ms") const {
    if (values.empty()) return QStringLiteral("-");
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 / %2 / %3 %4")
        .arg(v.front() * scale, 0, 'f', 1)
        .arg(v[v.size() / 2] * scale, 0, 'f', 1)
        .arg(v.back() * scale, 0, 'f', 1)
        .arg(QLatin1String(unit));
  }
};

// CPU seconds of all the threads of a process so far.
double processCpu(pid_t pid) {
  double total = 0;
  for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
    if (file.open(QIODevice::ReadOnly)) total += file.readAll().split(' ').value(0).toDouble() / 1e9;
  }
  return total;
}

struct StartUp {
  double wall = -1, cpu = 0;
};

StartUp timeStartUp(FrameWatch &watch, const QString &appPath) {
  const QByteArray program = CORVANTI_PROGRAM;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(appPath).constData());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  char *argv[] = {const_cast<char *>(program.constData()), nullptr};
  StartUp s;
  const double t0 = FrameWatch::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ) != 0) qFatal("cannot start the program");
  const double frame = watch.waitForProcessFrame(pid, t0, 60);
  if (frame >= 0) {
    s.wall = frame - t0;
    s.cpu = processCpu(pid);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
  return s;
}

QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// --- the child: the program's windows, clicked --------------------------

void fillEditor(SiteInfoPage &page, const SessionRecord &record) {
  page.Session_Name->setText(record.name);
  page.urllist->setText(record[SessionKey::url]);
  page.title->setText(record[SessionKey::title]);
  page.email->setText(record[SessionKey::email]);
  page.Description->setText(record[SessionKey::description]);
  for (int k = 1; k <= 16; ++k) page.Key[k - 1]->setText(record[SessionRecord::keywordKey(k)]);
}

// Lets what the editor's texts left be drawn before the clock starts.
void settle(FrameWatch &watch, QWidget *window) {
  waitForFrame(watch, window, FrameWatch::now() - 1);
  QTest::qWait(40);
}

// When a list first begins to paint a row: the frame that shows the row is
// the first one drawn from then on.
class RowPaint : public QObject {
 public:
  RowPaint(ListBox &list, int row) : list_(list), row_(row) { list_.viewport()->installEventFilter(this); }
  ~RowPaint() override { list_.viewport()->removeEventFilter(this); }

  // Runs the event loop until the row is painted; when that began.
  double wait() {
    QElapsedTimer waited;
    waited.start();
    while (at_ < 0 && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (at_ < 0) qFatal("the new session's row was not painted");
    return at_;
  }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::Paint || at_ >= 0 || row_ >= list_.count()) return false;
    const QRect row = list_.visualRect(list_.model()->index(row_, 0)) & list_.viewport()->rect();
    if (!row.isEmpty() && static_cast<QPaintEvent *>(event)->region().intersects(row)) at_ = FrameWatch::now();
    return false;
  }

 private:
  ListBox &list_;
  int row_;
  double at_ = -1;
};

// The program from its own main in the folder. One round a line on
// standard input: an add and an edit, answered with their two times in
// seconds. Ends when standard input does.
int clickChild(int &argc, char **argv, const QString &appPath, int count) {
  static FrameWatch watch;
  if (!watch.ok()) qFatal("no X display with the Damage extension");
  QDir::setCurrent(appPath);
  return runDrivenProgram(argc, argv, [count](TOakhorn_FFA &main) {
    TOakhorn_FFA *w = &main;
    waitForFrame(watch, w, 0);
    // The site database is read once the window is drawn; the rounds come
    // after it.
    if (!waitFor([w] { return w->database->isEnabled(); }, 20000)) qFatal("the site database did not come");
    w->TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::SiteInfoPage);
    SiteInfoPage &page = *w->siteInfo;
    std::printf("ready\n");
    std::fflush(stdout);
    char command[16];
    int round = 0;
    for (; std::fgets(command, sizeof command, stdin); ++round) {
      // The other folder's window may have covered this one.
      w->raise();
      fillEditor(page, sampleRecord(sessionName(count + round)));
      // The row after the last is in view, as the list scrolls a row at a time.
      page.SesList->scrollToBottom();
      settle(watch, w);
      RowPaint newRow(*page.SesList, count + round);
      double t0 = FrameWatch::now();
      QTest::mouseClick(page.SiteAdd, Qt::LeftButton);
      const double add = waitForFrame(watch, w, newRow.wait()) - t0;

      fillEditor(page, sampleRecord(sessionName(count / 2)));
      settle(watch, w);
      double box = -1, yes = 0;
      QTimer answer;
      QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!question || box >= 0) return;
        box = watch.windowFrame(std::uint32_t(question->winId()), t0);
        if (box < 0) return;
        yes = FrameWatch::now();
        QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
      });
      answer.start(1);
      t0 = FrameWatch::now();
      QTest::mouseClick(page.SiteAdd, Qt::LeftButton);
      answer.stop();
      if (box < 0) qFatal("no question was asked");
      const double edit = box - t0 + waitForFrame(watch, w, yes) - yes;
      std::printf("%.6f %.6f\n", add, edit);
      std::fflush(stdout);
    }
    if (page.SesList->count() != count + round) qFatal("the list holds %d names", page.SesList->count());
    ::_exit(0);  // the measures are taken; the windows need not go one by one
  });
}

// A clicking child on one folder.
class Clicker {
 public:
  Clicker(const QString &appPath, int count) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--click"), appPath, QString::number(count)});
    if (readLine() != "ready") qFatal("the clicking child did not start");
  }
  ~Clicker() {
    process_.closeWriteChannel();
    process_.waitForFinished(-1);
  }
  // One round: the add's and the edit's seconds.
  std::pair<double, double> round() {
    process_.write("round\n");
    const QList<QByteArray> times = readLine().split(' ');
    if (times.size() != 2) qFatal("the clicking child failed");
    return {times[0].toDouble(), times[1].toDouble()};
  }

 private:
  QByteArray readLine() {
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(-1)) qFatal("the clicking child ended");
    return process_.readLine().trimmed();
  }
  QProcess process_;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "--click") == 0)
    return clickChild(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
  QApplication app(argc, argv);
  const QStringList args = app.arguments();

  int count = 100000;
  int runs = 7;
  QString base = QDir::tempPath();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--sessions"))
      count = args[i + 1].toInt();
    else if (args[i] == QLatin1String("--runs"))
      runs = std::max(1, args[i + 1].toInt());
    else if (args[i] == QLatin1String("--dir"))
      base = args[i + 1];
  }
  FrameWatch watch;
  if (!watch.ok()) {
    std::fprintf(stderr, "bench_sessions needs an X display with the Damage extension (bench/sessions/run.sh)\n");
    return 2;
  }
  QTemporaryDir dir(base + QStringLiteral("/bench_sessions-XXXXXX"));
  // Folders made under a folder given by hand stay, for a look with a profiler.
  dir.setAutoRemove(!args.contains(QLatin1String("--dir")));
  const QList<int> counts{1, count};
  for (int n : counts) layOut(dir.filePath(QString::number(n)), n);
  std::printf("load average before: %s\n", qPrintable(loadAverage()));

  std::vector<Spread> wall(2), cpu(2);
  Spread extraWall, extraCpu;
  timeStartUp(watch, dir.filePath(QString::number(count)));  // warms the disk cache, not counted
  for (int r = 0; r < runs; ++r) {
    StartUp s[2];
    for (int k = 0; k < 2; ++k) {
      const int i = (r % 2 == 0) ? k : 1 - k;
      s[i] = timeStartUp(watch, dir.filePath(QString::number(counts[i])));
      if (s[i].wall < 0) qFatal("the program drew no frame");
    }
    for (int i = 0; i < 2; ++i) {
      wall[i].values.push_back(s[i].wall);
      cpu[i].values.push_back(s[i].cpu);
    }
    extraWall.values.push_back(s[1].wall - s[0].wall);
    extraCpu.values.push_back(s[1].cpu - s[0].cpu);
  }
  std::printf("start-up to the first frame, min / median / max over %d rounds:\n", runs);
  for (int i = 0; i < 2; ++i)
    std::printf("  %6d sessions: wall %s, cpu %s\n", counts[i], qPrintable(wall[i].text()), qPrintable(cpu[i].text()));
  std::printf("  %d over 1: wall %s, cpu %s\n", count, qPrintable(extraWall.text()), qPrintable(extraCpu.text()));
  std::fflush(stdout);

  std::vector<Spread> add(2), edit(2);
  {
    Clicker clickers[2] = {{dir.filePath(QString::number(counts[0])), counts[0]},
                           {dir.filePath(QString::number(counts[1])), counts[1]}};
    for (int r = 0; r < runs; ++r) {
      for (int k = 0; k < 2; ++k) {
        const int i = (r % 2 == 0) ? k : 1 - k;
        const auto [a, e] = clickers[i].round();
        add[i].values.push_back(a);
        edit[i].values.push_back(e);
      }
    }
  }
  std::printf(
      "add (click to the frame showing the new session) and edit (click to question, Yes to frame),\n"
      "min / median / max over %d rounds:\n",
      runs);
  for (int i = 0; i < 2; ++i)
    std::printf("  %6d sessions: add %s; edit %s\n", counts[i], qPrintable(add[i].text()), qPrintable(edit[i].text()));
  std::fflush(stdout);
  std::printf("load average after: %s\n", qPrintable(loadAverage()));
  return 0;
}
