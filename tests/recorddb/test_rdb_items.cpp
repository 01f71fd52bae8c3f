/*
 * Drives TRDB's item and hidden-entry calls directly, with byte streams instead of fields, over a
 * database file in a per-test folder. Most cases are Scenario lambdas run by edgeCases, each given
 * the test object for its log, paths and Reopen, and a TRDB opened on items.RDB with the event
 * logger attached. The failure tests take a Snapshot of everything a caller can observe, then make
 * a write, the file-size limit or compression's memory fail inside one call. They expect the
 * snapshot, the event log and the file after reopening to be unchanged.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "recorddb/engine/file_stream.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/rdb_internals.h"
#include "recorddb/engine/temp_files.h"
#include "tests/recorddb/allocation_limit.h"
#include "tests/recorddb/event_log.h"
#include "tests/recorddb/expect_error.h"
#include "tests/recorddb/rdb_fixture.h"

using namespace rdb;
using namespace fixture;

namespace {

// Copies the bytes into a new memory stream for AddItem or ChangeItem.
TMemoryStream Stream(const QByteArray &bytes) {
  return TMemoryStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void Put(TRDB &db, const std::string &key, const QByteArray &bytes) {
  TMemoryStream stream = Stream(bytes);
  db.AddItem(stream, key);
}

// Replaces the current item's bytes.
void Change(TRDB &db, const QByteArray &bytes) {
  TMemoryStream stream = Stream(bytes);
  db.ChangeItem(stream);
}

QByteArray Read(TRDB &db) {
  TMemoryStream stream;
  db.ReadItem(stream);
  return QByteArray(reinterpret_cast<const char *>(stream.Bytes().data()), int(stream.Bytes().size()));
}

QByteArray Hidden(TRDB &db) {
  const std::vector<std::uint8_t> bytes = db.ReadHiddenEntry();
  return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Keys in index order, read one by one through GetKey.
QStringList ItemKeys(TRDB &db) {
  QStringList keys;
  for (std::int32_t i = 0; i < db.Count(); ++i) keys << QString::fromStdString(db.GetKey(i));
  return keys;
}

// With the default empty prefix every hidden key is listed.
QStringList HiddenKeys(const TRDB &db, const std::string &prefix = "") {
  std::vector<std::string> list;
  db.ListHiddenKeys(list, prefix);
  QStringList keys;
  for (const auto &key : list) keys << QString::fromStdString(key);
  return keys;
}

// What a caller can see of a database.
struct Snapshot {
  std::int32_t count, itemIndex;
  std::string key;
  bool modified;
  qint64 dataLength;
  QStringList items, hidden;
  QByteArray current;
  // Compared member by member, so any visible change fails the test.
  bool operator==(const Snapshot &) const = default;
};

// Length of the open database's data part, written out or not yet.
qint64 DataLength(const TRDB &db) { return TRDBInternals::DataLength(db); }

}  // namespace

// Declared ahead so Scenario can take the test object.
class TestRdbItems;
using Scenario = std::function<void(TestRdbItems &, TRDB &)>;
// Registers the type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Scenario)

class TestRdbItems : public QObject {
  Q_OBJECT

  std::unique_ptr<Folders> folders_;

 public:
  // Public so scenario lambdas can read and clear it.
  QStringList log;

  QString Path(const QString &name) const { return folders_->Path(name); }
  std::string DbPath() const { return Std(Path("items.RDB")); }

  void Watch(TRDB &db) { LogEvents(db, log); }

  // Closing and opening again makes later reads come from what reached the file.
  void Reopen(TRDB &db) {
    db.SetFileName("");
    db.SetFileName(DbPath());
  }

  Snapshot Take(TRDB &db) {
    // The current item is read only when there is one, since ReadItem throws on an empty database.
    return {db.Count(),     db.ItemIndex(), db.Key(),       db.Modified(),
            DataLength(db), ItemKeys(db),   HiddenKeys(db), db.Count() > 0 ? Read(db) : QByteArray()};
  }

 private slots:
  void init() {
    folders_ = std::make_unique<Folders>();
    log.clear();
  }
  void cleanup() {
    // Reset so a fault left behind by a check that returned early cannot reach the next test.
    WriteFault() = nullptr;
    folders_.reset();
  }

  void edgeCases_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::newRow("duplicate keys, case variants too") << Scenario([](TestRdbItems &t, TRDB &db) {
      Put(db, "abc", "1");
      Put(db, "zzz", "2");
      // Taken before the rejected adds to show they write no bytes.
      const qint64 length = DataLength(db);
      t.log.clear();
      for (const char *key : {"abc", "ABC", "zzz"})
        QVERIFY_THROWS_TEXT(ERDBIndexError, Put(db, key, "x"), "Duplicate keys are not allowed");
      QCOMPARE(db.Count(), 2);
      // The rejected adds leave the position on the last item added.
      QCOMPARE(db.ItemIndex(), 1);
      QCOMPARE(db.Key(), std::string("zzz"));
      QCOMPARE(DataLength(db), length);
      QCOMPARE(t.log, QStringList());
    });
    QTest::newRow("event order") << Scenario([](TestRdbItems &t, TRDB &db) {
      Put(db, "k", "1");
      // AddItem reports the addition, then the move to the new item.
      QCOMPARE(t.log, (QStringList{"Added", "Navigate k"}));
      t.log.clear();
      Change(db, "22");
      QCOMPARE(t.log, QStringList{"Changed"});
    });
    QTest::newRow("shorter change in place, longer appended") << Scenario([](TestRdbItems &t, TRDB &db) {
      for (const char *key : {"a", "b", "c"}) Put(db, key, QByteArray(10, key[0]));
      QVERIFY(db.FindKey("b"));
      const qint64 length = DataLength(db);
      // Three items of 10 bytes each.
      QCOMPARE(length, 30);
      Change(db, "four");
      // Four bytes fit inside b's ten, so nothing is appended.
      QCOMPARE(DataLength(db), length);
      QCOMPARE(Read(db), QByteArray("four"));
      Change(db, QByteArray(20, 'L'));
      // Twenty bytes do not fit, so they go to the end: 30 + 20 = 50.
      QCOMPARE(DataLength(db), length + 20);
      QCOMPARE(db.ItemIndex(), 1);
      QCOMPARE(db.Key(), std::string("b"));
      QCOMPARE(Read(db), QByteArray(20, 'L'));
      t.Reopen(db);
      QVERIFY(db.FindKey("b"));
      QCOMPARE(Read(db), QByteArray(20, 'L'));
    });
    // Bytes a saved index refers to are never overwritten: closing without
    // writing the index again still finds them.
    QTest::newRow("change of a saved item is appended") << Scenario([](TestRdbItems &t, TRDB &db) {
      Put(db, "a", "0123456789");
      db.SaveIndex();
      const qint64 length = DataLength(db);
      // Three bytes would fit in place, yet they are appended because the saved index still points
      // at the old ones.
      Change(db, "new");
      QCOMPARE(DataLength(db), length + 3);
      QCOMPARE(Read(db), QByteArray("new"));
      // Closing without saving keeps the index SaveIndex wrote, which finds the old bytes.
      db.SetSaveOnClose(false);
      t.Reopen(db);
      QVERIFY(db.FindKey("a"));
      QCOMPARE(Read(db), QByteArray("0123456789"));
    });
    // With no cache to answer, reads find items whether their bytes still
    // wait in memory or have reached the file.
    QTest::newRow("items read back from the data part") << Scenario([](TestRdbItems &t, TRDB &db) {
      db.SetCacheSize(0);
      // Sizes 10000 to 10059, each filled with one letter, so the items differ in length and
      // content.
      const auto item = [](int i) { return QByteArray(10000 + i, char('a' + i % 26)); };
      const auto readsAll = [&db, &item] {
        for (int i = 0; i < 60; ++i) {
          QVERIFY(db.FindKey("k" + std::to_string(i)));
          QCOMPARE(Read(db), item(i));
        }
      };
      for (int i = 0; i < 60; ++i) {
        Put(db, "k" + std::to_string(i), item(i));
        // Read straight after each add, while its bytes may not yet have reached the file.
        QCOMPARE(Read(db), item(i));
      }
      readsAll();
      // After reopening every read must come from the file.
      t.Reopen(db);
      readsAll();
    });
    QTest::newRow("compression toggled between add and change") << Scenario([](TestRdbItems &t, TRDB &db) {
      const QByteArray runs = QByteArray(100, 'a') + QByteArray(100, 'b');
      db.SetCompression(true);
      Put(db, "first", runs);
      db.SetCompression(false);
      Put(db, "second", runs);
      // Whether an item is compressed follows the setting when it was written.
      QVERIFY(db.IsCompressed(0));
      QVERIFY(!db.IsCompressed(1));
      db.GoToIndex(0);
      Change(db, runs);
      db.SetCompression(true);
      db.GoToIndex(1);
      Change(db, runs);
      // Item 0 was rewritten with compression off and item 1 with it on, so their flags have
      // swapped.
      QVERIFY(!db.IsCompressed(0));
      QVERIFY(db.IsCompressed(1));
      t.Reopen(db);
      for (int i = 0; i < 2; ++i) {
        db.GoToIndex(i);
        QCOMPARE(Read(db), runs);
      }
      // The flags survive reopening.
      QVERIFY(!db.IsCompressed(0));
      QVERIFY(db.IsCompressed(1));
    });
    QTest::newRow("cache frequency 67") << Scenario([](TestRdbItems &, TRDB &db) {
      Put(db, "k", "cached");
      QCOMPARE(Read(db), QByteArray("cached"));
      QCOMPARE(Read(db), QByteArray("cached"));
      QCOMPARE(db.CacheFrequency(), 67);
      db.SetCacheFrequency(12);
      // 12 is not kept and reads back as 0.
      QCOMPARE(db.CacheFrequency(), 0);
    });
    QTest::newRow("GoToIndex on empty and at Count") << Scenario([](TestRdbItems &t, TRDB &db) {
      // On an empty database the error is NoData rather than OutOfBounds.
      QVERIFY_THROWS_TEXT(ERDBNoData, db.GoToIndex(0), QString("File %1 is empty").arg(t.Path("items.RDB")));
      Put(db, "a", "1");
      Put(db, "b", "2");
      // Index 2 equals Count, one past the last item.
      for (int index : {2, -1})
        QVERIFY_THROWS_TEXT(ERDBOutOfBounds, db.GoToIndex(index), "The list index is out of bounds");
      int warned = 0;
      // With the handler, out-of-range calls warn instead of throwing: GoToIndex, GetKey and
      // IsCompressed each warn once, 3 in all.
      db.WarnOutOfBounds = [&](TRDB &) { ++warned; };
      t.log.clear();
      db.GoToIndex(2);
      QCOMPARE(db.GetKey(7), std::string());
      QVERIFY(!db.IsCompressed(-3));
      QCOMPARE(warned, 3);
      // The position stays on b and no navigation is logged.
      QCOMPARE(db.ItemIndex(), 1);
      QCOMPARE(t.log, QStringList());
      db.GoToIndex(0);
      QCOMPARE(t.log, QStringList{"Navigate a"});
    });
    QTest::newRow("WarnReadOnly in place of the exception") << Scenario([](TestRdbItems &t, TRDB &db) {
      Put(db, "a", "1");
      db.SetReadOnly(true);
      t.log.clear();
      QVERIFY_THROWS_TEXT(ERDBReadOnly, Put(db, "b", "2"),
                          QString("%1 is marked as read-only").arg(t.Path("items.RDB")));
      int warned = 0;
      db.WarnReadOnly = [&](TRDB &) { ++warned; };
      // With the handler each of the three writes warns once and changes nothing.
      Put(db, "b", "2");
      Change(db, "changed");
      db.AddHiddenEntry("x", 1, "h");
      QCOMPARE(warned, 3);
      QCOMPARE(ItemKeys(db), QStringList{"a"});
      QCOMPARE(Read(db), QByteArray("1"));
      QCOMPARE(HiddenKeys(db), QStringList());
      QCOMPARE(t.log, QStringList());
    });
    QTest::newRow("FindKey with and without case") << Scenario([](TestRdbItems &t, TRDB &db) {
      Put(db, "ABC", "1");
      Put(db, "b", "2");
      t.log.clear();
      // Lookup ignores case by default and logs the move before the find.
      QVERIFY(db.FindKey("abc"));
      QCOMPARE(db.Key(), std::string("ABC"));
      QCOMPARE(t.log, (QStringList{"Navigate ABC", "Found"}));
      // A hidden entry named RDBCaseSensitive holding the single byte 1 makes the reopened
      // database case sensitive.
      db.AddHiddenEntry("\x01", 1, "RDBCaseSensitive");
      t.Reopen(db);
      QVERIFY(db.IsCaseSensitive());
      QVERIFY(db.FindKey("b"));
      t.log.clear();
      // A failed lookup moves nowhere and logs nothing.
      QVERIFY(!db.FindKey("abc"));
      QCOMPARE(db.Key(), std::string("b"));
      QCOMPARE(t.log, QStringList());
      Put(db, "abc", "3");
      // Now case sensitive, abc and ABC are two keys.
      QCOMPARE(ItemKeys(db), (QStringList{"abc", "ABC", "b"}));
    });
    QTest::newRow("hidden strings and booleans") << Scenario([](TestRdbItems &, TRDB &db) {
      db.WriteHiddenString("empty", "");
      // An empty string is stored with its terminating zero, one byte.
      QCOMPARE(db.HiddenEntrySize(), 1);
      QCOMPARE(Hidden(db), QByteArray(1, '\0'));
      QCOMPARE(db.HiddenEntryAsString("empty"), std::string());
      QVERIFY(!db.HiddenEntryAsBoolean("empty"));
      db.AddHiddenEntry("\x01", 1, "one");
      // The one-byte entry reads true, while the same byte followed by a zero reads false.
      db.AddHiddenEntry("\x01\x00", 2, "one and zero");
      db.AddHiddenEntry("ab", 2, "no zero");
      // Hidden keys match without case, so ONE finds one.
      QVERIFY(db.HiddenEntryAsBoolean("ONE"));
      QVERIFY(!db.HiddenEntryAsBoolean("one and zero"));
      // With no zero byte the whole entry becomes the string.
      QCOMPARE(db.HiddenEntryAsString("no zero"), std::string("ab"));
      // Writing to EMPTY overwrites the entry named empty, here with a longer value.
      db.WriteHiddenString("EMPTY", "now longer");
      QCOMPARE(db.HiddenEntryAsString("empty"), std::string("now longer"));
      QVERIFY_THROWS_TEXT(ERDBBadKey, db.HiddenEntryAsString("nope"), "The key 'nope' does not exist");
      QVERIFY_THROWS_TEXT(ERDBBadKey, db.HiddenEntryAsBoolean("nope"), "The key 'nope' does not exist");
    });
    QTest::newRow("prefix RF. against rf.") << Scenario([](TestRdbItems &, TRDB &db) {
      for (const char *key : {"RF.0001", "rf.0002", "RF.0000", "RG.1"}) db.AddHiddenEntry("x", 1, key);
      // Listing by prefix respects case, leaving out rf.0002, and the keys come sorted.
      QCOMPARE(HiddenKeys(db, "RF."), (QStringList{"RF.0000", "RF.0001"}));
      // Finding ignores case, and so does the duplicate check below.
      QVERIFY(db.FindHiddenEntry("rf.0001"));
      QVERIFY(db.HiddenEntryExists("RF.0002"));
      QCOMPARE(db.HiddenIndex(), 2);
      QVERIFY_THROWS_TEXT(ERDBIndexError, db.AddHiddenEntry("y", 1, "RF.0002"), "Duplicate keys are not allowed");
      QVERIFY_THROWS_TEXT(ERDBBadKey, db.DeleteHiddenEntry("RF.0003"), "The key 'RF.0003' does not exist");
      // Clearing by prefix respects case too: rf.0002 and RG.1 stay.
      db.ClearHiddenEntries("RF.");
      QCOMPARE(HiddenKeys(db), (QStringList{"rf.0002", "RG.1"}));
    });
    // An empty prefix removes everything at once, and the removal is saved.
    QTest::newRow("clear every hidden entry") << Scenario([](TestRdbItems &t, TRDB &db) {
      db.AddHiddenEntry("x", 1, "a");
      db.AddHiddenEntry("y", 1, "b");
      db.SaveIndex();
      db.ClearHiddenEntries("");
      // The clear marks the database modified, so the next SaveIndex writes the empty list.
      QVERIFY(db.Modified());
      db.SaveIndex();
      // With no save on close, only the explicit SaveIndex can account for the empty list after
      // reopening.
      db.SetSaveOnClose(false);
      t.Reopen(db);
      QCOMPARE(HiddenKeys(db), QStringList());
    });
    QTest::newRow("clear on a read-only database") << Scenario([](TestRdbItems &t, TRDB &db) {
      db.AddHiddenEntry("x", 1, "a");
      // Closing writes the entry; the file's bytes are kept for the comparison.
      db.SetFileName("");
      const QByteArray before = ReadAll(t.Path("items.RDB"));
      db.SetReadOnly(true);
      db.SetFileName(t.DbPath());
      // On a read-only database the clear empties the list in memory, but the file stays byte for
      // byte as it was.
      db.ClearHiddenEntries("");
      QCOMPARE(HiddenKeys(db), QStringList());
      db.SetFileName("");
      QCOMPARE(ReadAll(t.Path("items.RDB")), before);
    });
    QTest::newRow("keys cut at 255 bytes and at a zero byte") << Scenario([](TestRdbItems &t, TRDB &db) {
      Put(db, std::string(300, 'k'), "long");
      QCOMPARE(db.Key(), std::string(255, 'k'));
      // A zero byte ends the key, so only ab is used.
      Put(db, std::string("ab\0cd", 5), "zero");
      QCOMPARE(db.Key(), std::string("ab"));
      QVERIFY_THROWS_TEXT(ERDBIndexError, Put(db, "ab", "again"), "Duplicate keys are not allowed");
      // The lookup key is cut the same way, so 256 k find the stored 255.
      QVERIFY(db.FindKey(std::string(256, 'k')));
      db.AddHiddenEntry("h", 1, std::string(260, 'h'));
      t.Reopen(db);
      // Both cuts survive reopening, and the hidden key is cut at 255 as well.
      QCOMPARE(ItemKeys(db), (QStringList{"ab", QString(255, 'k')}));
      QCOMPARE(HiddenKeys(db), QStringList{QString(255, 'h')});
    });
    QTest::newRow("ReadItem replaces the stream's content") << Scenario([](TestRdbItems &, TRDB &db) {
      Put(db, "k", "abc");
      TMemoryStream stream = Stream("0123456789");
      stream.SetPosition(4);
      // ReadItem discards the stream's bytes and position, leaving only the item at position 0.
      db.ReadItem(stream);
      QCOMPARE(stream.Size(), 3);
      QCOMPARE(stream.Position(), 0);
      QCOMPARE(stream.Bytes(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    });
    QTest::newRow("nothing to change or read") << Scenario([](TestRdbItems &t, TRDB &db) {
      const QString empty = QString("File %1 is empty").arg(t.Path("items.RDB"));
      QVERIFY_THROWS_TEXT(ERDBNoData, Change(db, "x"), empty);
      TMemoryStream stream = Stream("keep");
      QVERIFY_THROWS_TEXT(ERDBNoData, db.ReadItem(stream), empty);
      // A failed read leaves the caller's stream as it was.
      QCOMPARE(stream.Size(), 4);
      QVERIFY_THROWS_TEXT(ERDBNoData, db.ChangeHiddenEntry("x", 1), empty);
      QVERIFY_THROWS_TEXT(ERDBNoData, db.HiddenEntrySize(), empty);
      QVERIFY_THROWS_TEXT(ERDBNoData, db.ReadHiddenEntry(), empty);
      int warned = 0;
      // With the handler, Change, HiddenEntrySize and GetKey(0) warn once each, 3 in all, and
      // yield zero or nothing.
      db.WarnNoData = [&](TRDB &) { ++warned; };
      Change(db, "x");
      QCOMPARE(db.HiddenEntrySize(), 0);
      QCOMPARE(db.GetKey(0), std::string());
      QCOMPARE(warned, 3);
      QCOMPARE(db.Count(), 0);
    });
    QTest::newRow("no file assigned") << Scenario([](TestRdbItems &, TRDB &db) {
      db.SetFileName("");
      const char *noFile = "Illegal operation - no file assigned";
      TMemoryStream stream;
      // Every write and read throws ERDBNoFile, while the two lookups below only report not found.
      QVERIFY_THROWS_TEXT(ERDBNoFile, db.AddItem(stream, "k"), noFile);
      QVERIFY_THROWS_TEXT(ERDBNoFile, db.ChangeItem(stream), noFile);
      QVERIFY_THROWS_TEXT(ERDBNoFile, db.ReadItem(stream), noFile);
      QVERIFY_THROWS_TEXT(ERDBNoFile, db.AddHiddenEntry("x", 1, "h"), noFile);
      QVERIFY_THROWS_TEXT(ERDBNoFile, db.ChangeHiddenEntry("x", 1), noFile);
      QVERIFY_THROWS_TEXT(ERDBNoFile, db.DeleteHiddenEntry("h"), noFile);
      QVERIFY_THROWS_TEXT(ERDBNoFile, db.ReadHiddenEntry(), noFile);
      QVERIFY(!db.FindKey("k"));
      QVERIFY(!db.FindHiddenEntry("h"));
    });
  }
  void edgeCases() {
    QFETCH(Scenario, scenario);
    TRDB db;
    Watch(db);
    // Opening logs no events, so each scenario's log starts empty.
    db.SetFileName(DbPath());
    scenario(*this, db);
  }

  void compressedItemIsStoredByteForByte() {
    TRDB db;
    db.SetFileName(DbPath());
    db.SetCompression(true);
    Put(db, "k", QByteArray(16, 'a'));
    db.SetFileName("");
    const QByteArray stored = QByteArray::fromHex("0700 4080 0000 0000 61");
    // Closing writes the file, whose compressed item must match these exact bytes.
    QCOMPARE(ReadAll(Path("items.RDB")), PlainFile(stored, IndexPart({{"k", 0, 9, 2}})));
  }

  void damagedCompressedItemIsRefusedOnRead() {
    // A chunk record announcing 9 bytes where 1 is stored.
    WriteAll(Path("items.RDB"), PlainFile(QByteArray("\x09\x00\x40", 3), IndexPart({{"k", 0, 3, 2}})));
    TRDB db;
    db.SetFileName(DbPath());
    // The damage surfaces only on reading: the item is still counted.
    QVERIFY_THROWS_TEXT(ERDBIndexError, Read(db),
                        QString("The file %1 is not a valid RDB file").arg(Path("items.RDB")));
    QCOMPARE(db.Count(), 1);
  }

  // A write that fails, or compression that runs out of memory, inside a
  // change leaves the database exactly as it was, also after reopening.
  void aFailedChangeLeavesNoTrace_data() {
    QTest::addColumn<Scenario>("change");
    QTest::addColumn<QString>("message");
    const QString cannotExtend = "Unable to extend the file %1";
    const QString noMemory = "Insufficient memory to compress or expand";
    QTest::newRow("add") << Scenario([](TestRdbItems &, TRDB &db) { Put(db, "new", "fresh bytes"); }) << cannotExtend;
    QTest::newRow("longer change") << Scenario([](TestRdbItems &, TRDB &db) { Change(db, QByteArray(100, 'L')); })
                                   << cannotExtend;
    // The new value would fit in place, but SaveIndex has saved the old bytes, so the change must
    // append and meets the fault.
    QTest::newRow("change of saved bytes")
        << Scenario([](TestRdbItems &, TRDB &db) { Change(db, "x"); }) << cannotExtend;
    QTest::newRow("add hidden") << Scenario([](TestRdbItems &, TRDB &db) { db.AddHiddenEntry("xyz", 3, "h2"); })
                                << cannotExtend;
    QTest::newRow("longer hidden change") << Scenario([](TestRdbItems &, TRDB &db) {
      QVERIFY(db.FindHiddenEntry("h"));
      // Fourteen bytes cannot fit where the six-byte value was.
      db.ChangeHiddenEntry("a longer value", 14);
    }) << cannotExtend;
    QTest::newRow("add, compression out of memory") << Scenario([](TestRdbItems &, TRDB &db) {
      db.SetCompression(true);
      // Lives only for the add, so the memory error comes from within it.
      AllocationLimit limit{16384};
      Put(db, "new", "fresh bytes");
    }) << noMemory;
    QTest::newRow("change, compression out of memory") << Scenario([](TestRdbItems &, TRDB &db) {
      db.SetCompression(true);
      AllocationLimit limit{16384};
      Change(db, "x");
    }) << noMemory;
  }
  // Without the test's write fault: a process that may not make files larger
  // meets its limit in an add as a full disk would, and the add leaves
  // nothing behind.
  void anAddBeyondTheFileSizeLimitLeavesNoTrace() {
    TRDB db;
    db.SetFileName(DbPath());
    Put(db, "a", "first item");
    const Snapshot before = Take(db);
    struct rlimit old;
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Puts back the old limit and handler even if a check below returns early.
    const struct Restore {
      rlimit limit;
      decltype(oldHandler) handler;
      ~Restore() {
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, handler);
      }
    } restore{old, oldHandler};
    struct rlimit small = old;
    // A soft limit of 200000 bytes is below the 300000-byte item, so the add must fail.
    small.rlim_cur = 200000;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QVERIFY_THROWS_TEXT(ERDBFileError, Put(db, "b", QByteArray(300000, 'b')),
                        QString("Unable to extend the file %1").arg(Path("items.RDB")));
    ::setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(Take(db) == before);
    Reopen(db);
    QCOMPARE(ItemKeys(db), QStringList{"a"});
    QCOMPARE(Read(db), QByteArray("first item"));
  }

  void aFailedChangeLeavesNoTrace() {
    QFETCH(Scenario, change);
    QFETCH(QString, message);
    TRDB db;
    db.SetFileName(DbPath());
    Put(db, "a", "first item");
    Put(db, "b", "second item");
    db.AddHiddenEntry("hidden", 6, "h");
    // Saving the index makes the stored bytes count as saved, so even a shorter change must
    // append.
    db.SaveIndex();
    const Snapshot before = Take(db);
    // Attached after the snapshot, so the log holds only what the failing call raises.
    Watch(db);
    WriteFault() = [](const std::string &name) {
      return QFileInfo(QString::fromStdString(name)).fileName().startsWith("RDB");
    };
    try {
      change(*this, db);
      QFAIL("no exception");
    } catch (const ERDBError &e) {
      // Messages with a placeholder name the database file.
      QCOMPARE(QString(e.what()), message.contains("%1") ? message.arg(Path("items.RDB")) : message);
    }
    WriteFault() = nullptr;
    // A failed call raises no events.
    QCOMPARE(log, QStringList());
    QVERIFY(Take(db) == before);
    // h and its bytes survive even the failed hidden change.
    QVERIFY(db.FindHiddenEntry("h"));
    QCOMPARE(Hidden(db), QByteArray("hidden"));
    // After reopening, the file agrees with the snapshot.
    Reopen(db);
    QCOMPARE(ItemKeys(db), before.items);
    QCOMPARE(HiddenKeys(db), before.hidden);
    QVERIFY(db.FindKey("b"));
    QCOMPARE(Read(db), QByteArray("second item"));
  }
};

QTEST_GUILESS_MAIN(TestRdbItems)
#include "test_rdb_items.moc"
