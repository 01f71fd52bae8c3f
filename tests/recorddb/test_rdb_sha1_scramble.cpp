/*
 * SHA-1 and the scrambling helpers are checked against fixed expected values. SHA-1 must match the
 * published test vectors, give the same digest when fed in uneven pieces, and zero its context
 * after the final step. For a password, the derived key and its check value must equal fixed
 * digests, and ScrambleBlock must produce fixed bytes. Pack followed by unpack must restore the
 * data, and the block-size rule must restart the keystream at every block. AllocBlockBuffer's
 * choice of size is checked under an allocation ceiling set by AllocationLimit.
 */
#include <QTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "recorddb/engine/scramble.h"
#include "recorddb/engine/sha1.h"
#include "tests/recorddb/allocation_limit.h"

using namespace rdb;

namespace {

QByteArray toHex(const TSHA1Digest &digest) {
  // Lower-case hex, the form the expected digests are written in.
  return QByteArray(reinterpret_cast<const char *>(digest.data()), int(digest.size())).toHex();
}

std::string_view view(const QByteArray &bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

std::vector<std::uint8_t> patternBytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  // Byte i is i*7 plus i>>8, kept to its low 8 bits, so the pattern shifts every 256 bytes; e.g.
  // i=300 gives 2100+1=2101, stored as 53.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = std::uint8_t(i * 7 + (i >> 8));
  return bytes;
}

}  // namespace

