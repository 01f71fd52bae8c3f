#include <QTest>

#include "text.h"

class TestText : public QObject {
  Q_OBJECT
 private slots:
  void everyByteRoundTrips() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    QCOMPARE(text::toBytes(text::fromBytes(all)), all);
  }

  void upperCaseIsAsciiOnly() {
    const QString in = QString::fromLatin1("abc\xe9\xff" "xyz-09");
    const QString out = text::asciiUpper(in);
    QCOMPARE(out, QString::fromLatin1("ABC\xe9\xff" "XYZ-09"));
    QCOMPARE(out.size(), in.size());
    QCOMPARE(text::asciiUpper(QByteArray("a\xe9z")), QByteArray("A\xe9Z"));
  }

  void splitLines_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("lone cr") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("lone lf") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("mixed with blanks") << "a\n\r\n\rb" << QStringList{"a", "", "", "b"};
    QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no break") << "abc" << QStringList{"abc"};
  }
  void splitLines() {
    QFETCH(QString, input);
    QFETCH(QStringList, lines);
    QCOMPARE(text::splitLines(input), lines);
  }

  void emptyNeedleIsFoundNowhere() {
    QCOMPARE(text::find("abc", ""), -1);
    QCOMPARE(text::findNoCase("abc", ""), -1);
    QCOMPARE(text::find("abcabc", "c", 3), 5);
    QCOMPARE(text::findNoCase("xx<FoRm", "<form"), 2);
  }

  void joinWritesCrLfAfterEveryLine() {
    QCOMPARE(text::joinCrLf({"a", "", "b"}), QString("a\r\n\r\nb\r\n"));
    QCOMPARE(text::joinCrLf({}), QString());
  }
};

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
