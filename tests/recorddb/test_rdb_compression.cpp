/*
 * Pins down the stored form of compressed items and how CompressStream and ExpandStream handle it.
 * An item is split into chunks, and each chunk is written as a record: a two-byte little-endian
 * length followed by a form byte, 0x80 for bytes stored as they are and 0x40 for a compressed
 * chunk led by command words. records() walks this layout without expanding anything. The tests
 * check exact bytes for small items, chunk and command-word boundaries, round trips placed inside
 * a larger stream, refusal of damaged records with ERDBDamagedItem, and refusal of both directions
 * with ERDBNoCompress under a memory limit.
 */
#include <QTest>

#include <cstring>
#include <random>
#include <vector>

#include "recorddb/engine/compress_stream.h"
#include "recorddb/engine/lzrw1kh.h"
#include "recorddb/engine/rdb_errors.h"
#include "tests/recorddb/allocation_limit.h"

using namespace rdb;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes toBytes(const QByteArray &a) { return Bytes(a.begin(), a.end()); }
QByteArray toQByteArray(const Bytes &b) { return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size())); }

// Seeded, so each row gets the same bytes on every run; a different seed gives unrelated bytes of
// the same length.
Bytes randomBytes(std::size_t n, unsigned seed = 1) {
  std::mt19937 generator(seed);
  Bytes bytes(n);
  for (auto &b : bytes) b = std::uint8_t(generator());
  return bytes;
}

// Words drawn from a small vocabulary: compresses well with copies but few runs.
Bytes textLike(std::size_t n) {
  static const char *const words[] = {"record ", "database ", "key ", "item ", "the ", "of ", "index\r\n", "chunk "};
  std::mt19937 generator(7);
  Bytes bytes;
  while (bytes.size() < n) {
    const char *word = words[generator() % 8];
    bytes.insert(bytes.end(), word, word + std::strlen(word));
  }
  // Trimmed to exactly n bytes, which may cut the last word short.
  bytes.resize(n);
  return bytes;
}

Bytes compress(const Bytes &item) {
  TMemoryStream source(item);
  TMemoryStream dest;
  // CompressStream returns the number of bytes it wrote; if that differs from the destination
  // size, an empty result is returned, which fails any comparison with stored bytes.
  const std::int64_t written = CompressStream(source, dest);
  if (written != dest.Size()) return {};
  return dest.Bytes();
}

Bytes expand(const Bytes &stored) {
  TMemoryStream source(stored);
  TMemoryStream dest;
  // The whole buffer is given as the stored size, so expansion must consume every record.
  ExpandStream(source, dest, std::int64_t(stored.size()));
  return dest.Bytes();
}

struct Record {
  std::size_t length;
  std::uint8_t form;  // first byte of the chunk
};

// Walks the chunk records of a stored item without expanding them.
std::vector<Record> records(const Bytes &stored) {
  std::vector<Record> found;
  // A record needs at least its two length bytes; a single trailing byte is ignored.
  for (std::size_t at = 0; at + 2 <= stored.size();) {
    // The low byte comes first: bytes 01 80 give 0x8001 = 32769.
    const std::size_t length = stored[at] | std::size_t(stored[at + 1]) << 8;
    // Form 0 stands for a record with nothing after its length.
    found.push_back({length, at + 2 < stored.size() ? stored[at + 2] : std::uint8_t(0)});
    // Skips the length bytes and the record body to reach the next record.
    at += 2 + length;
  }
  return found;
}

}  // namespace

// Lets the byte vector serve as a data column in roundTrip_data.
Q_DECLARE_METATYPE(Bytes)

