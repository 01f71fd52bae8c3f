/*
 * Tests how the record database engine opens, checks, writes back and closes its database files,
 * driving a TRDB through SetFileName and reading its item and hidden index lists through
 * TRDBInternals. Each test gets fresh folders for database files and for the engine's temporary
 * files, and cleanup then checks that no temporary file stays behind. The tests build files with
 * the fixture helpers (PlainFile, IndexPart, SmallFile) or as hand-written hex, open them, and
 * expect SetFileName("") to close the database and write the same bytes back. Failure paths are
 * forced through file damage, permission bits, a file-size limit, the WriteFault hook and a killed
 * child process.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "recorddb/engine/file_stream.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/index_list.h"
#include "recorddb/engine/rdb_internals.h"
#include "recorddb/engine/temp_files.h"
#include "tests/recorddb/expect_error.h"
#include "tests/recorddb/rdb_fixture.h"

using namespace rdb;
using namespace fixture;

// Lets fixture::Entry sit inside a QList used as a QTest data column.
Q_DECLARE_METATYPE(fixture::Entry)

namespace {

// Sets both the access and the modification time of path to the given whole seconds, so a test can
// later tell whether the engine rewrote the file.
void SetModified(const QString &path, long seconds) {
  const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  QVERIFY(::utimes(path.toLocal8Bit().constData(), times) == 0);
}

// Returns the modification time in whole seconds, or -1 when stat fails; st_mtim is the Linux
// field name.
long ModifiedSeconds(const QString &path) {
  struct stat st;
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? long(st.st_mtim.tv_sec) : -1;
}

// The scramble of a protected part, written from the format: a keystream from
// the quick LCG of Numerical Recipes seeded with the XOR of the key's words.
QByteArray Unscramble(QByteArray part, const QByteArray &key) {
  // The seed is the XOR of the key's first five 32-bit words, read little-endian, so the key must
  // hold at least 20 bytes; the SHA-1 of a password does.
  std::uint32_t seed = 0;
  for (int w = 0; w < 5; ++w) {
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= std::uint32_t(std::uint8_t(key[w * 4 + b])) << (8 * b);
    seed ^= word;
  }
  std::uint32_t state = seed;
  // Each whole 4-byte word takes one generator step and is XORed with all four state bytes, low
  // byte first; each tail byte takes its own step and only the low byte. For a 10-byte part, words
  // is 2: i=0 and i=4 each step once and change four bytes, i=1..3 and 5..7 are skipped, and i=8
  // and i=9 step once each, four steps in all.
  const int words = part.size() / 4;
  for (int i = 0; i < part.size(); ++i) {
    if (i < words * 4 && i % 4 != 0) continue;
    state = state * 1664525u + 1013904223u;
    if (i < words * 4)
      for (int b = 0; b < 4; ++b) part[i + b] = char(std::uint8_t(part[i + b]) ^ std::uint8_t(state >> (8 * b)));
    else
      part[i] = char(std::uint8_t(part[i]) ^ std::uint8_t(state));
  }
  // Because the keystream is only XORed in, the same call would also scramble plain bytes.
  return part;
}

// Used both to derive the key from a password and to derive the stored check value from that key.
QByteArray Sha1(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); }

// Collects the keys in the list's own order, so comparing the result also checks how the engine
// sorted them.
std::vector<std::string> KeysOf(const TIndexList &list) {
  std::vector<std::string> keys;
  for (std::int32_t i = 0; i < list.KeyCount(); ++i) keys.emplace_back(list.KeyAt(i));
  return keys;
}

}  // namespace

// Each test runs on a fresh pair of temporary folders: one for database files, one the engine is
// pointed at for its working files.
class TestRdbFile : public QObject {
  Q_OBJECT

  QTemporaryDir *files_ = nullptr;
  // Owned here; created in init and deleted in cleanup, so each test starts with an empty folder.
  QTemporaryDir *temps_ = nullptr;

  QString Path(const QString &name) const { return files_->filePath(name); }
  // Lists the engine's temporary folder, which tests use to count working files while a database
  // is open.
  QStringList Temps() const { return FilesIn(temps_->path()); }

  // A file made protected by the engine itself: the small file, packed with
  // a password.
  QByteArray ProtectedSmallFile(const QString &path, const std::string &password) {
    // Writing the plain small file, opening it, setting a password and closing leaves the engine's
    // own protected form of the same records on disk.
    WriteAll(path, SmallFile());
    TRDB db;
    db.SetFileName(Std(path));
    db.SetPassword(password);
    db.SetFileName("");
    return ReadAll(path);
  }

 private slots:
  void init() {
    files_ = new QTemporaryDir;
    temps_ = new QTemporaryDir;
    // Points the engine's temporary files at this test's folder, so Temps() sees exactly what the
    // engine left.
    TempDirectory() = Std(temps_->path());
  }
  // On every path, failed ones included, no temporary file stays behind.
  void cleanup() {
    // The listing is taken first and compared last, so the folders are deleted and the engine's
    // setting cleared even when the comparison fails and returns early.
    const QStringList left = Temps();
    delete files_;
    delete temps_;
    TempDirectory().clear();
    QCOMPARE(left, QStringList());
  }

  void missingFileBecomesTheEmptyDatabase() {
    int assigned = 0;
    TRDB db;
    db.OnFileAssigned = [&](TRDB &) { ++assigned; };
    // The name without an extension is opened as "fresh.RDB", and a missing file is created rather
    // than refused.
    db.SetFileName(Std(Path("fresh")));
    QCOMPARE(QString::fromStdString(db.FileName()), Path("fresh.RDB"));
    QCOMPARE(ReadAll(Path("fresh.RDB")), QByteArray::fromHex("52444200 00000000 52495800 05000000 00000000 00"));
    QVERIFY(db.FileAssigned());
    QCOMPARE(db.Count(), 0);
    QCOMPARE(db.Key(), std::string());
    // OnFileAssigned fires once here on open and once more on close, as the count of 2 further
    // down shows.
    QCOMPARE(assigned, 1);

    const QStringList temps = Temps();
    // An open database keeps two working files: one named with an "RDB" prefix and ending ".TMP",
    // and a companion with the same rest of the name and an "RIX" prefix.
    QCOMPARE(temps.size(), 2);
    const QString data = temps.filter(QRegularExpression("^RDB")).value(0);
    QVERIFY(data.endsWith(".TMP"));
    QVERIFY(temps.contains("RIX" + data.mid(3)));
    // Both working files are readable and writable by the owner only.
    for (const auto &name : temps) QCOMPARE(ModeOf(temps_->filePath(name)), 0600);

    db.SetFileName("");
    QCOMPARE(assigned, 2);
    QVERIFY(db.FileName().empty());
    QVERIFY(!db.FileAssigned());
    // Written back: the index part now holds just its count.
    QCOMPARE(ReadAll(Path("fresh.RDB")), QByteArray::fromHex("52444200 00000000 52495800 04000000 00000000"));
    // Closing removes both working files.
    QCOMPARE(Temps(), QStringList());
  }

  // Each Entry gives key, position, size and, for hidden entries, flag bit 1; the rows check that
  // every entry comes back with its exact numbers and that closing writes the same bytes.
  void opensWithEveryKeyAndClosesToTheSameBytes_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("caseSensitive");
    QTest::newRow("items and hidden entries") << SmallData() << SmallEntries() << false;
    // The hidden RDBCaseSensitive entry holds the case rule: with the one-byte value in this row
    // the item list is case-sensitive, so "ABC", "Abc" and "abc" are three items.
    QTest::newRow("case rule")
        << QByteArray("\x01xy", 3)
        << QList<Entry>{{"RDBCaseSensitive", 0, 1, 1}, {"ABC", 2, 1}, {"Abc", 0, 0}, {"abc", 1, 1}} << true;
    // The same entry holding a two-byte value is expected to leave case ignored.
    QTest::newRow("case rule off") << QByteArray("\x01\x00", 2)
                                   << QList<Entry>{{"RDBCaseSensitive", 0, 2, 1}, {"b", 0, 1}, {"a", 1, 1}} << false;
    // 255 bytes is the longest key accepted (256 is refused below); the second key holds non-UTF-8
    // bytes and an empty item at the very end of the data part.
    QTest::newRow("longest key") << QByteArray("12345")
                                 << QList<Entry>{{QByteArray(255, 'k'), 0, 5}, {"\xE9t\xE9", 5, 0}} << false;
    // Items and hidden entries live in separate lists, so one key may appear in both without a
    // duplicate error.
    QTest::newRow("item and hidden entry share a key")
        << QByteArray("ab") << QList<Entry>{{"same", 0, 1, 1}, {"same", 1, 1}} << false;
  }
  void opensWithEveryKeyAndClosesToTheSameBytes() {
    QFETCH(QByteArray, data);
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, caseSensitive);
    const QByteArray bytes = PlainFile(data, IndexPart(entries));
    WriteAll(Path("db.RDB"), bytes);

    TRDB db;
    db.SetFileName(Std(Path("db.RDB")));
    // The case rule is read from the loaded hidden entry and applied to the item list.
    QCOMPARE(TRDBInternals::ItemList(db).CaseSensitive(), caseSensitive);
    int items = 0;
    for (const auto &e : entries) {
      // Bit 1 of the flags picks the hidden list; only entries without it count as items.
      const TIndexList &list = e.flags & 1 ? TRDBInternals::HiddenList(db) : TRDBInternals::ItemList(db);
      items += e.flags & 1 ? 0 : 1;
      std::int32_t index = -1;
      QVERIFY2(list.SearchKey(e.key.toStdString(), index), e.key.constData());
      QCOMPARE(QByteArray::fromStdString(std::string(list.KeyAt(index))), e.key);
      QCOMPARE(list.IndexAt(index).Position, e.position);
      QCOMPARE(list.IndexAt(index).Size, e.size);
      QCOMPARE(std::int64_t(list.IndexAt(index).Flags), e.flags);
    }
    QCOMPARE(db.Count(), items);
    // After opening, the cursor is on the first item in key order.
    QCOMPARE(db.ItemIndex(), 0);
    QCOMPARE(db.Key(), std::string(TRDBInternals::ItemList(db).KeyAt(0)));
    QVERIFY(db.AtFirst());
    // AtFirst and AtLast are both true only when there is a single item.
    QCOMPARE(db.AtLast(), items == 1);
    QCOMPARE(Temps().size(), 2);
    db.SetFileName("");
    // Closing rewrites the file, and every row expects it to come out byte for byte as it went in.
    QCOMPARE(ReadAll(Path("db.RDB")), bytes);
  }

  // Parts are copied between the database file and the temporary files
  // inside the system; across two file systems the system refuses that and
  // they go through the process instead, to the same bytes.
  void aDatabaseOnAnotherFileSystemClosesToTheSameBytes() {
    // /dev/shm is used as a second file system when it is writable; otherwise the test cannot show
    // the copy across file systems and is skipped.
    if (!QFileInfo("/dev/shm").isWritable()) QSKIP("no second file system at /dev/shm");
    QTemporaryDir other("/dev/shm/rdb-test-XXXXXX");
    QVERIFY(other.isValid());
    const QByteArray bytes = PlainFile(QByteArray(300000, 'd'), IndexPart({{"a", 0, 300000}}));
    WriteAll(other.filePath("db.RDB"), bytes);
    TRDB db;
    db.SetFileName(Std(other.filePath("db.RDB")));
    // Finding the key proves the index was loaded from the file on the other file system before
    // the close copies it back.
    QVERIFY(db.FindKey("a"));
    db.SetFileName("");
    QCOMPARE(ReadAll(other.filePath("db.RDB")), bytes);
  }

  // Whole files in hexadecimal, worked out by hand from the layout (the
  // protected one's check value and scrambled parts computed apart from the
  // engine): each opens with its records in key order and closes to the
  // same bytes.
  void handWrittenFilesOpenAndCloseUnchanged_data() {
    // Hex strings may hold spaces between groups for readability; the test strips them before
    // decoding.
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("hidden");
    // Case rule on; "c" is compressed (one stored chunk); "a" is empty.
    QTest::newRow("plain, case rule, compressed item")
        << QByteArray(
               "52444200 0c000000 01424262 78797a03 00804142"
               "52495800 6d000000 06000000"
               "52462e30 30303000 04000000 03000000 01000000"
               "52444243 61736553 656e7369 74697665 00"
               "00000000 01000000 01000000"
               "6300 07000000 05000000 02000000"
               "4200 03000000 01000000 00000000"
               "6200 01000000 02000000 00000000"
               "6100 04000000 00000000 00000000")
        << "" << QStringList{"a", "b", "B", "c"} << QStringList{"RDBCaseSensitive", "RF.0000"};
    // Password "pw": data part "hello", one item "k".
    QTest::newRow("protected") << QByteArray(
                                      "52444200 52505700 d821809f 681a40a6 e379b50d 0463efae 20bdd122"
                                      "05000000 4c08a566 5c"
                                      "52495800 12000000 256dc90a 58d6a9b2 f62567e5 dde490b2 9817")
                               << "pw" << QStringList{"k"} << QStringList{};
  }
  // The hand-made bytes go through the same open-and-close round trip as the generated files.
  void handWrittenFilesOpenAndCloseUnchanged() {
    QFETCH(QByteArray, hex);
    QFETCH(QString, password);
    QFETCH(QStringList, items);
    QFETCH(QStringList, hidden);
    // Spaces are removed first so fromHex sees only hex digits.
    const QByteArray bytes = QByteArray::fromHex(hex.replace(' ', ""));
    WriteAll(Path("hand.RDB"), bytes);
    TRDB db;
    // The handler always answers with the row's password; for the plain row it is never needed.
    db.OnDemandPassword = [&](TRDB &, TPassword &answer) { answer = Std(password); };
    db.SetFileName(Std(Path("hand.RDB")));
    QStringList itemKeys, hiddenKeys;
    for (const auto &key : KeysOf(TRDBInternals::ItemList(db))) itemKeys << QString::fromStdString(key);
    for (const auto &key : KeysOf(TRDBInternals::HiddenList(db))) hiddenKeys << QString::fromStdString(key);
    // The expected order in the first row puts "b" ahead of "B", so the case-sensitive key order
    // is not plain byte order.
    QCOMPARE(itemKeys, items);
    QCOMPARE(hiddenKeys, hidden);
    std::int32_t index = -1;
    for (const auto &key : items) QVERIFY(TRDBInternals::ItemList(db).SearchKey(Std(key), index));
    db.SetFileName("");
    // Comparing hex text gives a readable difference when a byte is off.
    QCOMPARE(ReadAll(Path("hand.RDB")).toHex(), bytes.toHex());
  }

  void lookUpsFollowTheCaseRule() {
    // The case rule is on, and two items differ only in case.
    WriteAll(Path("cased.RDB"), PlainFile(QByteArray("\x01", 1),
                                          IndexPart({{"RDBCaseSensitive", 0, 1, 1}, {"abc", 0, 0}, {"ABC", 0, 0}})));
    WriteAll(Path("small.RDB"), SmallFile());
    TRDB db;
    db.SetFileName(Std(Path("cased.RDB")));
    std::int32_t index = -1;
    // With the rule on, a key matching neither stored spelling exactly is not found.
    QVERIFY(!TRDBInternals::ItemList(db).SearchKey("Abc", index));
    QVERIFY(TRDBInternals::ItemList(db).SearchKey("ABC", index));
    // The stored "ABC" sorts after "abc", so it is found at index 1.
    QCOMPARE(index, 1);
    // A file without the entry is read with case ignored again.
    db.SetFileName(Std(Path("small.RDB")));
    QVERIFY(!TRDBInternals::ItemList(db).CaseSensitive());
    QVERIFY(TRDBInternals::ItemList(db).SearchKey("MANGO", index));
    // Hidden keys also ignore case here: the stored "RF.0001" is found as "rf.0001".
    QVERIFY(TRDBInternals::HiddenList(db).SearchKey("rf.0001", index));
  }

  void itemsStoredOutOfOrderAreSorted() {
    // Items are stored in the index out of key order, after the hidden entries.
    QList<Entry> ascending = {
        {"RF.0000", 16, 2, 1}, {"RF.0001", 9, 7, 1}, {"apple", 9, 0}, {"zeta", 0, 3}, {"Mango", 3, 6}};
    WriteAll(Path("mixed.RDB"), PlainFile(SmallData(), IndexPart(ascending)));
    TRDB db;
    db.SetFileName(Std(Path("mixed.RDB")));
    // In memory the items are sorted case-insensitively: "apple", "Mango", "zeta".
    QCOMPARE(KeysOf(TRDBInternals::ItemList(db)), (std::vector<std::string>{"apple", "Mango", "zeta"}));
    QCOMPARE(db.Key(), std::string("apple"));
    std::int32_t index = -1;
    for (const char *key : {"apple", "Mango", "zeta"}) QVERIFY(TRDBInternals::ItemList(db).SearchKey(key, index));
    db.SetFileName("");
    // The close writes the sorted index, which matches SmallFile byte for byte.
    QCOMPARE(ReadAll(Path("mixed.RDB")), SmallFile());
  }

  void protectedFileRoundTrip() {
    // The protected layout is checked field by field: an 8-byte signature with the password mark,
    // the SHA-1 of the key, the data length, the scrambled data, then the index marker with the
    // index length and the scrambled index.
    const QByteArray file = ProtectedSmallFile(Path("locked.RDB"), "s3cret");
    // The key is the SHA-1 of the password; the file stores only the SHA-1 of that key, at bytes 8
    // to 27.
    const QByteArray key = Sha1("s3cret");
    QCOMPARE(file.left(8), QByteArray("RDB\0RPW\0", 8));
    QCOMPARE(file.mid(8, 20), Sha1(key));
    const int dataLength = SmallData().size();
    // Le32 is a 4-byte little-endian length, which is stored unscrambled.
    QCOMPARE(file.mid(28, 4), Le32(dataLength));
    QCOMPARE(Unscramble(file.mid(32, dataLength), key), SmallData());
    const int marker = 32 + dataLength;
    const QByteArray index = IndexPart(SmallEntries());
    // The index marker and its length are plain; only the index bytes after them are scrambled.
    QCOMPARE(file.mid(marker, 8), QByteArray("RIX\0", 4) + Le32(index.size()));
    QCOMPARE(Unscramble(file.mid(marker + 8), key), index);

    int asked = 0;
    TRDB db;
    // The engine asks for the password once, with an empty answer slot, while opening.
    db.OnDemandPassword = [&](TRDB &, TPassword &password) {
      ++asked;
      QVERIFY(password.empty());
      password = "s3cret";
    };
    db.SetFileName(Std(Path("locked.RDB")));
    QCOMPARE(asked, 1);
    // The password is kept while the file is open, so the close can write it back protected.
    QCOMPARE(db.Password(), std::string("s3cret"));
    QCOMPARE(db.Count(), 3);
    std::int32_t at = -1;
    QVERIFY(TRDBInternals::ItemList(db).SearchKey("zeta", at));
    QVERIFY(TRDBInternals::HiddenList(db).SearchKey("RF.0000", at));
    db.SetFileName("");
    QVERIFY(db.Password().empty());
    // Closing reproduces the protected file exactly, so the scrambling is repeatable for the same
    // password and data.
    QCOMPARE(ReadAll(Path("locked.RDB")), file);
  }

  void wrongPasswordIsRefused_data() {
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QString>("answer");
    QTest::newRow("wrong password") << true << "s3cre";
    QTest::newRow("empty answer") << true << "";
    // Without any handler, the open fails with the same invalid-password error as a wrong answer.
    QTest::newRow("nobody asked") << false << "";
  }
  void wrongPasswordIsRefused() {
    QFETCH(bool, handler);
    QFETCH(QString, answer);
    const QByteArray file = ProtectedSmallFile(Path("locked.RDB"), "s3cret");
    TRDB db;
    if (handler) db.OnDemandPassword = [&](TRDB &, TPassword &password) { password = Std(answer); };
    QVERIFY_THROWS_TEXT(ERDBInvalidPW, db.SetFileName(Std(Path("locked.RDB"))),
                        "The password you have provided is invalid");
    // A refused open leaves no file name, no password and no assignment, and the file on disk is
    // unchanged.
    QVERIFY(db.FileName().empty());
    QVERIFY(db.Password().empty());
    QVERIFY(!db.FileAssigned());
    QCOMPARE(ReadAll(Path("locked.RDB")), file);
  }

  // A protected file that passes the password check but is damaged further on
  // must not leave its password behind: the next plain file would be written
  // back protected, and the next protected file would not be asked about.
  void aFailedOpenForgetsThePassword() {
    QByteArray locked = ProtectedSmallFile(Path("locked.RDB"), "s3cret");
    // Changing the first byte of the index marker keeps the password check passing but makes the
    // file fail later as not valid.
    locked[32 + SmallData().size()] = 'X';  // the index marker
    WriteAll(Path("locked.RDB"), locked);
    WriteAll(Path("plain.RDB"), SmallFile());
    TRDB db;
    db.OnDemandPassword = [&](TRDB &, TPassword &password) { password = "s3cret"; };
    QVERIFY_THROWS_TEXT(ERDBFileError, db.SetFileName(Std(Path("locked.RDB"))),
                        QString("The file %1 is not a valid RDB file").arg(Path("locked.RDB")));
    QVERIFY(db.Password().empty());
    // Opening and closing the plain file afterwards must leave it plain; a leftover password would
    // have written it back protected.
    db.SetFileName(Std(Path("plain.RDB")));
    db.SetFileName("");
    QCOMPARE(ReadAll(Path("plain.RDB")), SmallFile());
  }

  void damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Most rows expect this text with the file's path put in place of %1.
    const QString notValid = "The file %1 is not a valid RDB file";
    const QByteArray data = "0123456789";
    const QByteArray index = IndexPart({{"a", 0, 10}});
    // Takes its own copy of the bytes and overwrites with.size() bytes at the given offset.
    auto patched = [](QByteArray bytes, int at, const QByteArray &with) {
      return bytes.replace(at, with.size(), with);
    };
    auto withIndex = [&](const QByteArray &part) { return PlainFile(data, part); };
    const QByteArray good = PlainFile(data, index);
    // In a plain file the data length sits at offset 4 and the data at 8, so with 10 data bytes
    // the index marker is at 18 and the index length at 22.
    const int n1At = 4, markerAt = 8 + data.size(), n2At = markerAt + 4;

    QTest::newRow("empty file") << QByteArray() << notValid;
    QTest::newRow("bad signature") << patched(good, 2, "C") << notValid;
    QTest::newRow("signature without its zero") << patched(good, 3, "!") << notValid;
    QTest::newRow("cut after the signature") << good.left(6) << notValid;
    QTest::newRow("data part beyond the file") << patched(good, n1At, Le32(1000)) << notValid;
    QTest::newRow("negative data length") << patched(good, n1At, Le32(-1)) << notValid;
    QTest::newRow("bad index marker") << patched(good, markerAt, "RIY") << notValid;
    QTest::newRow("cut before the index marker") << good.left(markerAt + 2) << notValid;
    QTest::newRow("index part beyond the file") << patched(good, n2At, Le32(index.size() + 1)) << notValid;
    QTest::newRow("negative index length") << patched(good, n2At, Le32(-5)) << notValid;
    QTest::newRow("index part without a count") << withIndex(QByteArray(3, '\0')) << notValid;
    // The count claims far more records than follow; it must be refused as invalid, not trusted.
    QTest::newRow("huge entry count") << withIndex(Le32(0x7FFFFFFF) + Record({"a", 0, 1})) << notValid;
    QTest::newRow("negative entry count") << withIndex(Le32(-1) + Record({"a", 0, 1})) << notValid;
    // Three records are counted and one is present.
    QTest::newRow("fewer records than counted") << withIndex(Le32(3) + Record({"a", 0, 1})) << notValid;
    // The second record's key runs to the end of the index part without a zero byte.
    QTest::newRow("key without its zero byte")
        << withIndex(Le32(2) + Record({"a", 0, 1}) + QByteArray("bcdefghijklmn")) << notValid;
    QTest::newRow("record cut in its numbers")
        << withIndex(Le32(1) + QByteArray("a\0", 2) + Le32(0) + Le32(1)) << notValid;
    QTest::newRow("key of 256 bytes") << withIndex(IndexPart({{QByteArray(256, 'k'), 0, 1}})) << notValid;
    // Position 6 plus size 5 ends at 11, one byte past the 10-byte data part.
    QTest::newRow("data beyond the data part") << withIndex(IndexPart({{"a", 6, 5}})) << notValid;
    QTest::newRow("negative position") << withIndex(IndexPart({{"a", -1, 1}})) << notValid;
    QTest::newRow("negative size") << withIndex(IndexPart({{"a", 0, -1}})) << notValid;
    // Position 10 with size 1 also ends past the data part; the check covers hidden entries as
    // well.
    QTest::newRow("hidden data beyond the data part") << withIndex(IndexPart({{"h", 10, 1, 1}})) << notValid;
    // Two hidden entries with the same key are refused, with the text given for that case.
    QTest::newRow("duplicate hidden keys")
        << withIndex(IndexPart({{"H", 0, 1, 1}, {"H", 1, 1, 1}})) << "Not enough memory to extend the index to %1";
    // Hidden keys are compared without case when there is no case rule, so these two are
    // duplicates.
    QTest::newRow("hidden keys differing in case") << withIndex(IndexPart({{"RF.A", 0, 1, 1}, {"rf.a", 1, 1, 1}}))
                                                   << "Not enough memory to extend the index to %1";
    QTest::newRow("password block cut short") << QByteArray("RDB\0RPW\0\1\2\3", 11) << notValid;
    // A full password block with an all-zero check value; no handler is set, so the open fails as
    // an invalid password.
    QTest::newRow("password block nobody can answer")
        << QByteArray("RDB\0RPW\0", 8) + QByteArray(20, '\0') + good.mid(4)
        << "The password you have provided is invalid";
    // Written by another program: its data length reads as the password mark.
    QTest::newRow("plain data part of 5722194 bytes")
        << PlainFile(QByteArray(5722194, 'x'), IndexPart({})) << "The password you have provided is invalid";
  }
  // ERDBError is caught as the common error type, so rows raising file errors and password errors
  // share this body.
  void damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = Path("damaged.RDB");
    WriteAll(path, bytes);
    int assigned = 0;
    TRDB db;
    db.OnFileAssigned = [&](TRDB &) { ++assigned; };
    // The path is filled in only for texts that carry %1.
    QVERIFY_THROWS_TEXT(ERDBError, db.SetFileName(Std(path)), message.contains("%1") ? message.arg(path) : message);
    QVERIFY(db.FileName().empty());
    QVERIFY(!db.FileAssigned());
    // A refused file leaves both index lists empty, fires no OnFileAssigned, creates no working
    // files and leaves the file unchanged.
    QCOMPARE(db.Count(), 0);
    QCOMPARE(TRDBInternals::ItemList(db).KeyCount(), 0);
    QCOMPARE(TRDBInternals::HiddenList(db).KeyCount(), 0);
    QCOMPARE(assigned, 0);
    QCOMPARE(Temps(), QStringList());
    QCOMPARE(ReadAll(path), bytes);
  }

  void dataLengthThatReadsAsThePasswordMarkIsPadded() {
    WriteAll(Path("big.RDB"), SmallFile());
    TRDB db;
    db.SetFileName(Std(Path("big.RDB")));
    // The item is sized so the data part would reach exactly the 5722194 bytes that the last
    // damaged-file row refuses.
    TMemoryStream item(std::vector<std::uint8_t>(5722194 - SmallData().size(), 'z'));
    db.AddItem(item, "filler");
    db.SetFileName("");

    const QByteArray file = ReadAll(Path("big.RDB"));
    // The stored length is one more than the data, so it no longer reads as the password mark.
    QCOMPARE(file.mid(4, 4), Le32(5722195));
    QCOMPARE(file.mid(8, SmallData().size()), SmallData());
    // The extra byte is a zero written right after the data, and the index marker follows it.
    QCOMPARE(file.at(8 + 5722194), '\0');
    QCOMPARE(file.mid(8 + 5722195, 4), QByteArray("RIX", 4));
    db.SetFileName(Std(Path("big.RDB")));
    // The padded file opens again with the three original items plus "filler".
    QCOMPARE(db.Count(), 4);
    db.SetFileName("");
  }

  void readOnlyComesFromThePermissionBits() {
    WriteAll(Path("ro.RDB"), SmallFile());
    WriteAll(Path("rw.RDB"), SmallFile());
    // Only the permission bits make this file read-only; both files get the same old time so a
    // rewrite would show.
    QVERIFY(QFile::setPermissions(Path("ro.RDB"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    SetModified(Path("ro.RDB"), 1000000000);
    SetModified(Path("rw.RDB"), 1000000000);

    TRDB db;
    db.SetFileName(Std(Path("ro.RDB")));
    // Read-only is set from the file's permission bits while it is opened.
    QVERIFY(db.ReadOnly());
    QCOMPARE(db.Count(), 3);
    db.SetFileName("");
    // A read-only database is not written back on close, so the file's time stays as set.
    QCOMPARE(ModifiedSeconds(Path("ro.RDB")), 1000000000);
    // Stays read-only for the next file until cleared.
    db.SetFileName(Std(Path("rw.RDB")));
    // The flag carries over to the next file opened on the same object until SetReadOnly(false)
    // clears it.
    QVERIFY(db.ReadOnly());
    db.SetFileName("");
    QCOMPARE(ModifiedSeconds(Path("rw.RDB")), 1000000000);
    db.SetReadOnly(false);
    db.SetFileName(Std(Path("rw.RDB")));
    db.SetFileName("");
    // Once writable, the close rewrites the file (its time changes) with the same bytes.
    QVERIFY(ModifiedSeconds(Path("rw.RDB")) != 1000000000);
    QCOMPARE(ReadAll(Path("rw.RDB")), SmallFile());
  }

  void theBoundNameInAnyFormChangesNothing() {
    WriteAll(Path("small.RDB"), SmallFile());
    int assigned = 0;
    TRDB db;
    db.OnFileAssigned = [&](TRDB &) { ++assigned; };
    db.SetFileName(Std(Path("small.RDB")));
    const QString before = QDir::currentPath();
    // Changing the working folder lets a bare name and a dotted relative name refer to the same
    // file.
    QDir::setCurrent(files_->path());
    db.SetFileName("small.RDB");
    db.SetFileName("./sub/../small.RDB");
    db.SetFileName(Std(Path("small.RDB")));
    // The working folder is restored before any check, so a failed check cannot leave it changed
    // for later tests.
    QDir::setCurrent(before);
    // None of the other spellings reopened the file: the handler fired once, the stored name is
    // still the full path and there are still two working files.
    QCOMPARE(assigned, 1);
    QCOMPARE(QString::fromStdString(db.FileName()), Path("small.RDB"));
    QCOMPARE(Temps().size(), 2);
  }

  void aFileChangedMeanwhileIsNotOverwritten() {
    const QByteArray theirs = "someone else's bytes";
    // Opens the file, then replaces it with other bytes and an old time, so at close the file no
    // longer matches what was opened.
    auto openAndLoseTheRace = [&](TRDB &db) {
      WriteAll(Path("race.RDB"), SmallFile());
      db.SetFileName(Std(Path("race.RDB")));
      WriteAll(Path("race.RDB"), theirs);
      SetModified(Path("race.RDB"), 1000000000);
    };
    {
      TRDB db;
      openAndLoseTheRace(db);
      db.SetFileName("");
      // With no BeforeOverWrite handler, the changed file is kept and the database is written
      // beside it under a "1." prefix.
      QCOMPARE(ReadAll(Path("race.RDB")), theirs);
      QCOMPARE(ReadAll(Path("1.race.RDB")), SmallFile());
      openAndLoseTheRace(db);
      db.SetFileName("");
      // When "1.race.RDB" already exists, another "1." is added, giving "1.1.race.RDB".
      QCOMPARE(ReadAll(Path("1.1.race.RDB")), SmallFile());
      QCOMPARE(ReadAll(Path("race.RDB")), theirs);
    }
    int asked = 0;
    TRDB db;
    db.BeforeOverWrite = [&](TRDB &, bool &ok) {
      ++asked;
      // The handler is asked once, with ok arriving false; answering true lets the close overwrite
      // the changed file.
      QVERIFY(!ok);
      ok = true;
    };
    openAndLoseTheRace(db);
    db.SetFileName("");
    QCOMPARE(asked, 1);
    QCOMPARE(ReadAll(Path("race.RDB")), SmallFile());
    // After an allowed overwrite, no prefixed copy is made.
    QVERIFY(!QFile::exists(Path("1.1.1.race.RDB")));
  }

  void progressIsReportedInTenthsThenZero() {
    QList<Entry> entries;
    // 10 hidden and 90 item entries make 100 entries, listed in reverse; two-digit item keys sort
    // in number order once loaded.
    for (int i = 9; i >= 0; --i) entries.append({"H" + QByteArray::number(i), 0, 0, 1});
    for (int i = 89; i >= 0; --i) entries.append({"k" + QByteArray::number(i).rightJustified(2, '0'), 0, 0});
    WriteAll(Path("hundred.RDB"), PlainFile(QByteArray(), IndexPart(entries)));

    QList<std::pair<int, int>> reports;
    TRDB db;
    db.ProgressUpdate = [&](TRDB &, int percent, TProgressOrigin kind) { reports.append({percent, int(kind)}); };
    db.SetFileName(Std(Path("hundred.RDB")));
    QList<std::pair<int, int>> expected;
    // Loading reports in tenths, 10 to 90, then a closing 0.
    for (int p = 10; p <= 90; p += 10) expected.append({p, poLoading});
    expected.append({0, poLoading});
    QCOMPARE(reports, expected);
    QCOMPARE(db.Count(), 90);

    reports.clear();
    db.SetFileName("");
    expected.clear();
    // Closing reports 0 to 80, then 0.
    for (int p = 0; p <= 80; p += 10) expected.append({p, poClosing});
    expected.append({0, poClosing});
    QCOMPARE(reports, expected);

    reports.clear();
    db.SetFileName(Std(Path("empty")));
    // A new empty database reports only the final 0 while loading.
    QCOMPARE(reports, (QList<std::pair<int, int>>{{0, poLoading}}));
  }

  void saveIndexNeedsAFileAndWritesOnlyChanges() {
    // Outlives the database, whose close still reports progress to it.
    bool saving = false;
    TRDB db;
    // Saving with no file raises ERDBNoFile.
    QVERIFY_THROWS_TEXT(ERDBNoFile, db.SaveIndex(), "Illegal operation - no file assigned");
    WriteAll(Path("small.RDB"), SmallFile());
    db.SetFileName(Std(Path("small.RDB")));
    db.ProgressUpdate = [&](TRDB &, int, TProgressOrigin kind) { saving = saving || kind == poSaving; };
    // Nothing was changed since opening, so no saving progress is reported and the database stays
    // unmodified.
    db.SaveIndex();
    QVERIFY(!saving);
    QVERIFY(!db.Modified());
  }

  // The pack's output cannot be written whole: the database file stays as it
  // was, the partial output goes, and the database stays open with every
  // change, so a second close can still save them.
  void aFailedPackKeepsTheDatabaseOpen() {
    // The data part is 200000 bytes, twice the file-size limit set below, so writing the packed
    // output must fail.
    const QByteArray bytes = PlainFile(QByteArray(200000, 'd'), IndexPart({{"a", 0, 200000}}));
    WriteAll(Path("big.RDB"), bytes);
    TRDB db;
    db.SetFileName(Std(Path("big.RDB")));
    TMemoryStream item(std::vector<std::uint8_t>{'n', 'e', 'w'});
    db.AddItem(item, "b");

    struct rlimit old;
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    struct rlimit small = old;
    // The limit applies to files this process writes, and also to the existing database file the
    // pack would replace.
    small.rlim_cur = 100000;
    // Going past the limit sends SIGXFSZ, which would end the process; ignoring it makes the write
    // fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString failure;
    // The error is caught here rather than checked in place, so the limit and the signal handler
    // are restored before any check can return early.
    try {
      db.SetFileName("");
    } catch (const ERDBFileError &e) {
      failure = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(failure, QString("Unable to extend the file %1").arg(Path("big.RDB")));
    QCOMPARE(QString::fromStdString(db.FileName()), Path("big.RDB"));
    QVERIFY(db.FileAssigned());
    QCOMPARE(db.Count(), 2);
    // The failed close keeps the file open with both items and its two working files; the database
    // file is unchanged and no partial output is left beside it.
    QCOMPARE(Temps().size(), 2);
    QCOMPARE(ReadAll(Path("big.RDB")), bytes);
    QCOMPARE(FilesIn(files_->path()), QStringList{"big.RDB"});

    // The second close, without the limit, saves the added item, which the reopen then finds.
    db.SetFileName("");
    QVERIFY(!db.FileAssigned());
    db.SetFileName(Std(Path("big.RDB")));
    QVERIFY(db.FindKey("b"));
    QCOMPARE(db.Count(), 2);
  }

  // Added items' bytes that still wait in memory when the database closes
  // and cannot be written: the close fails as a failed pack does, and a
  // second close saves them.
  void unwrittenItemsThatCannotBeWrittenKeepTheDatabaseOpen() {
    WriteAll(Path("small.RDB"), SmallFile());
    TRDB db;
    db.SetFileName(Std(Path("small.RDB")));
    TMemoryStream item(std::vector<std::uint8_t>{'n', 'e', 'w'});
    db.AddItem(item, "added");
    // Its destructor clears the hook on every exit from the test, including an early return from a
    // failed check.
    const struct NoFault {
      ~NoFault() { WriteFault() = nullptr; }
    } noFault;
    // The hook is called with each file name the engine writes; it answers true for names starting
    // "RDB", which makes those writes fail, here the data working file.
    WriteFault() = [](const std::string &name) {
      return QFileInfo(QString::fromStdString(name)).fileName().startsWith("RDB");
    };
    QVERIFY_THROWS_TEXT(ERDBFileError, db.SetFileName(""),
                        QString("Unable to extend the file %1").arg(Path("small.RDB")));
    // The hook is cleared at once so the later closes can write.
    WriteFault() = nullptr;
    QVERIFY(db.FileAssigned());
    QCOMPARE(ReadAll(Path("small.RDB")), SmallFile());

    db.SetFileName("");
    db.SetFileName(Std(Path("small.RDB")));
    QVERIFY(db.FindKey("added"));
    TMemoryStream read;
    db.ReadItem(read);
    // After the second close and a reopen, the added item reads back with the same bytes.
    QCOMPARE(read.Bytes(), item.Bytes());
  }

  // A process killed while it works on a database leaves its temporary files
  // behind; the next open of that database sweeps them, and the database
  // file is whole.
  void aKilledProcessLeavesNothingBehind_data() {
    QTest::addColumn<QString>("killedWriting");
    QTest::addColumn<bool>("save");
    QTest::newRow("opening") << "" << false;
    // The prefix names the working file whose first write kills the child: "RDT" while saving the
    // index, "RDD" while packing; an empty prefix kills the child from the first progress report
    // while opening.
    QTest::newRow("saving the index") << "RDT" << true;
    QTest::newRow("writing the index on close") << "RDT" << false;
    QTest::newRow("packing") << "RDD" << false;
  }
  void aKilledProcessLeavesNothingBehind() {
    QFETCH(QString, killedWriting);
    QFETCH(bool, save);
    const std::string path = Std(Path("small.RDB"));
    WriteAll(Path("small.RDB"), SmallFile());
    const std::string prefix = Std(killedWriting);
    // The engine runs in a forked child, so it can be killed mid-write without ending the test
    // process.
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        TRDB db;
        // The first progress report comes during the open, so this row is killed while loading.
        if (prefix.empty()) db.ProgressUpdate = [](TRDB &, int, TProgressOrigin) { ::raise(SIGKILL); };
        db.SetFileName(path);
        TMemoryStream item(std::vector<std::uint8_t>(100, 'x'));
        db.AddItem(item, "added");
        // The hook returns false for all other names, so only the chosen write is affected.
        WriteFault() = [prefix](const std::string &name) {
          if (QFileInfo(QString::fromStdString(name)).fileName().startsWith(QString::fromStdString(prefix)))
            ::raise(SIGKILL);
          return false;
        };
        if (save) db.SaveIndex();
        db.SetFileName("");
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The child must have died by SIGKILL, not reached _exit, and left at least two working files.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    QVERIFY(Temps().size() >= 2);

    TRDB db;
    db.SetFileName(path);
    // Opening the database sweeps the dead process's working files: only this open's two remain,
    // and nothing extra sits beside the database file.
    QCOMPARE(Temps().size(), 2);
    QCOMPARE(FilesIn(files_->path()), QStringList{"small.RDB"});
    db.SetFileName("");
    QCOMPARE(Temps(), QStringList());
    // The file is unchanged: the child's added item never reached it.
    QCOMPARE(ReadAll(Path("small.RDB")), SmallFile());
  }

  // A failed index save raises an engine error and changes nothing.
  void aFailedSaveIsAnEngineError() {
    WriteAll(Path("small.RDB"), SmallFile());
    TRDB db;
    db.SetFileName(Std(Path("small.RDB")));
    // Writing a hidden string is a change that a later save must write.
    db.WriteHiddenString("RF.0002", "x");
    WriteFault() = [](const std::string &name) {
      return QFileInfo(QString::fromStdString(name)).fileName().startsWith("RDT");
    };
    // Writes to files with an "RDT" prefix fail, so the save fails with a file error naming the
    // database.
    QVERIFY_THROWS_TEXT(ERDBFileError, db.SaveIndex(), QString("Unable to extend the file %1").arg(Path("small.RDB")));
    WriteFault() = nullptr;
    // The change is kept in memory and the working files stay, so the close afterwards still saves
    // the new hidden entry.
    QVERIFY(db.Modified());
    QCOMPARE(Temps().size(), 2);
    db.SetFileName("");
    db.SetFileName(Std(Path("small.RDB")));
    QVERIFY(db.FindHiddenEntry("RF.0002"));
  }

  void fileErrorsTakeTheirTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    // The first name given to RaiseOsError is the one put in the message; the second path decides
    // between a missing file and a missing folder for ENOENT.
    QTest::newRow("missing file") << ENOENT << "/tmp/x.RDB"
                                  << "Could not find the file /db/x.RDB";
    QTest::newRow("missing folder") << ENOENT << "/no-such-folder/x.RDB"
                                    << "The drive you are trying to access is not ready";
    QTest::newRow("not a folder") << ENOTDIR << "/tmp/x.RDB"
                                  << "The drive you are trying to access is not ready";
    QTest::newRow("too many files") << EMFILE << "/tmp/x.RDB"
                                    << "No more file handles are available";
    QTest::newRow("refused") << EACCES << "/tmp/x.RDB"
                             << "The file /db/x.RDB seems to be in use by another program";
    QTest::newRow("disk full") << ENOSPC << "/tmp/x.RDB"
                               << "The drive is full";
    // Any other error number is reported with its negated value; EIO on Linux gives -5.
    QTest::newRow("anything else") << EIO << "/tmp/x.RDB"
                                   << "Unidentified problem -  -5";
  }
  void fileErrorsTakeTheirTexts() {
    QFETCH(int, error);
    QFETCH(QString, path);
    QFETCH(QString, message);
    TRDB db;
    // RaiseOsError is expected to throw, so the database object is only passed for the error.
    QVERIFY_THROWS_TEXT(ERDBFileError, TRDBInternals::RaiseOsError(db, "/db/x.RDB", error, Std(path)), message);
  }

  void withoutSaveOnCloseTheStoredIndexIsKept() {
    // Out of order on disk, sorted in memory: only a write-back changes the file.
    QList<Entry> ascending = {
        {"RF.0001", 9, 7, 1}, {"RF.0000", 16, 2, 1}, {"apple", 9, 0}, {"Mango", 3, 6}, {"zeta", 0, 3}};
    const QByteArray bytes = PlainFile(SmallData(), IndexPart(ascending));
    WriteAll(Path("keep.RDB"), bytes);
    TRDB db;
    // Save-on-close is turned off before opening, so the close must leave the stored bytes alone.
    db.SetSaveOnClose(false);
    db.SetFileName(Std(Path("keep.RDB")));
    // The index is still sorted in memory even though it will not be written.
    QCOMPARE(db.Key(), std::string("apple"));
    db.SetFileName("");
    QCOMPARE(ReadAll(Path("keep.RDB")), bytes);
    db.SetSaveOnClose(true);
    db.SetFileName(Std(Path("keep.RDB")));
    db.SetFileName("");
    // With the setting back on, the close writes the sorted index, giving SmallFile.
    QCOMPARE(ReadAll(Path("keep.RDB")), SmallFile());
  }

  // With CompactOnClose, closing leaves out the data no entry of the index
  // it writes refers to, once that is more than half of the data part:
  // the saved index's entries, not changes made since and dropped.
  void compactOnCloseLeavesOutUnreferencedData_data() {
    QTest::addColumn<int>("junk");      // unreferenced bytes before the entries' data
    QTest::addColumn<bool>("unsaved");  // an item added and not saved
    QTest::addColumn<bool>("compacted");
    // All of the small data is referenced by its entries, so referenced counts every one of its
    // bytes.
    const int referenced = int(SmallData().size());
    // One more junk byte than referenced bytes is more than half, so the file is compacted.
    QTest::newRow("more than half unreferenced") << referenced + 1 << false << true;
    // Junk equal to the referenced bytes is exactly half, which does not trigger compaction.
    QTest::newRow("half unreferenced") << referenced << false << false;
    // Only 4 junk bytes, but the 100 bytes of the unsaved item are unreferenced too, so together
    // they pass half and the item's bytes are left out.
    QTest::newRow("an unsaved item is left out too") << 4 << true << true;
  }
  void compactOnCloseLeavesOutUnreferencedData() {
    QFETCH(int, junk);
    QFETCH(bool, unsaved);
    QFETCH(bool, compacted);
    QList<Entry> shifted = SmallEntries();
    // Every entry is moved past the junk so it still points at its own bytes.
    for (Entry &e : shifted) e.position += junk;
    const QByteArray bytes = PlainFile(QByteArray(junk, 'j') + SmallData(), IndexPart(shifted));
    WriteAll(Path("compact.RDB"), bytes);
    TRDB db;
    db.SetSaveOnClose(false);
    db.SetCompactOnClose(true);
    db.SetFileName(Std(Path("compact.RDB")));
    if (unsaved) {
      TMemoryStream item(std::vector<std::uint8_t>(100, 'u'));
      db.AddItem(item, "unsaved");
    }
    db.SetFileName("");
    // A compacted file is exactly SmallFile: the junk removed, positions moved back, and any
    // unsaved item gone.
    QCOMPARE(ReadAll(Path("compact.RDB")), compacted ? SmallFile() : bytes);
    db.SetFileName(Std(Path("compact.RDB")));
    // Either way, the three saved items remain and "Mango" still reads as its 6 bytes.
    QCOMPARE(db.Count(), 3);
    QVERIFY(db.FindKey("Mango"));
    TMemoryStream read;
    db.ReadItem(read);
    QCOMPARE(read.Size(), std::int64_t(6));
  }

  void namesAreKeptAsGivenWhenNotExpanded() {
    TRDB db;
    // With expansion off, the relative name is stored as given, with only ".RDB" added.
    db.SetExpandedFileNames(false);
    const QString before = QDir::currentPath();
    QDir::setCurrent(files_->path());
    db.SetFileName("relative");
    QDir::setCurrent(before);
    QCOMPARE(db.FileName(), std::string("relative.RDB"));
    QVERIFY(QFile::exists(Path("relative.RDB")));
    // The close happens in the same working folder, so the stored relative name refers to the file
    // that was created.
    QDir::setCurrent(files_->path());
    db.SetFileName("");
    QDir::setCurrent(before);
  }

  void aMissingFolderIsReported() {
    TRDB db;
    // A path through folders that do not exist is reported as a drive that is not ready, and no
    // file name is kept.
    QVERIFY_THROWS_TEXT(ERDBFileError, db.SetFileName(Std(Path("no/such/x.RDB"))),
                        "The drive you are trying to access is not ready");
    QVERIFY(db.FileName().empty());
  }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for the
// class defined in this file.
QTEST_GUILESS_MAIN(TestRdbFile)
#include "test_rdb_file.moc"
