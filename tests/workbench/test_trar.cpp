// The archive component's walk over a scripted library: which calls it
// makes, in which order, which events it fires and what it returns.

#include <QTest>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "workbench/update/rar/trar.h"

namespace {

struct FakeEntry {
  QString name;
  unsigned flags = 0;
  int code = 0;              // what processing the entry returns
  QList<QByteArray> blocks;  // handed to the process-data callback when unpacked
};

// Logs every call it gets; headers, results and data come from the script.
class FakeLibrary : public rar::RarLibrary {
 public:
  // The log is held by reference, so the bench and the fake append to one shared list and their
  // events interleave in call order.
  explicit FakeLibrary(QStringList &log) : log_(log) {}

  // A non-zero value makes RAROpenArchive hand back a null handle; the "open fails" row expects
  // RARCloseArchive to be called with that null handle anyway.
  unsigned openResult = 0;
  QByteArray comment;  // reported whole when not empty
  QList<FakeEntry> entries;
  int endCode = rar::EndArchive;
  // Cleared on first use, so the volume callback is invoked at most once per script, from inside
  // RARProcessFile.
  bool askForVolume = false;  // the first processed entry asks for the next volume

  // Records the archive name, open mode and comment buffer size the component passes. It resets
  // the header cursor, so each open starts from the first scripted entry, and returns the fake
  // itself as the handle on success.
  rar::Handle RAROpenArchive(rar::RAROpenArchiveData &data) override {
    log_ << QStringLiteral("open %1 mode %2 buffer %3").arg(data.ArcName).arg(data.OpenMode).arg(data.CmtBufSize);
    data.OpenResult = openResult;
    if (!comment.isEmpty()) {
      std::memcpy(data.CmtBuf, comment.constData(), size_t(comment.size()));
      data.CmtSize = unsigned(comment.size());
      data.CmtState = 1;
    }
    next_ = 0;
    return openResult ? nullptr : this;
  }
  void RARSetChangeVolProc(rar::Handle, rar::ChangeVolProc proc) override {
    log_ << QStringLiteral("set volume callback");
    changeVolume_ = proc;
  }
  void RARSetProcessDataProc(rar::Handle, rar::ProcessDataProc proc) override {
    log_ << QStringLiteral("set data callback");
    processData_ = proc;
  }
  // Returns endCode once the script is exhausted. Otherwise it advances the cursor and reports the
  // entry's unpacked size as the sum of its blocks, for example 3 + 4 = 7 for {"xyz", "1234"}.
  int RARReadHeader(rar::Handle, rar::RARHeaderData &header) override {
    if (next_ >= entries.size()) {
      log_ << QStringLiteral("header -> %1").arg(endCode);
      return endCode;
    }
    const FakeEntry &e = entries[next_++];
    log_ << QStringLiteral("header %1").arg(e.name);
    header.FileName = e.name;
    header.Flags = e.flags;
    header.UnpSize = 0;
    for (const QByteArray &b : e.blocks) header.UnpSize += b.size();
    return rar::Success;
  }
  void RARSetPassword(rar::Handle, const QString &password) override { log_ << "set password " + password; }
  // Acts on the entry whose header was read last. It must therefore follow a successful
  // RARReadHeader, and the expected logs show the component never calls it otherwise.
  int RARProcessFile(rar::Handle, int operation, const QString &dest) override {
    const FakeEntry &e = entries[next_ - 1];
    log_ << QStringLiteral("process %1 %2 '%3'").arg(e.name).arg(operation).arg(dest);
    // Blocks go to the data callback only for the extract operation and only when one was
    // registered. A callback answer of zero or less stops the entry at once with Cancelled, so the
    // volume request and the scripted code are skipped.
    if (operation == rar::Extract && processData_)
      for (QByteArray block : e.blocks)
        if (processData_(reinterpret_cast<unsigned char *>(block.data()), int(block.size())) <= 0)
          return rar::Cancelled;
    // The volume request comes after any data blocks and before the scripted code is returned, so
    // its events sit between "process" and the per-entry result event in the log.
    if (askForVolume && changeVolume_) {
      askForVolume = false;
      QByteArray name = "next.r00";
      // The handler's return value is logged as the library sees it, which proves the component
      // passes it back unchanged.
      log_ << QStringLiteral("volume answer %1").arg(changeVolume_(name.data(), 0));
    }
    return e.code;
  }
  // Logs whether a real handle came back, so rows can tell a close after a failed open from a
  // normal close.
  int RARCloseArchive(rar::Handle handle) override {
    log_ << (handle ? QStringLiteral("close") : QStringLiteral("close none"));
    return 0;
  }

