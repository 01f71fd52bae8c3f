// The saved sessions as the program keeps them on disk: a child process
// that saves and deletes sessions is killed before each of its writes in
// turn, and what it leaves must read back with every listed session whole.

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QTest>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "sites/sessionrecord.h"
#include "sites/sessionstore.h"
#include "tests/support/peakmemory.h"
#include "tests/support/tempappdir.h"

namespace {

SessionRecord record(const QString &name, const QString &version) {
  SessionRecord r;
  r.name = name;
  r[SessionKey::url] = "http://" + name + ".example/";
  r[SessionKey::title] = name + " " + version;
  for (int k = 1; k <= 16; ++k) r[SessionRecord::keywordKey(k)] = version + " keyword " + QString::number(k);
  return r;
}

// Nine sessions b0 to b8 before the child starts: its second new name takes
// Count from 9 to 10, a new digit.
void layOut(const TempAppDir &app) {
  SessionStore store(app.path());
  for (int i = 0; i < 9; ++i) store.save(record("b" + QString::number(i), "v1"));
}

// What the child does: new names, one that changes Count's width, a changed
// record and two deletes.
const std::vector<std::function<void(SessionStore &)>> &operations() {
  static const std::vector<std::function<void(SessionStore &)>> ops = {
      [](SessionStore &s) { s.save(record("one", "v1")); },
      [](SessionStore &s) { s.save(record("two", "v1")); },
      [](SessionStore &s) { s.save(record("b3", "v2")); },
      [](SessionStore &s) { s.removeAt(0); },
      [](SessionStore &s) { s.save(record("three", "v1")); },
      [](SessionStore &s) { s.removeAt(s.names().size() - 1); },
  };
  return ops;
}

void runOperations(const QString &appPath) {
  SessionStore store(appPath);
  for (const auto &op : operations()) op(store);
}

struct State {
  QStringList names;
  QMap<QString, QByteArray> records;  // of every listed name
};

State stateOf(const QString &appPath) {
  State state;
  state.names = SessionStore(appPath).names().toStringList();
  for (const QString &name : state.names) {
    QFile file(SessionRecord::filePath(appPath, name));
    state.records[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }
  return state;
}

// The states between the operations, from a run that is not killed.
std::vector<State> statesOfAWholeRun() {
  TempAppDir app;
  layOut(app);
  SessionStore store(app.path());
  std::vector<State> states{stateOf(app.path())};
  for (const auto &op : operations()) {
    op(store);
    states.push_back(stateOf(app.path()));
  }
  return states;
}

bool changesFiles(long nr) {
  switch (nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_ftruncate:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_unlinkat:
    case SYS_renameat:
    case SYS_renameat2:
#ifdef SYS_rename
    case SYS_rename:
    case SYS_unlink:
#endif
      return true;
    default:
      return false;
  }
}

enum class ChildEnd { Killed, Finished, Failed };

// Runs the operations in a child process and kills it as it enters its
// kill-th system call that changes a file (counted from 0).
ChildEnd runAndKill(const QString &appPath, int kill) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    try {
      runOperations(appPath);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return ChildEnd::Failed;
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int seen = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) return ChildEnd::Failed;
    if (::waitpid(pid, &status, 0) != pid) return ChildEnd::Failed;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
    if (WIFSIGNALED(status)) return ChildEnd::Failed;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) return ChildEnd::Failed;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || !changesFiles(long(info.entry.nr))) continue;
    if (seen++ < kill) continue;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return ChildEnd::Killed;
  }
}

bool canTrace() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

class TestSessionStore : public QObject {
  Q_OBJECT

