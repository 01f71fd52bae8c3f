/*
 * Tests GrepMatchText, a byte-pattern matcher with its own small syntax, against a table of cases
 * and against the reference matcher in rdbfuzz. Every table row is checked by both
 * implementations, so the reference is pinned to the same answers. The random test then feeds
 * generated inputs through the fuzz check and counts matches to show that both outcomes occur.
 */
#include <QTest>

#include <random>
#include <string>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/fuzz/rdb_fuzz_checks.h"

using rdb::GrepMatchText;

class TestGrepMatch : public QObject {
  Q_OBJECT

 private slots:
  void matches_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("expected");
    // Rows default to case-insensitive and not whole-word; those two options come after the
    // expected result.
    const auto row = [](const char *name, const QByteArray &pattern, const QByteArray &text, bool expected,
                        bool caseSensitive = false, bool wholeWord = false) {
      QTest::newRow(name) << pattern << text << caseSensitive << wholeWord << expected;
    };
    row("literal inside", "abc", "xxabcxx", true);
    row("case folded", "ABC", "xabcx", true);
    row("case kept", "ABC", "xabcx", false, true);
    // Case folding covers only A-Z, so 0xC9 and 0xE9 stay distinct.
    row("only A-Z fold", "\xC9", "\xE9", false);
    row("start anchor elsewhere", "^abc", "xabc", false);
    row("start anchor at start", "^abc", "abcx", true);
    // Every start position is tried, so $ is satisfied by the second abc.
    row("end anchor, second occurrence", "abc$", "abcabc", true);
    row("end anchor not at end", "abc$", "abcx", false);
    // % and & treat @ differently: @ may come before a word start but may not follow a word end.
    row("word start at start", "%abc", "abc", true);
    row("word start after space", "%abc", "x abc", true);
    row("word start after @", "%abc", "@abc", true);
    row("word start inside a word", "%abc", "xabc", false);
    row("word end at end", "abc&", "abc", true);
    row("word end before space", "abc&", "abc def", true);
    row("word end before dot", "abc&", "abc.", true);
    row("word end before letter", "abc&", "abcd", false);
    row("word end before @", "abc&", "abc@", false);
    // The classes as these rows use them: :d matches a digit, :a a letter, :n a non-letter, and ":
    // " a separator, where a comma counts but a space does not.
    row("two digits", ":d:d", "a12", true);
    row("digits apart", ":d:d", "a1b2", false);
    row("letter", "1:a", "1Q", true);
    row("non-letter digit", "x:n", "x1", true);
    row("non-letter letter", "x:n", "xq", false);
    row("separator", "a: ", "a,", true);
    row("separator is not space", "a: ", "a b", false);
    row("range", "[a-c]x", "bx", true);
    row("negated range outside", "[^a-c]x", "dx", true);
    // A negated set matches any byte outside it, a caret included.
    row("negated range caret", "[^a-c]x", "^x", true);
    row("negated range inside", "[^a-c]x", "bx", false);
    row("range bounds folded", "[A-Z]", "q", true);
    // . matches any byte except CR and LF.
    row("dot skips LF", "a.c", "a\nc", false);
    row("dot skips CR", "a.c", "a\rc", false);
    row("dot", "a.c", "abc", true);
    row("empty pattern", "", "abc", false);
    row("empty text", "abc", "", false);
    row("anchor alone", "^", "abc", false);
    row("end anchor alone", "$", "abc", false);
    // The text is read only up to its first zero byte, so the cd after it is never seen.
    row("text ends at its zero byte", "cd", QByteArray("ab\0cd", 5), false);
    row("single backslash", "a\\b", "a\\b", true);
    // Two backslashes quote the next byte, while a single backslash is literal.
    row("quoted character", "\\\\[", "x[", true);
    row("quoted anchor", "\\\\^a", "x^a", true);
    row("whole word", "abc", "x abc y", true, false, true);
    // A following digit counts as a word boundary for the whole-word option.
    row("whole word before digit", "abc", "abc1", true, false, true);
    row("whole word inside", "abc", "xabc", false, false, true);
    row("whole word before letter", "abc", "abcd", false, false, true);
    // Invalid patterns let every text pass, an empty one too.
    row("caret inside", "ab^", "zzz", true);
    // Forms that make a pattern invalid: ^ not at the start, $ not at the end, a trailing % or :,
    // an unknown class, and an unclosed set.
    row("dollar inside", "a$b", "zzz", true);
    row("percent at end", "x%", "zzz", true);
    row("unknown class", ":q", "zzz", true);
    row("colon at end", "a:", "zzz", true);
    row("unclosed set", "[abc", "zzz", true);
    row("invalid pattern, empty text", "a$b", "", true);
    // The end of the text is tested by the end codes alone.
    row("negated set at the end", "x[^a]", "x", false);
    // Codes that must consume a byte fail at the end of the text instead of matching there.
    row("separator at the end", "a: ", "a", false);
    row("non-letter at the end", "a:n", "a", false);
    row("dot at the end", "a.", "a", false);
    row("trailing double backslash, no backslash", "a\\\\", "a", false);
    row("trailing double backslash", "a\\\\", "a\\", true);
    // Inside a set.
    row("anchors are members", "[$^%&]x", "&x", true);
    row("caret member", "[a^]", "^", true);
    // After a range, - is a plain member, so [a-c-e] holds a to c, - and e.
    row("dash after a range", "[a-c-e]", "-", true);
    row("dash after a range, no range", "[a-c-e]", "d", false);
    row("dash after a range, then member", "[a-c-e]", "e", true);
    row("dash first", "[-a]", "-", true);
    row("dash last", "[a-]", "-", true);
    // A reversed range matches nothing, not even its own bounds.
    row("reversed range, inside", "[c-a]", "b", false);
    row("reversed range, bound", "[c-a]", "c", false);
    row("control characters are members", "[\x01\x0e-\x0f]", "a\x0f", true);
    row("control characters only", "[\x01\x0e]", "abc", false);
    // The quoted ] becomes a member rather than closing the set.
    row("quoted closing bracket", "[\\\\]]", "]", true);
    row("empty negated set", "[^]", "q", true);
  }
  void matches() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWord);
    QFETCH(bool, expected);
    const std::string p = pattern.toStdString();
    const std::string t = text.toStdString();
    // Both implementations must give the expected answer.
    QCOMPARE(GrepMatchText(t, p, caseSensitive, wholeWord), expected);
    QCOMPARE(rdbfuzz::ReferenceGrepMatch(t, p, caseSensitive, wholeWord), expected);
  }

  // Random patterns over the syntax's own characters against random texts:
  // the matcher agrees with the reference that reads the pattern as it goes.
  void agreesWithTheReference() {
    // The alphabet covers every syntax character, plus letters, class letters, @, LF and a control
    // byte.
    const std::string alphabet = "ab-AB^$%&.:[]\\ dn@\n\x01";
    // The fixed seed makes every run produce the same 20000 inputs.
    std::mt19937 random(13);
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
      // Byte 0 carries the flags (bit 0 case-sensitive, bit 1 whole word) and byte 1 the pattern
      // length; pattern and text bytes follow. The same layout is decoded again below.
      std::string input(2, '\0');
      input[0] = char(random() % 4);
      const std::size_t patternLength = random() % 9;
      input[1] = char(patternLength);
      // The bound is re-drawn on each pass but never falls below patternLength, so the input
      // always holds the whole pattern followed by a text of varying length.
      for (std::size_t i = 0; i < patternLength + random() % 9; ++i) input += alphabet[random() % alphabet.size()];
      const auto *data = reinterpret_cast<const std::uint8_t *>(input.data());
      // An empty result means the check found no fault. Otherwise the fault text is reported with
      // the input in hex so the case can be replayed.
      const std::string fault = rdbfuzz::CheckGrepMatch(data, input.size());
      QVERIFY2(fault.empty(),
               qPrintable(QString::fromStdString(fault) + " for " + QByteArray::fromStdString(input).toHex()));
      // The text is whatever follows the pattern bytes.
      const std::string text = input.substr(2 + std::min(patternLength, input.size() - 2));
      matched += GrepMatchText(text, input.substr(2, patternLength), input[0] & 1, input[0] & 2);
    }
    // Both outcomes are common, so the agreement says something.
    QVERIFY(matched > 2000 && matched < 18000);
  }
};

QTEST_GUILESS_MAIN(TestGrepMatch)
#include "test_grep_match.moc"