 private:
  QStringList &log_;
  // Index of the next entry RARReadHeader hands out; RARProcessFile reads the entry at next_ - 1.
  qsizetype next_ = 0;
  rar::ChangeVolProc changeVolume_ = nullptr;
  rar::ProcessDataProc processData_ = nullptr;
};

// A component on the fake with every event logged into the same log.
struct Bench {
  // Member order matters. The log must exist before the fake that binds to it, and the fake before
  // the component that is given its address, because members are built in declaration order.
  QStringList log;
  FakeLibrary library{log};
  TRAR rar{nullptr, &library};

  Bench() {
    rar.ArchiveName = QStringLiteral("u.rar");
    rar.TargetDir = QStringLiteral("/target");
    // Every handler writes into the same log as the fake, so a row's expected list fixes the exact
    // interleaving of library calls and events.
    rar.OnError = [this](TRAR *sender, int code) {
      QCOMPARE(sender, &rar);
      log << QStringLiteral("OnError %1").arg(code);
    };
    rar.OnExtracting = [this](TRAR *, const rar::RARHeaderData &h) { log << "OnExtracting " + h.FileName; };
    rar.OnExtract = [this](TRAR *, const rar::RARHeaderData &h, bool ok) {
      log << QStringLiteral("OnExtract %1 %2").arg(h.FileName).arg(ok);
    };
    rar.OnTesting = [this](TRAR *, const rar::RARHeaderData &h) { log << "OnTesting " + h.FileName; };
    rar.OnTested = [this](TRAR *, const rar::RARHeaderData &h, bool ok) {
      log << QStringLiteral("OnTested %1 %2").arg(h.FileName).arg(ok);
    };
  }
};

// Builds an entry with no data blocks, so its reported size is 0 and extraction feeds nothing to
// the data callback.
FakeEntry entry(const QString &name, int code = 0, unsigned flags = 0) { return {name, flags, code, {}}; }

using Setup = std::function<void(Bench &)>;

}  // namespace

// Lets the std::function setup type serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Setup)

