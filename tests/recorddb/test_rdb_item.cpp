/*
 * Tests TRDBItem, which passes wherever a TRDB is expected and adds named fields on top of it,
 * against a real database file in a per-test folder. Open gives the item numbered fields and an
 * OnKey handler that hands Post the key held in nextKey_, so each test sets that member before
 * Post to choose where the item goes. SetField writes straight into a field's stream and
 * CurrentItem reads the raw stored item back, so checks can set the fields and compare them with
 * the bytes the engine wrote. Watch attaches the event logger after setup, so each logged sequence
 * holds only the calls under test.
 */
#include <QTest>

#include "recorddb/engine/file_stream.h"
#include "recorddb/engine/include/rdb.h"
#include "tests/recorddb/event_log.h"
#include "tests/recorddb/expect_error.h"
#include "tests/recorddb/rdb_fixture.h"

using namespace rdb;
using namespace fixture;

namespace {

QByteArray Bytes(const TMemoryStream &stream) {
  return QByteArray(reinterpret_cast<const char *>(stream.Bytes().data()), int(stream.Bytes().size()));
}

void SetField(TRDBItem &db, int index, const QByteArray &bytes) {
  TMemoryStream &data = db.Field(index).Info.TheData;
  data.Clear();
  data.WriteBuffer(bytes.constData(), std::size_t(bytes.size()));
  // Rewinds to the first byte after writing, the same position ReadItem leaves its stream at.
  data.SetPosition(0);
}

QByteArray FieldBytes(TRDBItem &db, int index) { return Bytes(db.Field(index).Info.TheData); }

// Raw stored bytes of the current item, fetched through ReadItem rather than through the fields.
QByteArray CurrentItem(TRDB &db) {
  TMemoryStream stream;
  db.ReadItem(stream);
  return Bytes(stream);
}

QStringList Keys(TRDB &db) {
  std::vector<std::string> keys;
  db.ListKeys(keys);
  QStringList list;
  for (const auto &key : keys) list << QString::fromStdString(key);
  return list;
}

}  // namespace

class TestRdbItem : public QObject {
  Q_OBJECT

  std::unique_ptr<Folders> folders_;
  QStringList log_;
  // Key that the OnKey handler set in Open hands to the next Post.
  std::string nextKey_;

  std::string DbPath() const { return Std(folders_->Path("item.RDB")); }

  // An item of the given number of fields bound to the test's database,
  // storing under nextKey_.
  void Open(TRDBItem &db, int fields = 1) {
    for (int i = 0; i < fields; ++i) db.AddField("f" + std::to_string(i), 0);
    // Post takes its key from this handler; with none assigned it refuses to store, as
    // postWithoutOnKeyStoresNothing shows.
    db.OnKey = [this](TRDB &, TKey &key) { key = nextKey_; };
    db.SetFileName(DbPath());
  }

  void Store(TRDBItem &db, const std::string &key, const QByteArray &value) {
    db.Insert();
    SetField(db, 0, value);
    nextKey_ = key;
    db.Post();
  }

  void Watch(TRDB &db) {
    log_.clear();
    LogEvents(db, log_);
  }

  // Items a, b and c; b is being edited to be stored as z.
  void StartRenaming(TRDBItem &db) {
    Open(db);
    for (const char *key : {"a", "b", "c"}) Store(db, key, key);
    QVERIFY(db.FindKey("b"));
    // Loads b's stored bytes into the field before the edit starts.
    db.Refresh();
    // Logging starts only now, so the tests see just the edit's events.
    Watch(db);
    db.Edit();
    SetField(db, 0, "renamed");
    nextKey_ = "z";
  }

 private slots:
  void init() { folders_ = std::make_unique<Folders>(); }
  void cleanup() {
    // Reset in every cleanup so a fault left behind by a check that returned early cannot reach
    // the next test.
    WriteFault() = nullptr;
    folders_.reset();
  }

