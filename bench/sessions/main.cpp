// bench_sessions: what saving a session ("Add/Edit") and starting up cost as
// the number of saved sessions grows.
//
//   bench_sessions [--sessions 100,1000,10000,100000] [--runs 15] [--dir <folder>]
//
// Shows the main window on "Step1 Site Info" in an application directory of
// N saved sessions and calls the pages' own handlers, each measured with the
// events it leaves (the lists' layout):
//   start-up: "Step1 Site Info" lists the saved sessions from the index, and
//             "Step2 Session" shows them too (listSavedSessions).
//   add:      "Add/Edit" (SiteAddClick) with a new name in the editor.
//   edit:     "Add/Edit" with the middle name of the list, the question
//             "Modify Session Name" answered Yes.
// Each figure is the median of --runs runs, as wall time and as the CPU time
// of the program's thread (its own work, without waiting for the disk). Every
// write is flushed to disk (written whole and renamed into place), so the
// folder's disk counts in the wall time; --dir picks where the folder is made.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <time.h>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/text.h"
#include "sites/packedlist.h"
#include "sites/sessionrecord.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/sessionpage.h"
#include "workbench/window/siteinfopage.h"

namespace {

// Answers Yes to every question; anything else would be a fault here.
class AnswerYes : public messages::BoxHook {
 public:
  messages::BoxReply show(const messages::ShownBox &box) override {
    if (box.kind != messages::BoxKind::Question)
      std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    return {true, {}};
  }
};

void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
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

// Index and records written straight to disk: setting up must not take
// longer than the measuring. The window's other files are there, so it
// opens without a box.
void layOut(const QString &appPath, int count) {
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
  writeFile(appPath + QStringLiteral("/data/data.mvc"), packedlist::pack(QByteArray()));
  writeFile(appPath + QStringLiteral("/help/help.htm"), "<html><body>help</body></html>");
  for (const char *picture : {"/qellogo.bmp", "/qelico.ico"})
    QFile::copy(QStringLiteral(STAGED_APPDIR) + QLatin1String(picture), appPath + QLatin1String(picture));
  QDir().mkpath(appPath + QStringLiteral("/reports"));
}

void fillEditor(SiteInfoPage &page, const SessionRecord &record) {
  page.Session_Name->setText(record.name);
  page.urllist->setText(record[SessionKey::url]);
  page.title->setText(record[SessionKey::title]);
  page.email->setText(record[SessionKey::email]);
  page.Description->setText(record[SessionKey::description]);
  for (int k = 1; k <= 16; ++k) page.Key[k - 1]->setText(record[SessionRecord::keywordKey(k)]);
}

struct Times {
  std::vector<double> wall, cpu;
};

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The work and what it leaves for the event loop (the lists' layout).
template <typename F>
void measure(Times &times, F &&work) {
  QElapsedTimer clock;
  const double cpu = threadCpuMs();
  clock.start();
  work();
  QCoreApplication::processEvents();
  times.wall.push_back(double(clock.nsecsElapsed()) / 1e6);
  times.cpu.push_back(threadCpuMs() - cpu);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void bench(const QString &base, int count, int runs) {
  QTemporaryDir dir(base + QStringLiteral("/bench_sessions-XXXXXX"));
  if (!dir.isValid()) qFatal("cannot make a folder under %s", qPrintable(base));
  layOut(dir.path(), count);
  QDir::setCurrent(dir.path());
  TOakhorn_FFA w;
  w.show();
  w.TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::SiteInfoPage);
  QCoreApplication::processEvents();
  SiteInfoPage &page = *w.siteInfo;
  Times start, add, edit;
  for (int r = 0; r < runs; ++r) measure(start, [&] { page.listSavedSessions(); });
  for (int r = 0; r < runs; ++r) {
    fillEditor(page, sampleRecord(sessionName(count + r)));
    measure(add, [&] {
      if (!page.SiteAddClick()) qFatal("add refused");
    });
  }
  for (int r = 0; r < runs; ++r) {
    fillEditor(page, sampleRecord(sessionName(count / 2)));
    measure(edit, [&] {
      if (!page.SiteAddClick()) qFatal("edit refused");
    });
  }
  if (page.savedSessions().size() != count + runs || w.sessions->SesList2->count() != count + runs)
    qFatal("the lists hold %d and %d names", int(page.savedSessions().size()), w.sessions->SesList2->count());
  QDir::setCurrent(base);
  std::printf("| %d | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms |\n", count, median(start.cpu),
              median(start.wall), median(add.cpu), median(add.wall), median(edit.cpu), median(edit.wall));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AnswerYes answers;
  messages::setBoxHook(&answers);
  QList<int> counts{100, 1000, 10000, 100000};
  int runs = 15;
  QString base = QDir::tempPath();
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--sessions")) {
      counts.clear();
      for (const QString &n : args[i + 1].split(u',')) counts << n.toInt();
    } else if (args[i] == QLatin1String("--runs")) {
      runs = args[i + 1].toInt();
    } else if (args[i] == QLatin1String("--dir")) {
      base = args[i + 1];
    }
  }
  std::printf(
      "| sessions | start-up cpu | start-up wall | add cpu | add wall | edit cpu | edit wall |\n"
      "|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int count : counts) bench(base, count, std::max(1, runs));
  return 0;
}
