/*
 * Tests the record database's storage layer: the buffered stream that writes and reads index
 * records, the temporary stream that replaces its target only on commit, the naming, locking and
 * sweeping of temporary files, file replacement, and the data file that holds appends in memory
 * before they reach disk. Before each test, init makes a fresh temporary folder and sets it as the
 * engine's temporary directory, and cleanup removes both. Many checks compare the folder's listing
 * with an exact list, so a temporary file left behind fails the test.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "recorddb/engine/bf_stream.h"
#include "recorddb/engine/data_file.h"
#include "recorddb/engine/file_stream.h"
#include "recorddb/engine/rdb_errors.h"
#include "recorddb/engine/temp_files.h"
#include "tests/recorddb/rdb_fixture.h"

using namespace rdb;
using namespace fixture;

namespace {

// Whether nobody holds the file's lock.
bool Unlocked(const QString &name) {
  // Opening read-only is enough for flock. A missing file gives a negative handle and counts as
  // locked.
  const int handle = ::open(name.toLocal8Bit().constData(), O_RDONLY);
  // flock locks belong to the open file description, so this try fails even against a lock held
  // elsewhere in this same process. That is how the test sees its own TTempLock objects as holding
  // their files.
  const bool free = handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0;
  // Closing the handle drops any lock just taken, so the check leaves the file as it found it.
  if (handle >= 0) ::close(handle);
  return free;
}

// Many records, keys of every length up to the longest: more than one
// 32768-byte buffer of index.
QList<Entry> ManyEntries() {
  QList<Entry> entries;
  // Key lengths cycle through 0 to 255. Entry 27, for instance, has 27 'b's as its key, position
  // 189, size 27 and flags 3.
  for (int i = 0; i < 1000; ++i) entries.append({QByteArray(i % 256, char('a' + i % 26)), i * 7, i, i % 4});
  return entries;
}

}  // namespace

class TestRdbStreams : public QObject {
  Q_OBJECT

  QTemporaryDir *dir_ = nullptr;
  QString Path(const QString &name) const { return dir_->filePath(name); }

 private slots:
  void init() {
    dir_ = new QTemporaryDir;
    // TempDirectory() gives a reference to the engine's setting, so every temporary file of the
    // test lands in this folder.
    TempDirectory() = Std(dir_->path());
  }
  void cleanup() {
    delete dir_;
    // Clearing the setting stops the next test from inheriting a folder that has just been
    // deleted.
    TempDirectory().clear();
  }

  void indexWrittenThroughTheBufferIsTheLayoutByteForByte() {
    const QList<Entry> entries = ManyEntries();
    // The old content shows whether the target changes before Commit.
    WriteAll(Path("index"), "old");
    {
      TTempBFStream out(Std(Path("index")));
      out.WriteInteger(entries.size());
      for (const auto &e : entries) {
        out.WriteString(e.key.toStdString());
        out.WriteInteger(std::int32_t(e.position));
        out.WriteInteger(std::int32_t(e.size));
        out.WriteInteger(std::int32_t(e.flags));
      }
      // The stream still holds its data elsewhere, so the target is unchanged until Commit.
      QCOMPARE(ReadAll(Path("index")), QByteArray("old"));
      out.Commit();
    }
    const QByteArray expected = IndexPart(entries);
    // This guards that the records span more than four 32768-byte buffers, so buffer refills are
    // really exercised.
    QVERIFY(expected.size() > 4 * 32768);
    QCOMPARE(ReadAll(Path("index")), expected);
    // After Commit only the target remains, so the temporary file has been moved or removed.
    QCOMPARE(FilesIn(dir_->path()), QStringList{"index"});

    // Read back through a buffer much smaller than the file.
    TBFStream in(Std(Path("index")), TFileMode::OpenRead, 1024);
    // With a 1024-byte buffer the read side also refills many times in the middle of records.
    std::int32_t count = 0;
    QVERIFY(in.ReadInteger(count));
    QCOMPARE(count, entries.size());
    for (const auto &e : entries) {
      std::string key;
      std::int32_t position = 0, size = 0, flags = 0;
      QVERIFY(in.ReadString(key));
      QVERIFY(in.ReadInteger(position) && in.ReadInteger(size) && in.ReadInteger(flags));
      QCOMPARE(QByteArray::fromStdString(key), e.key);
      QCOMPARE(position, e.position);
      QCOMPARE(size, e.size);
      QCOMPARE(flags, e.flags);
    }
    std::int32_t more = 0;
    // Past the last record a read must report failure, not a zero or a stale value.
    QVERIFY(!in.ReadInteger(more));
  }

  void readsStopAtDamage_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("keyRead");
    // A key may be up to 255 bytes before its zero. 256 bytes, a missing zero or no bytes at all
    // make ReadString fail.
    QTest::newRow("longest key") << QByteArray(255, 'k') + '\0' << true;
    QTest::newRow("key of 256 bytes") << QByteArray(256, 'k') + '\0' << false;
    QTest::newRow("key without its zero byte") << QByteArray("abc") << false;
    QTest::newRow("nothing") << QByteArray() << false;
  }
  void readsStopAtDamage() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, keyRead);
    // A long lead moves the key across the buffer's refill.
    const QByteArray lead(1000, '\0');
    WriteAll(Path("part"), lead + bytes);
    TBFStream in(Std(Path("part")), TFileMode::OpenRead, 1024);
    std::string key;
    for (int i = 0; i < lead.size(); ++i) QVERIFY(in.ReadString(key) && key.empty());
    QCOMPARE(in.ReadString(key), keyRead);
    // chopped(1) drops the terminating zero, which is not part of the key.
    if (keyRead) QCOMPARE(QByteArray::fromStdString(key), bytes.chopped(1));
  }

  void integerNeedsFourBytes() {
    WriteAll(Path("part"), QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7));
    TBFStream in(Std(Path("part")), TFileMode::OpenRead, -1);
    std::int32_t value = 0;
    QVERIFY(in.ReadInteger(value));
    // Integers are read least significant byte first: bytes 01 02 03 04 give 0x04030201.
    QCOMPARE(value, 0x04030201);
    // Only three bytes remain, so the second read fails instead of reading a partial value.
    QVERIFY(!in.ReadInteger(value));
  }

  void uncommittedTempStreamLeavesItsTargetAlone() {
    WriteAll(Path("target"), "kept");
    {
      TTempBFStream out(Std(Path("target")));
      // The temporary name lies in the test folder and begins with "RDT".
      QVERIFY(QString::fromStdString(out.TempName).startsWith(Path("RDT")));
      // The temporary file is readable and writable by its owner only.
      QCOMPARE(ModeOf(QString::fromStdString(out.TempName)), 0600);
      out.WriteString("lost");
    }
    // Without Commit, destruction leaves the target untouched and removes the temporary file.
    QCOMPARE(ReadAll(Path("target")), QByteArray("kept"));
    QCOMPARE(FilesIn(dir_->path()), QStringList{"target"});
  }

  void tempStreamWithoutATemporaryFile() {
    try {
      // Nothing can be created under /proc, so constructing the stream must throw instead of
      // returning an unusable stream.
      TTempBFStream out("/proc/target");
      QFAIL("a temporary file in /proc");
    } catch (const ERDBIndexError &e) {
      QCOMPARE(QString(e.what()), QString("Could not create a necessary temporary file"));
    }
  }

  void tempDirValid_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("after");
    // "%1" stands for the test folder. An empty setting is invalid, a trailing slash is accepted
    // and stripped, the root is kept, and a missing path or a plain file is invalid and left as it
    // was.
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("folder") << "%1" << true << "%1";
    QTest::newRow("trailing slash") << "%1/" << true << "%1";
    QTest::newRow("root") << "/" << true << "/";
    QTest::newRow("missing") << "%1/missing" << false << "%1/missing";
    QTest::newRow("a file") << "%1/file" << false << "%1/file";
  }
  void tempDirValid() {
    QFETCH(QString, setting);
    QFETCH(bool, valid);
    QFETCH(QString, after);
    WriteAll(Path("file"), "x");
    // QString::replace changes setting in place before it is converted.
    TempDirectory() = Std(setting.replace("%1", dir_->path()));
    QCOMPARE(TempDirValid(), valid);
    QCOMPARE(QString::fromStdString(TempDirectory()), after.replace("%1", dir_->path()));
  }

  void tempFilesAreNewAndPrivateAndLocked() {
    TTempLock a = MakeTempFileName(TempFolder(), "RDB", "0123ABCD");
    TTempLock b = MakeTempFileName(TempFolder(), "RDB", "0123ABCD");
    // Two calls with the same prefix and tag must still give distinct files.
    QVERIFY(a.Name() != b.Name());
    for (const TTempLock *lock : {&a, &b}) {
      const QString name = QString::fromStdString(lock->Name());
      QCOMPARE(QFileInfo(name).path(), dir_->path());
      // The name is prefix, tag, a dash, four upper-case hex digits and ".TMP".
      QVERIFY(QRegularExpression("^RDB0123ABCD-[0-9A-F]{4}\\.TMP$").match(QFileInfo(name).fileName()).hasMatch());
      QCOMPARE(ModeOf(name), 0600);
      QCOMPARE(QFileInfo(name).size(), 0);
      // While its TTempLock lives, the file stays locked.
      QVERIFY(!Unlocked(name));
    }
    a.Release();
    // Release drops the lock but keeps the file: Unlocked can only return true for a file that
    // exists.
    QVERIFY(Unlocked(QString::fromStdString(a.Name())));
    // IndexTempName keeps the folder and the part after the three-letter prefix, and puts "RIX" in
    // place of the prefix.
    QCOMPARE(IndexTempName(b.Name()), Std(Path("RIX" + QFileInfo(QString::fromStdString(b.Name())).fileName().mid(3))));
    // Without a usable setting: the system's temporary folder.
    QTemporaryDir system;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR is pointed at a second folder so the fallback can be told apart from the test folder.
    qputenv("TMPDIR", system.path().toLocal8Bit());
    TempDirectory() = Std(Path("missing"));
    const std::string folder = TempFolder();
    // TMPDIR is restored before the comparison, because a failing QCOMPARE returns at once and
    // would leave it changed.
    qputenv("TMPDIR", oldTmp);
    QCOMPARE(QString::fromStdString(folder), system.path());
  }

  // Files of the database whose owner died (unlocked, or an index file
  // without its data file) go; those in use and those of other databases stay.
  void sweepRemovesOnlyStaleFilesOfItsDatabase() {
    const std::string tag = "0123ABCD";
    const std::string temps = Std(dir_->path());
    QVERIFY(QDir(dir_->path()).mkdir("db"));
    const std::string db = Std(Path("db"));
    auto make = [](const std::string &folder, const char *prefix, const std::string &tag) {
      return MakeTempFileName(folder, prefix, tag);
    };
    // The lock is returned by value, so the caller keeps holding it after the index file is made.
    auto withIndex = [](TTempLock lock) {
      CreateTempFile(IndexTempName(lock.Name()));
      return lock;
    };
    TTempLock liveData = withIndex(make(temps, "RDB", tag));
    TTempLock liveWriting = make(temps, "RDT", tag);
    TTempLock livePacked = make(db, "RDD", tag);
    // Released locks leave files that nobody holds: these are the stale ones.
    withIndex(make(temps, "RDB", tag)).Release();
    make(temps, "RDT", tag).Release();
    make(db, "RDD", tag).Release();
    // A file with another tag belongs to another database and must survive the sweep.
    make(temps, "RDB", "FFFFFFFF").Release();
    // This is an index file whose data file does not exist.
    WriteAll(Path("RIX0123ABCD-0000.TMP"), "");
    // This name does not end in the temporary pattern, so the sweep must not touch it.
    WriteAll(Path("RDB0123ABCD.txt"), "");
    // Nine files: live data with its index, live writing, released data with its index, released
    // writing, the other tag, the lone index, and the text file.
    QCOMPARE(FilesIn(dir_->path()).size(), 9);

    SweepStaleTempFiles(temps, db, tag);
    const auto name = [](const TTempLock &lock) { return QFileInfo(QString::fromStdString(lock.Name())).fileName(); };
    QStringList kept{name(liveData), "RIX" + name(liveData).mid(3), name(liveWriting), "RDB0123ABCD.txt"};
    // The other tag's generated name is not known beforehand, so it is found by filtering the
    // listing.
    kept += FilesIn(dir_->path()).filter("FFFFFFFF");
    kept.sort();
    QCOMPARE(FilesIn(dir_->path()), kept);
    // In the database folder only the held "RDD" file stays; the released one goes.
    QCOMPARE(FilesIn(Path("db")), QStringList{name(livePacked)});
  }

  void replaceFile() {
    WriteAll(Path("source"), "new");
    QVERIFY(::chmod(Std(Path("source")).c_str(), 0600) == 0);
    // The first replace has no existing target, and the source must disappear.
    ReplaceFile(Std(Path("source")), Std(Path("fresh")));
    QCOMPARE(ReadAll(Path("fresh")), QByteArray("new"));
    QVERIFY(!QFile::exists(Path("source")));

    WriteAll(Path("source"), "newer");
    QVERIFY(::chmod(Std(Path("source")).c_str(), 0600) == 0);
    QVERIFY(::chmod(Std(Path("fresh")).c_str(), 0644) == 0);
    ReplaceFile(Std(Path("source")), Std(Path("fresh")));
    QCOMPARE(ReadAll(Path("fresh")), QByteArray("newer"));
    // The target keeps its own mode 0644, not the source's 0600.
    QCOMPARE(ModeOf(Path("fresh")), 0644);
    QCOMPARE(FilesIn(dir_->path()), QStringList{"fresh"});
  }

  void replaceFileAcrossFileSystems() {
    // /dev/shm serves as a second file system, so the replace cannot simply rename within one file
    // system.
    if (!QFileInfo("/dev/shm").isWritable()) QSKIP("no second file system at /dev/shm");
    QTemporaryDir other("/dev/shm/rdb-test-XXXXXX");
    QVERIFY(other.isValid());
    const QString source = other.filePath("source");
    // 700000 bytes make the copy far larger than any single small write.
    WriteAll(source, QByteArray(700000, 's'));
    WriteAll(Path("target"), "old");
    ReplaceFile(Std(source), Std(Path("target")));
    QCOMPARE(ReadAll(Path("target")), QByteArray(700000, 's'));
    QVERIFY(!QFile::exists(source));
    QCOMPARE(FilesIn(dir_->path()), QStringList{"target"});
  }

  // Appends gather in memory and reach the file in blocks: every read,
  // overwrite and cut must see the same bytes wherever they lie, a refused
  // append must change nothing, and the file must end up holding exactly the
  // data part, without the space set aside beyond it.
  void dataFileKeepsItsBytesWhereverTheyLie() {
    WriteAll(Path("data"), "0123456789");
    QByteArray model("0123456789");
    TDataFile data(Std(Path("data")));
    // A fixed seed makes each run perform the same sequence of steps.
    std::mt19937 random(29);
    const auto upTo = [&random](std::int64_t n) { return std::uniform_int_distribution<std::int64_t>(0, n)(random); };
    const auto someBytes = [&](std::int64_t n) {
      QByteArray bytes(int(n), Qt::Uninitialized);
      for (char &c : bytes) c = char(random());
      return bytes;
    };
    const auto span = [](const QByteArray &bytes) {
      return std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    };
    for (int step = 0; step < 1000; ++step) {
      const std::int64_t length = model.size();
      // Values 0 to 9 choose the step: refused writes, overwrite, cut, flush, large append, and
      // small appends for 5 to 9, so half the steps are small appends.
      switch (upTo(9)) {
        case 0: {
          // While WriteFault returns true, writes fail. Append and Overwrite must report it, and
          // the model stays as it was, which the length check below confirms.
          WriteFault() = [](const std::string &) { return true; };
          QVERIFY(!data.Append(span("refused")));
          QVERIFY(!data.Overwrite(0, span("x")));
          WriteFault() = nullptr;
          break;
        }
        case 1: {
          const std::int64_t at = upTo(length);
          // The length is at most length - at, so an overwrite never extends the data.
          const QByteArray bytes = someBytes(upTo(length - at));
          QVERIFY(data.Overwrite(at, span(bytes)));
          model.replace(int(at), bytes.size(), bytes);
          break;
        }
        case 2: {
          // Half the cuts fall within the last 2000 bytes, where recent appends may still sit in
          // memory; the rest fall anywhere. For example, length 5000 with upTo(2000) = 300 cuts to
          // 4700.
          const std::int64_t to = upTo(1) ? length - upTo(std::min<std::int64_t>(length, 2000)) : upTo(length);
          data.Cut(to);
          model.truncate(int(to));
          break;
        }
        case 3:
          data.Flush();
          break;
        case 4: {
          // Three of four large appends are 1000 to 101000 bytes; the fourth is 300000.
          const QByteArray bytes = someBytes(upTo(3) ? 1000 + upTo(100000) : 300000);
          QVERIFY(data.Append(span(bytes)));
          model += bytes;
          break;
        }
        default: {
          const QByteArray bytes = someBytes(upTo(300));
          QVERIFY(data.Append(span(bytes)));
          model += bytes;
        }
      }
      QCOMPARE(data.Length(), model.size());
      const std::int64_t at = upTo(model.size());
      QByteArray read(int(upTo(3000)), '\0');
      // A read near the end returns fewer bytes than asked for. mid gives the same shortened tail,
      // so only the bytes actually got are compared.
      const std::size_t got = data.ReadAt(at, read.data(), std::size_t(read.size()));
      QCOMPARE(read.left(int(got)), model.mid(int(at), read.size()));
    }
    data.Flush();
    // After the final Flush the file holds exactly the model, with nothing reserved beyond it.
    QCOMPARE(ReadAll(Path("data")), model);
  }

  void replaceFileOntoAFolderFailsAndKeepsBoth() {
    WriteAll(Path("source"), "new");
    QVERIFY(QDir(dir_->path()).mkpath("target/inside"));
    try {
      // A target that is a non-empty folder cannot be replaced, so the call throws EFileError
      // carrying a nonzero errno.
      ReplaceFile(Std(Path("source")), Std(Path("target")));
      QFAIL("replaced a folder");
    } catch (const EFileError &e) {
      QVERIFY(e.Errno != 0);
    }
    QCOMPARE(ReadAll(Path("source")), QByteArray("new"));
    QVERIFY(QFileInfo(Path("target/inside")).isDir());
  }
};

// The tests need no widgets, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TestRdbStreams)
#include "test_rdb_streams.moc"
