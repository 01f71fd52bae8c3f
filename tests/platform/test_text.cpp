/*
 * Pins the text helpers that convert between QString and a single-byte code page and that work on
 * lines and searches. The round-trip tests check the byte-to-character mapping in both directions.
 * firstUnencodable reports the first character that the conversion would replace with "?". The
 * remaining tests cover ASCII-only upper-casing, line splitting, searching and CRLF joining.
 */
#include <QTest>

#include "platform/text.h"

class TestText : public QObject {
  Q_OBJECT
 private slots:
  // Each of the 256 byte values maps to a character that converts back to the same byte, so
  // reading and rewriting data loses nothing.
  void everyByteRoundTrips() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    QCOMPARE(text::toBytes(text::fromBytes(all)), all);
  }

  void codePageKeepsTypedPunctuation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("quotes, dash, euro") << QString::fromUtf8("\u201cSmart\u201d quotes \u2014 5 \u20ac")
                                        << QByteArray("\x93Smart\x94 quotes \x97 5 \x80");
    QTest::newRow("letters above 0x9F") << QString::fromUtf8("caf\u00e9 \u00ff") << QByteArray("caf\xe9 \xff");
    // Bytes the code page leaves unassigned come back as the C1 control of the same value and
    // convert back unchanged.
    QTest::newRow("unassigned bytes as C1 controls")
        << QString::fromUtf8("\u0081\u008d\u008f\u0090\u009d") << QByteArray("\x81\x8d\x8f\x90\x9d");
  }
  void codePageKeepsTypedPunctuation() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(text::toBytes(text), bytes);
    QCOMPARE(text::fromBytes(bytes), text);
    QCOMPARE(text::firstUnencodable(text), QString());
  }

  void firstUnencodableNamesTheWholeCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("greek") << QString::fromUtf8("\u03a9mega \u03c3") << QString::fromUtf8("\u03a9")
                           << QByteArray("?mega ?");
    // U+0080 is refused even though its value equals a byte, because byte 0x80 already stands for
    // the euro sign, as the first row shows.
    QTest::newRow("C1 control that has a meaning")
        << QString::fromUtf8("a\u0080b") << QString::fromUtf8("\u0080") << QByteArray("a?b");
    QTest::newRow("after encodable ones")
        << QString::fromUtf8("\u20ac x \u2192") << QString::fromUtf8("\u2192") << QByteArray("\x80 x ?");
    // A character above U+FFFF is two QChars but yields a single "?" and is reported whole.
    QTest::newRow("surrogate pair is one character")
        << QString::fromUtf8("ok \U0001F600!") << QString::fromUtf8("\U0001F600") << QByteArray("ok ?!");
  }
  void firstUnencodableNamesTheWholeCharacter() {
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QByteArray, bytes);
    QCOMPARE(text::firstUnencodable(text), first);
    QCOMPARE(text::toBytes(text), bytes);
  }

  // Only a-z change; é and ÿ keep their values, so the length never changes.
  void upperCaseIsAsciiOnly() {
    const QString in = QString::fromLatin1(
        "abc\xe9\xff"
        "xyz-09");
    const QString out = text::asciiUpper(in);
    QCOMPARE(out, QString::fromLatin1("ABC\xe9\xff"
                                      "XYZ-09"));
    QCOMPARE(out.size(), in.size());
    QCOMPARE(text::asciiUpper(QByteArray("a\xe9z")), QByteArray("A\xe9Z"));
  }

  void splitLines_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("lone cr") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("lone lf") << "a\nb\n" << QStringList{"a", "b"};
    // CR LF counts as one break and a lone CR or LF as one each, so LF followed by CR is two. A
    // final break adds no empty line, and empty input gives an empty list.
    QTest::newRow("mixed with blanks") << "a\n\r\n\rb" << QStringList{"a", "", "", "b"};
    QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no break") << "abc" << QStringList{"abc"};
    // U+2029 and U+2028 also end a line.
    QTest::newRow("a memo's Enter and Shift+Enter")
        << QString::fromUtf8("a\u2029b\u2028c\u2029") << QStringList{"a", "b", "c"};
  }
  void splitLines() {
    QFETCH(QString, input);
    QFETCH(QStringList, lines);
    QCOMPARE(text::splitLines(input), lines);
  }

  // An empty needle returns -1 rather than 0. The third argument is the start position: searching
  // for "c" in abcabc from 3 finds index 5.
  void emptyNeedleIsFoundNowhere() {
    QCOMPARE(text::find("abc", ""), -1);
    QCOMPARE(text::findNoCase("abc", ""), -1);
    QCOMPARE(text::find("abcabc", "c", 3), 5);
    QCOMPARE(text::findNoCase("xx<FoRm", "<form"), 2);
  }

  // Every line, the last included, ends with CR LF, and an empty list gives an empty string.
  void joinWritesCrLfAfterEveryLine() {
    QCOMPARE(text::joinCrLf({"a", "", "b"}), QString("a\r\n\r\nb\r\n"));
    QCOMPARE(text::joinCrLf({}), QString());
  }
};

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