  void fieldsStoreAsLengthsAndBytes_data() {
    QTest::addColumn<QList<QByteArray>>("fields");
    QTest::addColumn<QByteArray>("item");
    // Each field is stored as a four-byte length followed by its bytes, so the empty middle field
    // is a zero length with nothing after it.
    QTest::newRow("three fields") << QList<QByteArray>{"ab", "", "c"}
                                  << QByteArray::fromHex("02000000 6162 00000000 01000000 63");
    // With no fields the stored item is empty, yet it is still stored under its key.
    QTest::newRow("no fields") << QList<QByteArray>{} << QByteArray();
  }
  void fieldsStoreAsLengthsAndBytes() {
    QFETCH(QList<QByteArray>, fields);
    QFETCH(QByteArray, item);
    TRDBItem db;
    Open(db, int(fields.size()));
    db.Insert();
    for (int i = 0; i < fields.size(); ++i) SetField(db, i, fields[i]);
    nextKey_ = "k";
    db.Post();
    QCOMPARE(CurrentItem(db), item);
    // Closing writes the file, which must hold the item followed by an index part with one entry
    // for k.
    db.SetFileName("");
    QCOMPARE(ReadAll(folders_->Path("item.RDB")), PlainFile(item, IndexPart({{"k", 0, item.size()}})));
  }

  void eventOrder_data() {
    QTest::addColumn<bool>("autoEdit");
    QTest::newRow("AutoEdit off") << false;
    QTest::newRow("AutoEdit on") << true;
  }
  void eventOrder() {
    QFETCH(bool, autoEdit);
    TRDBItem db;
    db.SetAutoEdit(autoEdit);
    Open(db);
    Watch(db);
    nextKey_ = "k";
    db.Insert();
    SetField(db, 0, "v1");
    db.Post();
    // A posted insert ends in neither mode, with AutoEdit or without it.
    QCOMPARE(log_, (QStringList{"BeforeInsert", "AfterInsert", "BeforePost", "Added", "Navigate k", "AfterPost"}));
    QVERIFY(!db.Inserting() && !db.Editing());

    log_.clear();
    db.Edit();
    SetField(db, 0, "v2");
    db.Post();
    QCOMPARE(log_,
             (QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "Navigate k", "Found", "Changed", "AfterPost"}));
    // After an edit is posted, AutoEdit keeps the item in edit mode; without it the edit ends.
    QCOMPARE(db.Editing(), autoEdit);

    log_.clear();
    db.Edit();
    SetField(db, 0, "thrown away");
    db.Cancel();
    QCOMPARE(log_, (QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
    // Cancel drops the typed bytes and restores the stored v2.
    QCOMPARE(FieldBytes(db, 0), QByteArray("v2"));
    QCOMPARE(db.Editing(), autoEdit);

    log_.clear();
    db.Insert();
    QVERIFY(db.Inserting());
    // A new insert starts with empty fields.
    QCOMPARE(FieldBytes(db, 0), QByteArray());
    db.Delete();
    QCOMPARE(log_, (QStringList{"BeforeInsert", "AfterInsert", "BeforeDelete", "Deleted", "AfterDelete"}));
    QVERIFY(!db.Inserting());
    QCOMPARE(db.Editing(), autoEdit);
    // The delete ends the insert and leaves no items, the posted k included.
    QCOMPARE(db.Count(), 0);
  }

  void insertUnderAnExistingKeyReplacesIt() {
    TRDBItem db;
    Open(db);
    Store(db, "a", "first");
    Store(db, "b", "second");
    // Keys match without regard to case, so A replaces a: the count stays 2 and the key keeps its
    // first spelling.
    Store(db, "A", "replaced");
    QCOMPARE(db.Count(), 2);
    QCOMPARE(db.Key(), std::string("a"));
    // The single field's length, 8, then its bytes, 12 bytes in all.
    QCOMPARE(CurrentItem(db), QByteArray("\x08\0\0\0replaced", 12));
  }

  void editUnderANewKeyRenames() {
    TRDBItem db;
    StartRenaming(db);
    db.Post();
    // A post under a new key removes the old item before adding the new one.
    QCOMPARE(log_,
             (QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "Deleted", "Added", "Navigate z", "AfterPost"}));
    QCOMPARE(Keys(db), (QStringList{"a", "c", "z"}));
    QCOMPARE(db.Key(), std::string("z"));
    // Reopening shows the rename reached the file.
    db.SetFileName("");
    db.SetFileName(DbPath());
    QVERIFY(db.FindKey("z"));
    db.Refresh();
    QCOMPARE(FieldBytes(db, 0), QByteArray("renamed"));
  }