class TestTrar : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a setup applied to a fresh bench, whether Extract or Test runs, the expected
  // return value and the complete expected log.
  void walks_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("extract");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("log");

    // Shared by the first two rows, so the only difference between them is the operation.
    const Setup twoEntries = [](Bench &b) { b.library.entries = {entry("a.txt"), entry("b.txt")}; };
    // No OnProcessData or OnVolumeChange handler is set here, and the log accordingly has no "set
    // data callback" or "set volume callback" lines.
    QTest::newRow("every entry unpacked") << twoEntries << true << true
                                          << QStringList{"open u.rar mode 1 buffer 65535",
                                                         "header a.txt",
                                                         "OnExtracting a.txt",
                                                         "process a.txt 2 '/target'",
                                                         "OnExtract a.txt 1",
                                                         "header b.txt",
                                                         "OnExtracting b.txt",
                                                         "process b.txt 2 '/target'",
                                                         "OnExtract b.txt 1",
                                                         "header -> 10",
                                                         "close"};
    // Testing passes an empty destination instead of TargetDir and fires OnTesting and OnTested
    // instead of the extract events.
    QTest::newRow("test gives no folder") << twoEntries << false << true
                                          << QStringList{"open u.rar mode 1 buffer 65535",
                                                         "header a.txt",
                                                         "OnTesting a.txt",
                                                         "process a.txt 1 ''",
                                                         "OnTested a.txt 1",
                                                         "header b.txt",
                                                         "OnTesting b.txt",
                                                         "process b.txt 1 ''",
                                                         "OnTested b.txt 1",
                                                         "header -> 10",
                                                         "close"};
    // The empty name is rejected before the library is touched: neither open nor close appears,
    // only the error event.
    QTest::newRow("empty archive name") << Setup([](Bench &b) { b.rar.ArchiveName.clear(); }) << true << false
                                        << QStringList{"OnError 13"};
    // The error event is expected after the close, so the archive is released before handlers hear
    // of the failure.
    QTest::newRow("open fails") << Setup([](Bench &b) { b.library.openResult = rar::OpenFailed; }) << true << false
                                << QStringList{"open u.rar mode 1 buffer 65535", "close none", "OnError 15"};
    // Matching ignores case and treats backslash and slash alike. The order of FilesToExtract does
    // not matter, and an unnamed entry is still processed, with a different operation and without
    // any events.
    QTest::newRow("named entries only, case and slashes ignored") << Setup([](Bench &b) {
      b.library.entries = {entry("A.TXT"), entry("b.txt"), entry("Dir\\C.txt")};
      b.rar.FilesToExtract = {"dir/c.TXT", "a.txt"};
    }) << true << true
                                                                  << QStringList{"open u.rar mode 1 buffer 65535",
                                                                                 "header A.TXT",
                                                                                 "OnExtracting A.TXT",
                                                                                 "process A.TXT 2 '/target'",
                                                                                 "OnExtract A.TXT 1",
                                                                                 "header b.txt",
                                                                                 "process b.txt 0 '/target'",
                                                                                 "header Dir\\C.txt",
                                                                                 "OnExtracting Dir\\C.txt",
                                                                                 "process Dir\\C.txt 2 '/target'",
                                                                                 "OnExtract Dir\\C.txt 1",
                                                                                 "header -> 10",
                                                                                 "close"};
    // Test consults FilesToTest only. a.txt is named for extraction, yet here it is skipped like
    // any unnamed entry.
    QTest::newRow("test names its own list") << Setup([](Bench &b) {
      b.library.entries = {entry("a.txt"), entry("b.txt")};
      b.rar.FilesToExtract = {"a.txt"};
      b.rar.FilesToTest = {"b.txt"};
    }) << false << true
                                             << QStringList{"open u.rar mode 1 buffer 65535",
                                                            "header a.txt",
                                                            "process a.txt 0 ''",
                                                            "header b.txt",
                                                            "OnTesting b.txt",
                                                            "process b.txt 1 ''",
                                                            "OnTested b.txt 1",
                                                            "header -> 10",
                                                            "close"};
    // A skipped entry that returns an error code ends the walk straight away with OnError and
    // close. It fires no per-entry event, and b.txt is never read even though it is the named one.
    QTest::newRow("a failed skip ends the walk") << Setup([](Bench &b) {
      b.library.entries = {entry("a.txt", rar::BadData), entry("b.txt")};
      b.rar.FilesToExtract = {"b.txt"};
    }) << true << false
                                                 << QStringList{"open u.rar mode 1 buffer 65535", "header a.txt",
                                                                "process a.txt 0 '/target'", "OnError 12", "close"};
    // Stop set inside a handler lets the current entry finish, then ends the walk after the next
    // header is read and before that entry is processed. The result stays true, and walks() checks
    // that Stop is reset.
    QTest::newRow("Stop ends after the entry") << Setup([](Bench &b) {
      b.library.entries = {entry("a.txt"), entry("b.txt")};
      b.rar.OnExtracting = [&b](TRAR *sender, const rar::RARHeaderData &h) {
        b.log << "OnExtracting " + h.FileName;
        sender->Stop = true;
      };
    }) << true << true
                                               << QStringList{"open u.rar mode 1 buffer 65535",
                                                              "header a.txt",
                                                              "OnExtracting a.txt",
                                                              "process a.txt 2 '/target'",
                                                              "OnExtract a.txt 1",
                                                              "header b.txt",
                                                              "close"};
    // Damaged data and an entry that cannot be created are reported, first with the failed extract
    // event and then with OnError, and the walk moves on. One such entry is enough to make the
    // result false.
    QTest::newRow("damaged data and uncreatable entries go on") << Setup([](Bench &b) {
      b.library.entries = {entry("a", rar::BadData), entry("b", rar::CreateFailed), entry("c")};
    }) << true << false
                                                                << QStringList{"open u.rar mode 1 buffer 65535",
                                                                               "header a",
                                                                               "OnExtracting a",
                                                                               "process a 2 '/target'",
                                                                               "OnExtract a 0",
                                                                               "OnError 12",
                                                                               "header b",
                                                                               "OnExtracting b",
                                                                               "process b 2 '/target'",
                                                                               "OnExtract b 0",
                                                                               "OnError 16",
                                                                               "header c",
                                                                               "OnExtracting c",
                                                                               "process c 2 '/target'",
                                                                               "OnExtract c 1",
                                                                               "header -> 10",
                                                                               "close"};
    // Any other failing process code ends the walk after its OnExtract and OnError, so entry b is
    // never read.
    QTest::newRow("another process code ends") << Setup([](Bench &b) {
      b.library.entries = {entry("a", rar::WriteFailed), entry("b")};
    }) << true << false
                                               << QStringList{"open u.rar mode 1 buffer 65535",
                                                              "header a",
                                                              "OnExtracting a",
                                                              "process a 2 '/target'",
                                                              "OnExtract a 0",
                                                              "OnError 19",
                                                              "close"};
    // The walk ends with an error even after every entry passed, because the final header read
    // returns an error instead of the end code.
    QTest::newRow("broken header") << Setup([](Bench &b) {
      b.library.entries = {entry("a")};
      b.library.endCode = rar::BadData;
    }) << false << false
                                   << QStringList{"open u.rar mode 1 buffer 65535",
                                                  "header a",
                                                  "OnTesting a",
                                                  "process a 1 ''",
                                                  "OnTested a 1",
                                                  "header -> 12",
                                                  "OnError 12",
                                                  "close"};
    // The first header read already fails, so no entry events fire at all.
    QTest::newRow("unreadable header") << Setup([](Bench &b) {
      b.library.endCode = rar::ReadFailed;
    }) << true << false << QStringList{"open u.rar mode 1 buffer 65535", "header -> 18", "OnError 18", "close"};
    // For an entry flagged as encrypted, OnReqPassword is asked after OnExtracting. The answer
    // reaches the library through RARSetPassword before the entry is processed.
    QTest::newRow("encrypted, password given") << Setup([](Bench &b) {
      b.library.entries = {entry("s", 0, rar::EntryEncrypted)};
      b.rar.OnReqPassword = [&b](TRAR *, const rar::RARHeaderData &h, QString &password) {
        b.log << "OnReqPassword " + h.FileName;
        password = QStringLiteral("secret");
      };
    }) << true << true
                                               << QStringList{"open u.rar mode 1 buffer 65535",
                                                              "header s",
                                                              "OnExtracting s",
                                                              "OnReqPassword s",
                                                              "set password secret",
                                                              "process s 2 '/target'",
                                                              "OnExtract s 1",
                                                              "header -> 10",
                                                              "close"};
    // When the handler leaves the password empty, no RARSetPassword call is expected, yet the
    // entry is still processed and its failure is reported.
    QTest::newRow("encrypted, no password given")
        << Setup([](Bench &b) {
             b.library.entries = {entry("s", rar::MissingPassword, rar::EntryEncrypted)};
             b.rar.OnReqPassword = [&b](TRAR *, const rar::RARHeaderData &, QString &) { b.log << "OnReqPassword"; };
           })
        << true << false
        << QStringList{"open u.rar mode 1 buffer 65535", "header s",      "OnExtracting s", "OnReqPassword",
                       "process s 2 '/target'",          "OnExtract s 0", "OnError 22",     "close"};
    // With no OnReqPassword handler the encrypted entry is processed without a password request.
    QTest::newRow("encrypted, nobody asked")
        << Setup([](Bench &b) { b.library.entries = {entry("s", rar::MissingPassword, rar::EntryEncrypted)}; }) << false
        << false << QStringList{"open u.rar mode 1 buffer 65535",
                                "header s",
                                "OnTesting s",
                                "process s 1 ''",
                                "OnTested s 0",
                                "OnError 22",
                                "close"};
    // The position argument is the running total within the entry: "xyz" ends at 3 and "1234" at 3
    // + 4 = 7. It starts over for b, whose "12" ends at 2. EntryPosition() agrees with that
    // argument inside the handler, and the data callback is registered right after open, before
    // the first header.
    QTest::newRow("data blocks with their positions") << Setup([](Bench &b) {
      b.library.entries = {{"a", 0, 0, {"xyz", "1234"}}, {"b", 0, 0, {"12"}}};
      b.rar.OnProcessData = [&b](TRAR *sender, const char *addr, int size, qint64 position) {
        b.log << QStringLiteral("OnProcessData %1 %2 %3 %4")
                     .arg(QString::fromLatin1(addr, size))
                     .arg(size)
                     .arg(position)
                     .arg(sender->EntryPosition());
        return 1;
      };
    }) << true << true
                                                      << QStringList{"open u.rar mode 1 buffer 65535",
                                                                     "set data callback",
                                                                     "header a",
                                                                     "OnExtracting a",
                                                                     "process a 2 '/target'",
                                                                     "OnProcessData xyz 3 3 3",
                                                                     "OnProcessData 1234 4 7 7",
                                                                     "OnExtract a 1",
                                                                     "header b",
                                                                     "OnExtracting b",
                                                                     "process b 2 '/target'",
                                                                     "OnProcessData 12 2 2 2",
                                                                     "OnExtract b 1",
                                                                     "header -> 10",
                                                                     "close"};
    // Answering 0 makes the fake return Cancelled. The entry's extract event reports failure, an
    // error follows, and the walk ends before b is read.
    QTest::newRow("a data handler answering 0 cancels") << Setup([](Bench &b) {
      b.library.entries = {{"a", 0, 0, {"xyz", "1234"}}, entry("b")};
      b.rar.OnProcessData = [&b](TRAR *, const char *, int, qint64) {
        b.log << "OnProcessData";
        return 0;
      };
    }) << true << false
                                                        << QStringList{"open u.rar mode 1 buffer 65535",
                                                                       "set data callback",
                                                                       "header a",
                                                                       "OnExtracting a",
                                                                       "process a 2 '/target'",
                                                                       "OnProcessData",
                                                                       "OnExtract a 0",
                                                                       "OnError 21",
                                                                       "close"};
    // In a test run the data callback is not even registered (there is no "set data callback"
    // line), so OnProcessData never fires despite the block.
    QTest::newRow("a test fires no data events") << Setup([](Bench &b) {
      b.library.entries = {{"a", 0, 0, {"xyz"}}};
      b.rar.OnProcessData = [&b](TRAR *, const char *, int, qint64) {
        b.log << "OnProcessData";
        return 1;
      };
    }) << false << true << QStringList{"open u.rar mode 1 buffer 65535",
                                       "header a",
                                       "OnTesting a",
                                       "process a 1 ''",
                                       "OnTested a 1",
                                       "header -> 10",
                                       "close"};
    // The comment reaches OnComment right after open and before the volume callback is registered.
    // The volume request arrives mid-entry and the handler's 7 goes back to the library.
    QTest::newRow("comment and volume change reach their handlers") << Setup([](Bench &b) {
      b.library.comment = "Fresh sites";
      b.library.askForVolume = true;
      b.library.entries = {entry("a")};
      b.rar.OnComment = [&b](TRAR *, const TComment &c) {
        b.log << "OnComment " + QString::fromLatin1(c.Comment.data(), c.Len);
      };
      b.rar.OnVolumeChange = [&b](TRAR *, char *name, int mode) {
        b.log << QStringLiteral("OnVolumeChange %1 %2").arg(QLatin1String(name)).arg(mode);
        return 7;
      };
    }) << false << true
                                                                    << QStringList{"open u.rar mode 1 buffer 65535",
                                                                                   "OnComment Fresh sites",
                                                                                   "set volume callback",
                                                                                   "header a",
                                                                                   "OnTesting a",
                                                                                   "process a 1 ''",
                                                                                   "OnVolumeChange next.r00 0",
                                                                                   "volume answer 7",
                                                                                   "OnTested a 1",
                                                                                   "header -> 10",
                                                                                   "close"};
  }

  // Runs one row on a fresh bench and compares the return value and the whole log. It also
  // requires Stop to be false once the operation has returned, whatever the handlers set.
  void walks() {
    QFETCH(Setup, setup);
    QFETCH(bool, extract);
    QFETCH(bool, result);
    QFETCH(QStringList, log);
    Bench b;
    setup(b);
    QCOMPARE(extract ? b.rar.Extract() : b.rar.Test(), result);
    QCOMPARE(b.log, log);
    QVERIFY(!b.rar.Stop);
  }

  // Stop set between operations ends the next one at its first entry.
  void stopWhileIdle() {
    // With Stop already set, the first Test reads one header, processes nothing, fires no events
    // and still returns true. The second run proves the flag was cleared by the first.
    Bench b;
    b.library.entries = {entry("a")};
    b.rar.Stop = true;
    QVERIFY(b.rar.Test());
    QCOMPARE(b.log, (QStringList{"open u.rar mode 1 buffer 65535", "header a", "close"}));
    b.log.clear();
    QVERIFY(b.rar.Test());
    QVERIFY(b.log.contains("OnTested a 1"));
  }

  // A handler that starts a second operation is refused; the first one's
  // archive is closed on the way out and the component can run again.
  void oneOperationAtATime() {
    // A second component shares the same fake library, so any call it made would show up in the
    // bench's log.
    Bench b;
    TRAR other(nullptr, &b.library);
    other.ArchiveName = QStringLiteral("other.rar");
    b.library.entries = {entry("a")};
    b.rar.OnTesting = [&other](TRAR *, const rar::RARHeaderData &) { other.Test(); };
    // The refusal surfaces as std::logic_error thrown out of the outer Test, through the handler
    // that started the nested one.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, b.rar.Test());
    // Even when leaving by exception, the outer operation's archive is closed last, and the nested
    // operation never opened other.rar.
    QCOMPARE(b.log.last(), QStringLiteral("close"));
    QVERIFY(!b.log.join(' ').contains("other.rar"));
    b.rar.OnTesting = nullptr;
    QVERIFY(other.Test());
    // After the refused attempt the second component can run normally, and the static
    // ActiveArchive then points to it.
    QCOMPARE(TRAR::ActiveArchive, &other);
  }
};

// The tests build no windows, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TestTrar)
#include "test_trar.moc"
