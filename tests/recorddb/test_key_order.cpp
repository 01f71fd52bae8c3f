/*
 * Checks that CompareKeys gives one fixed order whatever the environment. A shortcut for printable
 * ASCII is compared, by sign, with the collator-based comparison. The keys from KeyOrderSample,
 * sorted under the case rule, must match a pinned list, and the case-ignoring rule must be that
 * same order with case variants made equal. A separate dump program, run under several locales,
 * must print the same sorted keys that Sorted and HexLines build here.
 */
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <random>

#include <unicode/ucol.h>

#include "recorddb/engine/key_compare.h"
#include "tests/recorddb/key_order_keys.h"

namespace {

// A stable sort, so keys that tie under the case-ignoring rule keep their sample order and the
// expected output is always the same.
std::vector<std::string> Sorted(bool caseSensitive) {
  auto keys = KeyOrderSample();
  std::stable_sort(keys.begin(), keys.end(), [caseSensitive](const std::string &a, const std::string &b) {
    return rdb::CompareKeys(a, b, caseSensitive) < 0;
  });
  return keys;
}

// What the dump tool prints for one rule.
QStringList HexLines(const std::vector<std::string> &keys) {
  QStringList lines;
  // Each key becomes a line of two hex digits per byte, for example "ab" becomes "6162", so no
  // text encoding is involved.
  for (const auto &key : keys) lines << QString::fromLatin1(QByteArray::fromStdString(key).toHex());
  return lines;
}

std::string Folded(std::string key) {
  // Folds each byte with FoldKeyByte; two keys equal under the case-ignoring rule must have equal
  // folded forms.
  for (auto &c : key) c = static_cast<char>(rdb::FoldKeyByte(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

class TestKeyOrder : public QObject {
  Q_OBJECT
 private slots:
  // Keys of printable ASCII take a shorter way than asking the collator; on
  // every pair of such characters, and on random keys with shared starts,
  // case variants and punctuation, and a few with other bytes anywhere (which
  // must not take it), the two agree on every comparison, with either case
  // rule.
  void asciiKeysCompareAsTheCollatorDoes() {
    // Only the sign of each result matters, so the two functions may return different magnitudes.
    const auto agree = [](const std::string &a, const std::string &b) {
      for (const bool caseSensitive : {false, true}) {
        const int fast = rdb::CompareKeys(a, b, caseSensitive);
        const int slow = rdb::CompareKeysByCollator(a, b, caseSensitive);
        // (x > 0) - (x < 0) maps any int to -1, 0 or 1.
        if ((fast > 0) - (fast < 0) != (slow > 0) - (slow < 0)) return false;
      }
      return true;
    };
    const auto pair = [](const std::string &a, const std::string &b) {
      return QString("'%1' against '%2'").arg(QString::fromStdString(a), QString::fromStdString(b));
    };
    // Every pair of printable single-character keys, 95 × 95 in all, from space to tilde.
    for (char x = 0x20; x < 0x7F; ++x)
      for (char y = 0x20; y < 0x7F; ++y) QVERIFY2(agree({x}, {y}), qPrintable(pair({x}, {y})));
    std::mt19937 random(5);
    const auto randomKey = [&] {
      std::string key;
      const std::size_t length = random() % 6;
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned pick = random() % 4;
        // A few bytes outside printable ASCII; a character takes one only one time in 80, so most
        // random keys stay on the shortcut.
        const char others[] = "\xE4\xC4\x80\x01\x7F";
        // A quarter of the characters are any printable byte; the rest come from small sets of
        // lowercase letters, capitals and digits, which makes near-equal keys common.
        key += pick == 0   ? (random() % 20 == 0 ? others[random() % 5] : char(0x20 + random() % 95))
               : pick == 1 ? char('a' + random() % 3)
               : pick == 2 ? char('A' + random() % 3)
                           : char('0' + random() % 3);
      }
      return key;
    };
    for (int round = 0; round < 200000; ++round) {
      const std::string a = randomKey();
      // Half the time b starts with a prefix of a, so comparisons often reach past a shared start.
      std::string b = random() % 2 ? a.substr(0, random() % (a.size() + 1)) + randomKey() : randomKey();
      QVERIFY2(agree(a, b), qPrintable(pair(a, b)));
    }
  }

  void caseRuleHasOnePinnedOrder() {
    // Lowercase precedes the capitalised and all-capital forms, and digits compare one by one with
    // space below them, so "item 2" < "item10" < "item2".
    const std::vector<std::string> pinned = {"!bang",
                                             "#hash",
                                             "~tilde",
                                             "\x80uro",
                                             "12",
                                             "123",
                                             "\x01"
                                             "ab",
                                             "ab",
                                             "\xAA"
                                             "b",
                                             "\xE5ngstr\xF6m",
                                             "apple",
                                             "Apple",
                                             "APPLE",
                                             "\xE4pple",
                                             "\xC4pple",
                                             "b",
                                             "B",
                                             "cafe",
                                             "CAFE",
                                             "caf\xE9",
                                             "co_op",
                                             "co-op",
                                             "coop",
                                             "istanbul",
                                             "Istanbul",
                                             "item 2",
                                             "item10",
                                             "item2",
                                             "\x9A"
                                             "ek",
                                             "\x8A"
                                             "ek",
                                             "ss",
                                             "SS",
                                             "\xDF",
                                             "\xFFgrec",
                                             "\x9Fgrec",
                                             "zoo",
                                             "zz"};
    // The sample must consist of exactly these keys, and the case rule must put them in this
    // order.
    QCOMPARE(Sorted(true), pinned);
    // The order is strictly increasing: no two pinned keys are equal under the case rule, so the
    // stable sort hides no ties.
    for (std::size_t i = 1; i < pinned.size(); ++i) QVERIFY(rdb::CompareKeys(pinned[i - 1], pinned[i], true) < 0);
  }

  // The case rule refines the case-ignoring one: along the pinned order the
  // case-ignoring comparison never goes down, and it calls two keys equal
  // exactly when they differ only in letter case.
  void caseIgnoringRuleIsTheSameOrderWithCaseVariantsEqual() {
    const auto ordered = Sorted(true);
    // Neighbours in the case order are at most equal under the case-ignoring rule, which never
    // reverses them.
    for (std::size_t i = 1; i < ordered.size(); ++i) QVERIFY(rdb::CompareKeys(ordered[i - 1], ordered[i], false) <= 0);
    for (const auto &a : ordered)
      for (const auto &b : ordered) {
        const bool equal = rdb::CompareKeys(a, b, false) == 0;
        // Over every ordered pair, equality under the case-ignoring rule must coincide with equal
        // folded bytes.
        QCOMPARE(equal, Folded(a) == Folded(b));
        // Swapping the arguments must negate the result exactly, including zero.
        QCOMPARE(rdb::CompareKeys(a, b, false), -rdb::CompareKeys(b, a, false));
      }
    // The case-ignoring rule makes these two keys equal.
    QCOMPARE(rdb::CompareKeys("Istanbul", "ISTANBUL", false), 0);
    // These pairs differ by more than letter case, so they stay unequal under the case-ignoring
    // rule.
    QVERIFY(rdb::CompareKeys("\xDF", "ss", false) != 0);
    QVERIFY(rdb::CompareKeys("\xAA"
                             "b",
                             "ab", false) != 0);
    QVERIFY(rdb::CompareKeys("\x01"
                             "ab",
                             "ab", false) != 0);
  }

  // A plain locale collator would fail the next test: Swedish puts a-ring
  // after z.
  void sampleTellsLocalesApart() {
    UErrorCode status = U_ZERO_ERROR;
    // ucol_open reports failure through status, which is checked before the collator is used.
    UCollator *swedish = ucol_open("sv_SE", &status);
    QVERIFY(U_SUCCESS(status));
    const std::u16string aRing = u"\u00E5ngstr\u00F6m";
    const std::u16string zz = u"zz";
    // ICU's Swedish collator puts this word after "zz".
    QCOMPARE(ucol_strcoll(swedish, aRing.data(), int32_t(aRing.size()), zz.data(), int32_t(zz.size())), UCOL_GREATER);
    ucol_close(swedish);
    // CompareKeys puts it before "zz".
    QVERIFY(rdb::CompareKeys("\xE5ngstr\xF6m", "zz", false) < 0);
  }

  void sameOrderWhateverTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("icuDefault");
    // Each row gives the locale to set in the environment and the ICU default locale the child
    // should report for it.
    QTest::newRow("C") << "C"
                       << "en_US_POSIX";
    QTest::newRow("Swedish") << "sv_SE.UTF-8"
                             << "sv_SE";
    QTest::newRow("Turkish") << "tr_TR.UTF-8"
                             << "tr_TR";
  }
  void sameOrderWhateverTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, icuDefault);
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both LC_ALL and LANG are set to the row's locale.
    env.insert("LC_ALL", locale);
    env.insert("LANG", locale);
    dump.setProcessEnvironment(env);
    // The child inherits the changed environment and gets no arguments.
    dump.start(KEY_ORDER_DUMP, {});
    // It waits at most 30 seconds, so a hang fails the slot instead of blocking it.
    QVERIFY(dump.waitForFinished(30000));
    QCOMPARE(dump.exitCode(), 0);
    // The output is read as Latin-1 and split on newlines, dropping the empty piece after the last
    // newline.
    const QStringList lines = QString::fromLatin1(dump.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The setting reached the child: its ICU default locale follows it.
    QCOMPARE(lines.value(0), icuDefault);
    // Expected output: the case-ignoring hex lines, a "--" separator, then the case-rule hex
    // lines.
    QStringList expected = HexLines(Sorted(false));
    expected << "--" << HexLines(Sorted(true));
    QCOMPARE(lines.mid(1), expected);
  }
};

QTEST_GUILESS_MAIN(TestKeyOrder)
#include "test_key_order.moc"