  void aFailedRenameKeepsTheOldItem() {
    TRDBItem db;
    StartRenaming(db);
    // Writes fail for files whose name begins with RDB, yet the error names the database file
    // itself.
    WriteFault() = [](const std::string &name) {
      return QFileInfo(QString::fromStdString(name)).fileName().startsWith("RDB");
    };
    QVERIFY_THROWS_TEXT(ERDBFileError, db.Post(),
                        QString("Unable to extend the file %1").arg(QString::fromStdString(DbPath())));
    WriteFault() = nullptr;
    // The failure comes before Deleted or Added, so b is untouched and the item stays in edit
    // mode.
    QCOMPARE(log_, (QStringList{"BeforeEdit", "AfterEdit", "BeforePost"}));
    QVERIFY(db.Editing());
    QCOMPARE(Keys(db), (QStringList{"a", "b", "c"}));
    QCOMPARE(db.Key(), std::string("b"));
    QCOMPARE(CurrentItem(db), QByteArray("\x01\0\0\0b", 5));
  }

  // The item loads whole or not at all: a damaged one leaves every field as
  // it was and raises the stream's own error, outside the engine's family.
  void aDamagedItemLeavesEveryField_data() {
    QTest::addColumn<QByteArray>("item");
    // Two fields where the record has three.
    QTest::newRow("fewer fields than the record") << QByteArray::fromHex("02000000 7879 01000000 7a");
    // The second length claims far more than the two bytes that follow.
    QTest::newRow("length beyond the bytes") << QByteArray::fromHex("01000000 78 ffffffff 7a7a");
    // Only three bytes of the second length are present.
    QTest::newRow("cut in a length") << QByteArray::fromHex("01000000 78 010000");
    QTest::newRow("empty item") << QByteArray();
  }
  void aDamagedItemLeavesEveryField() {
    QFETCH(QByteArray, item);
    TRDBItem db;
    Open(db, 3);
    TMemoryStream stream(std::vector<std::uint8_t>(item.begin(), item.end()));
    // Stored through the TRDB call, so the damaged bytes reach the file without passing through
    // the fields.
    db.AddItem(stream, "damaged");
    const QByteArray before[] = {"old", "", "older"};
    // Known values, one of them empty, reveal whether a partial load overwrote any field.
    for (int i = 0; i < 3; ++i) SetField(db, i, before[i]);
    try {
      db.Refresh();
      QFAIL("no exception");
    } catch (const ERDBError &) {
      QFAIL("an engine error");
    } catch (const EReadError &e) {
      QCOMPARE(QString(e.what()), QString("Stream read error"));
    }
    for (int i = 0; i < 3; ++i) QCOMPARE(FieldBytes(db, i), before[i]);
  }

  void bytesAfterTheLastFieldAreIgnored() {
    TRDBItem db;
    Open(db, 2);
    // One field holding x, one empty field, then five bytes that no field claims.
    TMemoryStream stream(std::vector<std::uint8_t>{1, 0, 0, 0, 'x', 0, 0, 0, 0, 'e', 'x', 't', 'r', 'a'});
    db.AddItem(stream, "k");
    db.Refresh();
    QCOMPARE(FieldBytes(db, 0), QByteArray("x"));
    QCOMPARE(FieldBytes(db, 1), QByteArray());
  }

