/*
 * Tests the keyword query helpers. searchStringCount(lists) is the product of the four list sizes,
 * held at the qint64 maximum when it would be larger. combinationAt maps a 1-based number m to one
 * index per list, with the last list changing fastest. BuildQuery encodes that combination's lines
 * and joins them in parentheses with "+and+"; when there is no m-th combination it returns false
 * and leaves the text as it was. readThousands reads a field of digits as a number of thousands,
 * up to a limit.
 */
#include <QTest>

#include "crawler/core/crawlersettings.h"
#include "crawler/core/keywordquery.h"

Q_DECLARE_METATYPE(KeywordLists)

class TestKeywordQuery : public QObject {
  Q_OBJECT

 private slots:
  // The list sizes 2, 1, 1, 2 give four queries. Because the last list changes first, m = 3 gives
  // m - 1 = 2 = 1*2 + 0, which takes "b" and "p".
  void numbersCombinationsTerms1Outermost_data() {
    QTest::addColumn<qint64>("m");
    QTest::addColumn<QString>("query");
    QTest::newRow("1") << qint64(1) << "(a)+and+(x)+and+(y)+and+(p)";
    QTest::newRow("2") << qint64(2) << "(a)+and+(x)+and+(y)+and+(q)";
    QTest::newRow("3") << qint64(3) << "(b)+and+(x)+and+(y)+and+(p)";
    QTest::newRow("4") << qint64(4) << "(b)+and+(x)+and+(y)+and+(q)";
  }
  void numbersCombinationsTerms1Outermost() {
    QFETCH(qint64, m);
    QFETCH(QString, query);
    const KeywordLists lists{{"a", "b"}, {"x"}, {"y"}, {"p", "q"}};
    QCOMPARE(searchStringCount(lists), qint64(4));
    // BuildQuery must replace this text, not add to it.
    QString text = "previous";
    QVERIFY(BuildQuery(lists, m, text));
    QCOMPARE(text, query);
  }

  void combinationOrderOverAllFourLists() {
    const KeywordLists lists{{"a", "b"}, {"c", "d", "e"}, {"f", "g"}, {"h", "i", "j"}};
    QCOMPARE(searchStringCount(lists), qint64(36));
    // m - 1 = ((i*B + j)*C + k)*D + l
    QCOMPARE(*combinationAt(lists, 1), (KeywordCombination{0, 0, 0, 0}));
    QCOMPARE(*combinationAt(lists, 2), (KeywordCombination{0, 0, 0, 1}));
    QCOMPARE(*combinationAt(lists, 4), (KeywordCombination{0, 0, 1, 0}));
    QCOMPARE(*combinationAt(lists, 7), (KeywordCombination{0, 1, 0, 0}));
    // For m = 19, m - 1 = 18 = 1*(3*2*3), so only the first list's index moves.
    QCOMPARE(*combinationAt(lists, 19), (KeywordCombination{1, 0, 0, 0}));
    // For m = 36, m - 1 = 35 = ((1*3 + 2)*2 + 1)*3 + 2, which is the last index in every list.
    QCOMPARE(*combinationAt(lists, 36), (KeywordCombination{1, 2, 1, 2}));
  }

  // No row has an m-th combination. An empty list makes the count 0, and m must lie in 1..count,
  // which here is 1..1.
  void noCombinationLeavesTheText_data() {
    QTest::addColumn<KeywordLists>("lists");
    QTest::addColumn<qint64>("m");
    const KeywordLists one{{"a"}, {"b"}, {"c"}, {"d"}};
    QTest::newRow("empty list, T = 0") << KeywordLists{{"a"}, {}, {"c"}, {"d"}} << qint64(1);
    QTest::newRow("m = 0") << one << qint64(0);
    QTest::newRow("m below 0") << one << qint64(-3);
    QTest::newRow("m = T + 1") << one << qint64(2);
  }
  void noCombinationLeavesTheText() {
    QFETCH(KeywordLists, lists);
    QFETCH(qint64, m);
    QString text = "(old)";
    QVERIFY(!BuildQuery(lists, m, text));
    QCOMPARE(text, QString("(old)"));
  }

