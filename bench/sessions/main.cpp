// bench_sessions: what saving a session and starting up cost as the number
// of saved sessions grows.
//
//   bench_sessions [--sessions 100,1000,10000] [--runs 15] [--dir <folder>]
//
// Runs the code behind "Add/Edit" and the start-up listing of saved sessions
// on a session folder of N sessions: the index and record files through the
// program's own INI, index and record code, and the two session lists the
// window fills, as plain list widgets on the offscreen platform.
//   start-up: read the index and fill both lists.
//   add:      a new name: check it, find whether it is listed, write its
//             record, rewrite the index with one more name, refresh the lists.
//   edit:     the same for a name already listed (the middle one).
// Each figure is the median of --runs runs; the folder is made under --dir
// (default: the system's temporary folder), since every write is flushed to
// its disk.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "inifile.h"
#include "sessionindex.h"
#include "sessionname.h"
#include "sessionrecord.h"
#include "text.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

QString sessionName(int n) { return QStringLiteral("Session %1").arg(n, 5, 10, QLatin1Char('0')); }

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
// longer than the measuring.
void makeSessions(const QString &appPath, int count) {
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

QStringList listed(const QListWidget &list) {
  QStringList out;
  out.reserve(list.count());
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

// The saved-session lists of "Step1 Site Info" and "Step2 Session".
struct Lists {
  QListWidget saved;
  QListWidget queueSource;
  void copy() {
    queueSource.clear();
    queueSource.addItems(listed(saved));
  }
};

QString indexPath(const QString &appPath) { return appPath + QStringLiteral("/data/session/session.mvd"); }

void startUp(const QString &appPath, Lists &lists) {
  lists.saved.clear();
  lists.saved.addItems(sessionindex::read(TIniFile(indexPath(appPath))));
  lists.copy();
}

void addOrEdit(const QString &appPath, Lists &lists, const SessionRecord &record) {
  if (checkSessionName(record.name) != SessionNameRefusal::None) qFatal("refused name %s", qPrintable(record.name));
  TIniFile index(indexPath(appPath));
  bool isListed = false;
  for (int i = 0; i < lists.saved.count() && !isListed; ++i)
    isListed = index.ReadString(QStringLiteral("List"), QString::number(i), QString()) == record.name;
  TIniFile recordFile(SessionRecord::filePath(appPath, record.name));
  record.write(recordFile);
  QStringList names = listed(lists.saved);
  if (!isListed) names << record.name;
  sessionindex::write(index, names);
  if (!isListed) lists.saved.addItem(record.name);
  lists.copy();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F>
double milliseconds(F &&work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return double(clock.nsecsElapsed()) / 1e6;
}

void bench(const QString &base, int count, int runs) {
  QTemporaryDir dir(base + QStringLiteral("/bench_sessions-XXXXXX"));
  if (!dir.isValid()) qFatal("cannot make a folder under %s", qPrintable(base));
  makeSessions(dir.path(), count);
  Lists lists;
  std::vector<double> start, add, edit;
  for (int r = 0; r < runs; ++r) start.push_back(milliseconds([&] { startUp(dir.path(), lists); }));
  for (int r = 0; r < runs; ++r)
    add.push_back(milliseconds([&] { addOrEdit(dir.path(), lists, sampleRecord(sessionName(count + r))); }));
  for (int r = 0; r < runs; ++r)
    edit.push_back(milliseconds([&] { addOrEdit(dir.path(), lists, sampleRecord(sessionName(count / 2))); }));
  if (lists.saved.count() != count + runs) qFatal("the list holds %d names", lists.saved.count());
  std::printf("| %d | %.1f ms | %.1f ms | %.1f ms |\n", count, median(start), median(add), median(edit));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QList<int> counts{100, 1000, 10000};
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
  std::printf("| sessions | start-up | add | edit |\n|---:|---:|---:|---:|\n");
  for (int count : counts) bench(base, count, std::max(1, runs));
  return 0;
}