class TestRdbCompression : public QObject {
  Q_OBJECT
 private slots:
  void exactStoredForm_data() {
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty item has no record") << QByteArray() << QByteArray();
    // Length 2 counts the form byte and the single data byte; for "abc" the length is 4.
    QTest::newRow("1 byte is stored") << QByteArray("x")
                                      << QByteArray::fromHex(
                                             "0200"
                                             "80"
                                             "78");
    QTest::newRow("3 bytes are stored") << QByteArray("abc")
                                        << QByteArray::fromHex(
                                               "0400"
                                               "80"
                                               "616263");
    QTest::newRow("15 equal bytes: literal and copy of 14") << QByteArray(15, 'a')
                                                            << QByteArray::fromHex(
                                                                   "0600"
                                                                   "40"
                                                                   "4000"
                                                                   "61"
                                                                   "001b");
    QTest::newRow("16 equal bytes: one run") << QByteArray(16, 'a')
                                             << QByteArray::fromHex(
                                                    "0700"
                                                    "40"
                                                    "8000"
                                                    "00000061");
    QTest::newRow("overlapping copy") << QByteArray("abcabcabc")
                                      << QByteArray::fromHex(
                                             "0800"
                                             "40"
                                             "1000"
                                             "616263"
                                             "0033");
    QTest::newRow("run cut at 4095") << QByteArray(5000, 'a')
                                     << QByteArray::fromHex(
                                            "0b00"
                                            "40"
                                            "c000"
                                            "000fef61"
                                            "00037961");
  }
  void exactStoredForm() {
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, stored);
    // Both the exact bytes and the round trip back to the item are checked.
    const Bytes compressed = compress(toBytes(item));
    QCOMPARE(toQByteArray(compressed).toHex(), stored.toHex());
    QCOMPARE(toQByteArray(expand(compressed)), item);
  }

  void seventeenthItemTakesANewCommandWord() {
    Bytes item;
    // 17 runs of 16 equal bytes, one per letter from a to q, 272 bytes in all.
    for (char c = 'a'; c <= 'q'; ++c) item.insert(item.end(), 16, std::uint8_t(c));
    const Bytes stored = compress(item);
    // 0x40, command word, 16 runs, command word, 1 run.
    QCOMPARE(stored.size(), std::size_t(2 + 3 + 16 * 4 + 2 + 4));
    // Offset 3 follows the two length bytes and the form byte; 16 run items set every bit of the
    // first command word.
    QCOMPARE(toQByteArray(Bytes(stored.begin() + 3, stored.begin() + 5)).toHex(), QByteArray("ffff"));
    // Offset 69 is 5 plus 16 runs of 4 bytes each, which is where the second command word starts.
    QCOMPARE(toQByteArray(Bytes(stored.begin() + 69, stored.begin() + 71)).toHex(), QByteArray("8000"));
    QVERIFY(expand(stored) == item);
  }

  void chunkBoundaries() {
    // 32769 bytes: a full chunk and a 1-byte chunk in stored form.
    Bytes item = textLike(32769);
    Bytes stored = compress(item);
    auto found = records(stored);
    // Two records: a full 32768-byte chunk, then the one byte left over.
    QCOMPARE(found.size(), std::size_t(2));
    // The last record is length 2, the stored form, then the item's final byte.
    QCOMPARE(toQByteArray(Bytes(stored.end() - 4, stored.end())).toHex(),
             toQByteArray(Bytes{0x02, 0x00, 0x80, item.back()}).toHex());
    QVERIFY(expand(stored) == item);

    // Random bytes do not shrink: one stored chunk of 32769 bytes.
    item = randomBytes(32768);
    stored = compress(item);
    // 32771 = 2 length bytes + 1 form byte + 32768 bytes as they are.
    QCOMPARE(stored.size(), std::size_t(32771));
    // The length bytes 01 80 read as 0x8001 = 32769, which includes the form byte 0x80.
    QCOMPARE(toQByteArray(Bytes(stored.begin(), stored.begin() + 3)).toHex(), QByteArray("018080"));
    QVERIFY(Bytes(stored.begin() + 3, stored.end()) == item);
  }

  void roundTrip_data() {
    QTest::addColumn<Bytes>("item");
    QTest::newRow("empty") << Bytes{};
    QTest::newRow("1 byte") << Bytes{0x80};
    QTest::newRow("4 bytes") << Bytes{1, 1, 1, 1};
    // Sizes straddle the chunk size: 32767 is one byte short of a chunk, and 65537 reaches one
    // byte into a third chunk.
    QTest::newRow("random 32767") << randomBytes(32767);
    QTest::newRow("random 65537") << randomBytes(65537);
    QTest::newRow("text 32767") << textLike(32767);
    QTest::newRow("text 32768") << textLike(32768);
    QTest::newRow("text 65536") << textLike(65536);
    QTest::newRow("text 100000") << textLike(100000);
    QTest::newRow("zeros 100000") << Bytes(100000, 0);
    Bytes farCopies = randomBytes(4096, 3);
    // The second half repeats the first at a distance equal to the block size.
    farCopies.insert(farCopies.end(), farCopies.begin(), farCopies.end());
    QTest::newRow("repeat at 4096: just out of reach") << farCopies;
    Bytes nearCopies = randomBytes(4095, 4);
    nearCopies.insert(nearCopies.end(), nearCopies.begin(), nearCopies.end());
    QTest::newRow("repeat at 4095: in reach") << nearCopies;
    Bytes mixed = textLike(40000);
    const Bytes noise = randomBytes(30000, 5);
    mixed.insert(mixed.begin() + 20000, noise.begin(), noise.end());
    // A 9000-byte run is added to the text after the noise, so the chunks mix all three kinds of
    // content.
    mixed.insert(mixed.begin() + 5000, 9000, 'z');
    QTest::newRow("text, noise and a long run") << mixed;
  }
  void roundTrip() {
    QFETCH(Bytes, item);
    TMemoryStream source(item);
    // The records are appended where the destination stands; the expander
    // reads from where the source stands and stops at the stored size.
    TMemoryStream file(Bytes{'p', 'r', 'e'});
    // The destination stands after "pre", so the records must be appended there and not written at
    // 0.
    file.Seek(0, SeekOrigin::End);
    const std::int64_t storedSize = CompressStream(source, file);
    // The whole source is consumed.
    QCOMPARE(source.Position(), std::int64_t(item.size()));
    // The returned count equals exactly what was appended.
    QCOMPARE(file.Size(), 3 + storedSize);
    // Bytes after the records show that expansion stops at storedSize.
    file.WriteBuffer("after", 5);

    const Bytes stored(file.Bytes().begin() + 3, file.Bytes().end() - 5);
    const auto found = records(stored);
    // One record per chunk, rounding up; an empty item has none.
    QCOMPARE(found.size(), (item.size() + kChunkSize - 1) / kChunkSize);
    for (std::size_t i = 0; i < found.size(); ++i) {
      const std::size_t n = std::min(kChunkSize, item.size() - i * kChunkSize);
      // A stored chunk's record is its bytes plus the form byte; any other form may be no longer
      // than the raw chunk, so a 32768-byte chunk never yields a compressed record above 32768.
      if (found[i].form == 0x80)
        QCOMPARE(found[i].length, n + 1);
      else
        QVERIFY(found[i].length <= n);
    }

    file.SetPosition(3);
    TMemoryStream out;
    ExpandStream(file, out, storedSize);
    // The expander leaves the source just past the records, before "after".
    QCOMPARE(file.Position(), 3 + storedSize);
    // The output stream is left at position 0.
    QCOMPARE(out.Position(), std::int64_t(0));
    QVERIFY(out.Bytes() == item);
  }

  void damagedRecordsRefused_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<qint64>("storedSize");
    // A valid 9-byte run record, reused below with stored sizes that are too small or with data
    // cut short.
    const QByteArray run = QByteArray::fromHex(
        "0700"
        "40"
        "8000"
        "00000061");
    // A stored size of 1 leaves only one of the two length bytes.
    QTest::newRow("length cut off by the stored size") << run << qint64(1);
    // The record needs 2 + 7 = 9 bytes, one more than 8.
    QTest::newRow("record longer than the stored size") << run << qint64(8);
    // The stored size claims 9 bytes, but the stream ends after 8.
    QTest::newRow("record cut off by the file's end") << run.left(8) << qint64(9);
    QTest::newRow("length beyond the largest chunk")
        << QByteArray::fromHex("0280") + QByteArray(32770, 0) << qint64(32772);
    QTest::newRow("copy before the start") << QByteArray::fromHex(
                                                  "0500"
                                                  "40"
                                                  "8000"
                                                  "0013")
                                           << qint64(7);
    QTest::newRow("copy cut off") << QByteArray::fromHex(
                                         "0400"
                                         "40"
                                         "8000"
                                         "00")
                                  << qint64(6);
    QTest::newRow("run cut off") << QByteArray::fromHex(
                                        "0600"
                                        "40"
                                        "8000"
                                        "000000")
                                 << qint64(8);
    QTest::newRow("chunk expands past 32768") << QByteArray::fromHex(
                                                     "2300"
                                                     "40"
                                                     "ff00") +
                                                     QByteArray::fromHex("000fff61").repeated(8)
                                              << qint64(37);
    const QByteArray sixteenLiterals = QByteArray::fromHex(
                                           "40"
                                           "0000") +
                                       QByteArray(16, 'l');
    // Length 0x14 = 20: form byte, command word, 16 literals and one more byte, so the 17th item's
    // new command word has only one of its two bytes.
    QTest::newRow("command word cut off") << QByteArray::fromHex("1400") + sixteenLiterals + "c" << qint64(22);
    QTest::newRow("command word without its item")
        << QByteArray::fromHex("1500") + sixteenLiterals + QByteArray::fromHex("0000") << qint64(23);
  }
  void damagedRecordsRefused() {
    QFETCH(QByteArray, stored);
    QFETCH(qint64, storedSize);
    TMemoryStream source(toBytes(stored));
    TMemoryStream out;
    QVERIFY_THROWS_EXCEPTION(ERDBDamagedItem, ExpandStream(source, out, storedSize));
    // Part of the item may be written before the refusal, but never more than one chunk.
    QVERIFY(out.Size() <= std::int64_t(kChunkSize));
  }

  void shortChunksYieldNothing_data() {
    QTest::addColumn<QByteArray>("stored");
    // Records of length 0 or 1 carry no data and expand to nothing without an error.
    QTest::newRow("empty record") << QByteArray::fromHex("0000");
    QTest::newRow("stored form without bytes") << QByteArray::fromHex(
        "0100"
        "80");
    QTest::newRow("one byte of compressed form") << QByteArray::fromHex(
        "0100"
        "40");
  }
  void shortChunksYieldNothing() {
    QFETCH(QByteArray, stored);
    QVERIFY(expand(toBytes(stored)).empty());
  }

  void memoryShortageRefusesTheItem() {
    const Bytes item = textLike(1000);
    const Bytes stored = compress(item);
    TMemoryStream source(item);
    TMemoryStream storedSource(stored);
    TMemoryStream dest;
    QString compressMessage, expandMessage;
    {
      // The limit object is in effect only inside this block, and both calls must fail there.
      AllocationLimit limit{16384};
      // Each call is caught on its own, so the second still runs after the first throws.
      try {
        CompressStream(source, dest);
      } catch (const ERDBNoCompress &e) {
        compressMessage = QString::fromLatin1(e.what());
      }
      try {
        ExpandStream(storedSource, dest, std::int64_t(stored.size()));
      } catch (const ERDBNoCompress &e) {
        expandMessage = QString::fromLatin1(e.what());
      }
    }
    // An empty message here means CompressStream did not throw.
    QCOMPARE(compressMessage, QString("Insufficient memory to compress or expand"));
    QCOMPARE(expandMessage, compressMessage);
    // Neither call wrote anything to the shared destination.
    QCOMPARE(dest.Size(), std::int64_t(0));
  }
};

QTEST_GUILESS_MAIN(TestRdbCompression)
#include "test_rdb_compression.moc"