  void oneLineEachMakesOneQuery() {
    const KeywordLists lists{{"a"}, {"b"}, {"c"}, {"d"}};
    QCOMPARE(searchStringCount(lists), qint64(1));
    QString text;
    QVERIFY(BuildQuery(lists, 1, text));
    QCOMPARE(text, QString("(a)+and+(b)+and+(c)+and+(d)"));
    // The query goes into the URL as given, between a fixed path and fixed trailing parameters.
    QCOMPARE(engineQueryUrl("http://127.0.0.1:8741/altavista", text),
             QString("http://127.0.0.1:8741/altavista/cgi-bin/query?pg=aq&q=(a)+and+(b)+and+(c)+and+(d)"
                     "&r=ffa&stq=0&c9k"));
  }

  void countHoldsAtTheLargestNumber() {
    // 70000^4 is about 2.4e19, which is past the qint64 maximum of about 9.2e18, so the count must
    // stop at the maximum rather than wrap.
    const QStringList many(70000, "x");
    QCOMPARE(searchStringCount({many, many, many, many}), std::numeric_limits<qint64>::max());
  }

  // Spaces become "+". Letters, digits and * - . _ stay as they are. Every other character becomes
  // %XX in upper-case hex, and a Latin-1 character is written as one byte.
  void keywordLinesAreEncoded_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "free"
                           << "free";
    QTest::newRow("space and &") << "free links & more"
                                 << "free+links+%26+more";
    QTest::newRow("kept") << "a*b-c._9Z"
                          << "a*b-c._9Z";
    QTest::newRow("reserved") << "\"x\"(y)+%=?#/~"
                              << "%22x%22%28y%29%2B%25%3D%3F%23%2F%7E";
    QTest::newRow("8-bit") << QString::fromLatin1("caf\xe9") << "caf%E9";
  }
  void keywordLinesAreEncoded() {
    QFETCH(QString, line);
    QFETCH(QString, encoded);
    QCOMPARE(encodeKeywordLine(line), encoded);
    QString text;
    QVERIFY(BuildQuery({{line}, {"b"}, {"c"}, {"d"}}, 1, text));
    QCOMPARE(text, "(" + encoded + ")+and+(b)+and+(c)+and+(d)");
  }

  // The digits are multiplied by 1000, and an empty field reads as 0. A sign, a blank, a fraction,
  // an overflow or a result above the limit gives no value. "1000" gives 1000000, which equals the
  // limit and is kept; "1001" gives 1001000 and is refused.
  void numericFieldsReadAsThousands_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("value");  // -1: refused
    QTest::newRow("200") << "200" << qint64(1000000) << qint64(200000);
    QTest::newRow("empty is 0") << "" << qint64(1000000) << qint64(0);
    QTest::newRow("0") << "0" << qint64(1000000) << qint64(0);
    QTest::newRow("leading zeros") << "007" << qint64(1000000) << qint64(7000);
    QTest::newRow("at the limit") << "1000" << qint64(1000000) << qint64(1000000);
    QTest::newRow("over the limit") << "1001" << qint64(1000000) << qint64(-1);
    QTest::newRow("sign") << "-5" << qint64(1000000) << qint64(-1);
    QTest::newRow("space") << " 5" << qint64(1000000) << qint64(-1);
    QTest::newRow("fraction") << "1.5" << qint64(1000000) << qint64(-1);
    QTest::newRow("huge") << "99999999999999999999999" << std::numeric_limits<qint64>::max() << qint64(-1);
  }
  void numericFieldsReadAsThousands() {
    QFETCH(QString, field);
    QFETCH(qint64, limit);
    QFETCH(qint64, value);
    const std::optional<qint64> read = readThousands(field, limit);
    QCOMPARE(read.value_or(-1), value);
  }
};

QTEST_APPLESS_MAIN(TestKeywordQuery)
#include "test_keywordquery.moc"