class TestRdbSha1Scramble : public QObject {
  Q_OBJECT
 private slots:
  void sha1Vectors_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("FIPS one block") << QByteArray("abc") << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("FIPS two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                     << QByteArray("84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    QTest::newRow("empty") << QByteArray() << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // Padding boundaries: the length still fits the block, just does not, one whole block.
    QTest::newRow("55 bytes") << QByteArray(55, 'a') << QByteArray("c1c8bbdc22796e28c0e15163d20899b65621d65a");
    QTest::newRow("56 bytes") << QByteArray(56, 'a') << QByteArray("c2db330f6083854c99d4b5bfb6e8f29f201be699");
    QTest::newRow("64 bytes") << QByteArray(64, 'a') << QByteArray("0098ba824b5c16427bd7a1122a5a442a25ec644d");
  }
  void sha1Vectors() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digest);
    QCOMPARE(toHex(SHA1OfString(view(message))), digest);
  }

  void sha1MillionAInPieces_data() {
    QTest::addColumn<int>("piece");
    QTest::newRow("1") << 1;
    QTest::newRow("63") << 63;
    QTest::newRow("64") << 64;
    QTest::newRow("997") << 997;
    QTest::newRow("whole") << 1000000;
  }
  void sha1MillionAInPieces() {
    QFETCH(int, piece);
    const std::vector<char> a(1000000, 'a');
    TSHA1Context context;
    SHA1Init(context);
    for (std::size_t done = 0; done < a.size(); done += std::size_t(piece))
      SHA1Update(context, a.data() + done, std::min(std::size_t(piece), a.size() - done));
    TSHA1Digest digest;
    SHA1Final(context, digest);
    QCOMPARE(toHex(digest), QByteArray("34aa973cd4c4daa4f61eeb2bdbad27316534016f"));
  }

  void sha1FinalWipesContext() {
    TSHA1Context context;
    SHA1Init(context);
    SHA1Update(context, "my password", 11);
    TSHA1Digest digest;
    SHA1Final(context, digest);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(&context);
    // Every byte of the context must be zero, so no trace of the hashed password remains in it.
    QVERIFY(std::all_of(bytes, bytes + sizeof context, [](std::uint8_t b) { return b == 0; }));
  }

  void passwordKeys_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("checkValue");
    QTest::newRow("secret") << QByteArray("secret") << QByteArray("e53e230f35ee1f058832fec639bce320e95a6ebf")
                            << QByteArray("14e65567abdb5135d0cfd9a70b3032c179a49ee7");
    QTest::newRow("case counts") << QByteArray("Secret") << QByteArray("f443ec248ba18f1fc446ad677c52a47626b37e4a")
                                 << QByteArray("0cd5e5f2de02be98c175eb67eb906b926f001b9b");
    // The key listed for the empty password is the same string as the digest of the empty message
    // above.
    QTest::newRow("empty") << QByteArray() << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709")
                           << QByteArray("be1bdec0aa74b4dcb079943e70528096cca985f8");
    QTest::newRow("255 characters") << QByteArray(255, 'x') << QByteArray("63aa1abaadbb5698f2527c5cfcce7becf0465f97")
                                    << QByteArray("0b800ecc0c55e28db20543208788222fef0ca10b");
  }
  void passwordKeys() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, checkValue);
    // The key comes from the password, and the check value from the key; the "Secret" row shows
    // that case changes both.
    const TSHA1Digest scrambleKey = ScrambleKey(view(password));
    QCOMPARE(toHex(scrambleKey), key);
    QCOMPARE(toHex(PasswordCheckValue(scrambleKey)), checkValue);
  }

  void scrambleKnownBytes_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("scrambled");
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    // Three bytes, too short for any four-byte word.
    QTest::newRow("byte tail only") << QByteArray(3, '\0') << QByteArray::fromHex("4f6259");
    QTest::newRow("two words and a tail")
        << QByteArray::fromHex("000102030405060708090a") << QByteArray::fromHex("4fc88ec566a3871551edf9");
  }
  void scrambleKnownBytes() {
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, scrambled);
    QByteArray buffer = plain;
    // The key is the digest of "abc", the first vector above.
    ScrambleBlock(reinterpret_cast<std::uint8_t *>(buffer.data()), std::size_t(buffer.size()), SHA1OfString("abc"));
    QCOMPARE(buffer.toHex(), scrambled.toHex());
  }

  void packThenUnpackRestores_data() {
    QTest::addColumn<int>("size");
    for (int size : {1, 3, 4, 5, 1000, 4099}) QTest::newRow(QByteArray::number(size)) << size;
  }
  void packThenUnpackRestores() {
    QFETCH(int, size);
    const TSHA1Digest key = ScrambleKey("secret");
    const TSHA1Digest keyBefore = key;
    const std::vector<std::uint8_t> plain = patternBytes(std::size_t(size));
    std::vector<std::uint8_t> buffer = plain;
    ScrambleOnPack(buffer.data(), buffer.size(), key);
    QVERIFY(buffer != plain);
    ScrambleOnUnpack(buffer.data(), buffer.size(), key);
    QVERIFY(buffer == plain);
    // Pack and unpack must leave the key untouched.
    QVERIFY(key == keyBefore);
  }

  void blockRuleRestartsKeystreamEveryBlock() {
    const std::size_t partLength = 524289;
    const std::size_t blockSize = ScrambleBlockSize(std::int64_t(partLength));
    // One byte past the maximum block size still gives the maximum, so the part splits into 524288
    // bytes plus 1.
    QCOMPARE(blockSize, std::size_t(524288));
    const TSHA1Digest key = ScrambleKey("secret");
    const std::vector<std::uint8_t> plain = patternBytes(partLength);
    std::vector<std::uint8_t> part = plain;
    for (std::size_t at = 0; at < partLength; at += blockSize)
      ScrambleOnPack(part.data() + at, std::min(blockSize, partLength - at), key);
    // The one-byte last block takes the first keystream value again, as does byte 0.
    QCOMPARE(part[524288] ^ plain[524288], part[0] ^ plain[0]);
    for (std::size_t at = 0; at < partLength; at += blockSize)
      ScrambleOnUnpack(part.data() + at, std::min(blockSize, partLength - at), key);
    QVERIFY(part == plain);
  }

  void blockSize_data() {
    QTest::addColumn<qint64>("partLength");
    QTest::addColumn<qint64>("blockSize");
    // Lengths below 1024, including 0, give 1024. Lengths up to 524288 give themselves, and longer
    // ones give 524288.
    QTest::newRow("empty part") << qint64(0) << qint64(1024);
    QTest::newRow("1000 bytes: one short block") << qint64(1000) << qint64(1024);
    QTest::newRow("5000") << qint64(5000) << qint64(5000);
    QTest::newRow("largest single block") << qint64(524288) << qint64(524288);
    QTest::newRow("one past") << qint64(524289) << qint64(524288);
    QTest::newRow("huge") << qint64(3000000000LL) << qint64(524288);
  }
  void blockSize() {
    QFETCH(qint64, partLength);
    QFETCH(qint64, blockSize);
    QCOMPARE(qint64(ScrambleBlockSize(partLength)), blockSize);
  }

  void allocBlockBuffer_data() {
    QTest::addColumn<qint64>("wanted");
    QTest::addColumn<qint64>("largestAllocation");
    QTest::addColumn<qint64>("obtained");
    const qint64 plenty = std::numeric_limits<qint64>::max();
    QTest::newRow("small request gets the minimum") << qint64(10) << plenty << qint64(1024);
    QTest::newRow("as wanted") << qint64(70000) << plenty << qint64(70000);
    QTest::newRow("large request gets the maximum") << qint64(600000) << plenty << qint64(524288);
    // The request is first held between 1024 and 524288, then halved while allocation fails:
    // 524288, 262144, 131072 do not fit within 100000 and 65536 does.
    QTest::newRow("memory short: halved until it fits") << qint64(524288) << qint64(100000) << qint64(65536);
    // Halving may go below the minimum: 2000 and 1000 fail under 700, while 500 fits.
    QTest::newRow("memory short below the minimum") << qint64(2000) << qint64(700) << qint64(500);
  }
  void allocBlockBuffer() {
    QFETCH(qint64, wanted);
    QFETCH(qint64, largestAllocation);
    QFETCH(qint64, obtained);
    TBlockBuffer buffer;
    std::size_t size;
    {
      // The ceiling holds only inside this block, so the checks below can allocate freely.
      AllocationLimit limit{std::size_t(largestAllocation)};
      size = AllocBlockBuffer(buffer, wanted);
    }
    QCOMPARE(qint64(size), obtained);
    // The buffer comes back zero-filled.
    QVERIFY(std::all_of(buffer.get(), buffer.get() + size, [](std::uint8_t b) { return b == 0; }));
  }

  void allocBlockBufferPassesOnWhenNothingFits() {
    TBlockBuffer buffer;
    bool refused = false;
    {
      // With a ceiling of 0 nothing fits; bad_alloc must reach the caller, and the buffer must be
      // left empty.
      AllocationLimit limit{0};
      try {
        AllocBlockBuffer(buffer, 5000);
      } catch (const std::bad_alloc &) {
        refused = true;
      }
    }
    QVERIFY(refused);
    QVERIFY(!buffer);
  }
};

QTEST_GUILESS_MAIN(TestRdbSha1Scramble)
#include "test_rdb_sha1_scramble.moc"