 private slots:
  // Killed before any of its writes, the child leaves the names of the state
  // before or after an operation, each with its record as one of those two
  // states has it; and the next save lists what it saves, the index again
  // exactly what a rewrite of its names would make.
  void killBeforeEveryWrite() {
    if (!canTrace()) QSKIP("this system does not let a process trace its child");
    const std::vector<State> states = statesOfAWholeRun();
    int kill = 0;
    for (;; ++kill) {
      TempAppDir app;
      layOut(app);
      const ChildEnd end = runAndKill(app.path(), kill);
      QVERIFY(end != ChildEnd::Failed);
      const State left = stateOf(app.path());
      qsizetype at = -1;
      for (std::size_t k = 0; k < states.size() && at < 0; ++k)
        if (states[k].names == left.names) at = qsizetype(k);
      QVERIFY2(at >= 0, qPrintable(QStringLiteral("killed at write %1: %2").arg(kill).arg(left.names.join(u','))));
      for (const QString &name : left.names) {
        const QByteArray bytes = left.records.value(name);
        const bool whole = bytes == states[at].records.value(name) ||
                           (std::size_t(at + 1) < states.size() && bytes == states[at + 1].records.value(name));
        QVERIFY2(whole, qPrintable(QStringLiteral("killed at write %1: record %2").arg(kill).arg(name)));
      }

      SessionStore again(app.path());
      QCOMPARE(again.names().toStringList(), left.names);
      QVERIFY(again.save(record("after", "v1")));
      QByteArray index = "[Session]\r\nCount=" + QByteArray::number(left.names.size()) + "\r\n[List]\r\n";
      for (qsizetype i = 0; i <= left.names.size(); ++i)
        index += QByteArray::number(i) + '=' + (i < left.names.size() ? left.names[i].toLatin1() : "after") + "\r\n";
      QCOMPARE(app.readFile("data/session/session.mvd"), index);
      if (end == ChildEnd::Finished) {
        QCOMPARE(left.names, states.back().names);
        break;
      }
    }
    // Each operation writes a record or an index at least.
    QVERIFY(kill > int(operations().size()));
  }

  // An index near the size cap is read with memory in proportion to it: its
  // own bytes, which hold the names, and eight bytes a name, whether it is
  // laid out as the program writes it or only readable as an INI file.
  void bigIndexTakesMemoryInProportion_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("as written") << QByteArray("[Session]\r\nCount=%1\r\n[List]\r\n");
    QTest::newRow("by hand") << QByteArray("; kept\r\n[list]\r\n");
  }
  void bigIndexTakesMemoryInProportion() {
    if (!peakmemory::measurable) QSKIP("the sanitizer's own memory would be counted");
    QFETCH(QByteArray, head);
    TempAppDir app;
    qint64 bytes = 0;
    qsizetype names = 0;
    {
      QByteArray lines;
      for (; lines.size() < 24'000'000; ++names)
        lines += QByteArray::number(names) + "=Session " + QByteArray::number(names) + "\r\n";
      head.replace("%1", QByteArray::number(names - 1));
      app.writeFile("data/session/session.mvd", head + lines);
      bytes = head.size() + lines.size();
    }
    std::optional<SessionStore> store;
    const qint64 rise = peakmemory::riseDuring([&] { store.emplace(app.path()); });
    if (rise < 0) QSKIP("this system does not tell a process's peak memory anew");
    const double peak = double(rise);
    QCOMPARE(store->names().size(), names);
    QCOMPARE(store->names().at(names - 1), "Session " + QString::number(names - 1));
    QVERIFY2(peak < 3.0 * double(bytes),
             qPrintable(QString("%1 MB for a file of %2 MB").arg(peak / 1e6).arg(bytes / 1e6)));
  }

  // A delete takes the name out of the index first: when that write fails,
  // the record is still there and still listed.
  void deleteThatCannotWriteTheIndexKeepsTheRecord() {
    TempAppDir app;
    layOut(app);
    SessionStore store(app.path());
    const QString index = SessionStore::indexPath(app.path());
    QVERIFY(QFile::remove(index));
    QVERIFY(QDir().mkdir(index));  // a folder cannot be replaced by a file
    try {
      store.removeAt(0);
      QFAIL("the delete went through");
    } catch (const AppError &) {
    }
    QVERIFY(QFile::exists(SessionRecord::filePath(app.path(), "b0")));
    QCOMPARE(store.names().at(0), QString("b0"));
  }
};

QTEST_GUILESS_MAIN(TestSessionStore)

#include "test_sessionstore.moc"