  void navigationLoadsTheFields() {
    TRDBItem db;
    Open(db);
    for (const char *key : {"a", "b", "c"}) Store(db, key, QByteArray("value ") + key);
    db.First();
    QCOMPARE(FieldBytes(db, 0), QByteArray("value a"));
    db.Next();
    QCOMPARE(FieldBytes(db, 0), QByteArray("value b"));
    db.Last();
    QCOMPARE(FieldBytes(db, 0), QByteArray("value c"));
    db.Prior();
    QCOMPARE(FieldBytes(db, 0), QByteArray("value b"));
    // GoToIndex moves without loading the fields, so b's bytes stay until Refresh.
    db.GoToIndex(0);
    QCOMPARE(FieldBytes(db, 0), QByteArray("value b"));
    db.Refresh();
    QCOMPARE(FieldBytes(db, 0), QByteArray("value a"));
    // Deleting loads the fields of the item that becomes current.
    db.Delete();
    QCOMPARE(FieldBytes(db, 0), QByteArray("value b"));
    db.Delete();
    db.Delete();
    QCOMPARE(db.Count(), 0);
    // Once the last item is gone the field is cleared.
    QCOMPARE(FieldBytes(db, 0), QByteArray());
  }

  void postWithoutOnKeyStoresNothing() {
    TRDBItem db;
    Open(db);
    db.OnKey = nullptr;
    db.Insert();
    SetField(db, 0, "v");
    // The failed post keeps the insert and the typed field, and stores nothing.
    QVERIFY_THROWS_TEXT(ERDBKeyError, db.Post(), "Cannot store data unless an OnKey handler is assigned");
    QVERIFY(db.Inserting());
    QCOMPARE(db.Count(), 0);
    QCOMPARE(FieldBytes(db, 0), QByteArray("v"));
  }

  // An edit has no item to replace on an empty database: the error says so
  // and the fields keep what was typed; a WarnNoData handler lets it be added.
  void postWhileEditingAnEmptyDatabase() {
    TRDBItem db;
    Open(db);
    db.Edit();
    SetField(db, 0, "typed");
    nextKey_ = "k";
    QVERIFY_THROWS_TEXT(ERDBNoData, db.Post(), QString("File %1 is empty").arg(QString::fromStdString(DbPath())));
    QVERIFY(db.Editing());
    QCOMPARE(db.Count(), 0);
    QCOMPARE(FieldBytes(db, 0), QByteArray("typed"));
    int warned = 0;
    db.WarnNoData = [&](TRDB &) { ++warned; };
    // With the handler the edit is posted as a new item under k after a single warning.
    db.Post();
    QCOMPARE(warned, 1);
    QCOMPARE(db.Count(), 1);
    QCOMPARE(db.Key(), std::string("k"));
    QVERIFY(!db.Editing());
  }

  void keysFromOnKeyAreCut() {
    TRDBItem db;
    Open(db);
    Store(db, std::string(300, 'k'), "v");
    QCOMPARE(db.Key(), std::string(255, 'k'));
    // 256 k are cut to the same 255 k, so this replaces the first item.
    Store(db, std::string(256, 'k'), "w");
    QCOMPARE(db.Count(), 1);
  }

  void formatsAndFields() {
    TRDBItem db;
    QCOMPARE(db.DateTimeFormatStr, std::string("c"));
    QCOMPARE(db.RealFormatStr, std::string());
    db.AddField("same", 3);
    // Duplicate field names are allowed; each call adds a field.
    db.AddField("same", 4);
    QCOMPARE(db.FieldCount(), 2);
    QCOMPARE(int(db.Field(1).Info.TypeCode), 4);
    // Index 2 is one past the two fields.
    QVERIFY_THROWS_TEXT(ERDBOutOfBounds, db.Field(2), "The list index is out of bounds");
    // Without a file nothing moves and nothing is stored.
    db.First();
    db.Delete();
    db.Insert();
    db.Post();
    QCOMPARE(db.Count(), 0);
  }
};

QTEST_GUILESS_MAIN(TestRdbItem)
#include "test_rdb_item.moc"
