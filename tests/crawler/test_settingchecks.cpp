// The settings as the crawler takes them: the line count of a keyword memo,
// the search-string count, and the checks of the three numbers.

#include <QTest>

#include "crawler/core/settingchecks.h"
#include "platform/text.h"

class TestSettingChecks : public QObject {
  Q_OBJECT

 private slots:
  // Each memo is split with text::splitLines, and the count is the product of the four line
  // counts.
  void countsLinesAndStrings_data() {
    QTest::addColumn<QStringList>("memos");  // Terms1, Terms2, Bonus1, Bonus2
    QTest::addColumn<qint64>("count");
    QTest::newRow("one line each") << QStringList{"a", "b", "c", "d"} << qint64(1);
    QTest::newRow("two in the outer lists") << QStringList{"a\r\nb", "c", "d", "e\r\nf"} << qint64(4);
    QTest::newRow("an empty list") << QStringList{"a", "", "c", "d"} << qint64(0);
    // A final CR LF, LF or CR ends the last line without adding an empty line after it.
    QTest::newRow("a final line break") << QStringList{"a\r\n", "b\n", "c\r", "d"} << qint64(1);
    // An empty line between two lines counts as a line, giving 3*1*1*1 = 3. A memo holding only
    // "\r\n" gives one empty line.
    QTest::newRow("an empty line between") << QStringList{"a\r\n\r\nb", "c", "d", "e"} << qint64(3);
    QTest::newRow("a list of one empty line") << QStringList{"\r\n", "c", "d", "e"} << qint64(1);
  }
  void countsLinesAndStrings() {
    QFETCH(QStringList, memos);
    QFETCH(qint64, count);
    const KeywordLists lists{text::splitLines(memos[0]), text::splitLines(memos[1]), text::splitLines(memos[2]),
                             text::splitLines(memos[3])};
    QCOMPARE(searchStringCount(lists), count);
  }

  // Ckb and Csec are read as thousands. 2147483 gives 2147483000, which is within 2147483647,
  // while 2147484 goes past it. An empty Ckb is 0, but Csec must be at least 1. Cstring is read as
  // given, from 1 up to the qint64 range.
  void readsTheNumbers_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");  // -1: refused
    const int ckb = int(NumericSetting::Ckb), csec = int(NumericSetting::Csec), cstring = int(NumericSetting::Cstring);
    QTest::newRow("Ckb") << ckb << "200" << qint64(200000);
    QTest::newRow("Ckb 0") << ckb << "0" << qint64(0);
    QTest::newRow("Ckb empty reads as 000") << ckb << "" << qint64(0);
    QTest::newRow("Ckb largest") << ckb << "2147483" << qint64(2147483000);
    QTest::newRow("Ckb past 32 bits") << ckb << "2147484" << qint64(-1);
    QTest::newRow("Ckb negative") << ckb << "-1" << qint64(-1);
    QTest::newRow("Ckb blank") << ckb << " 20" << qint64(-1);
    QTest::newRow("Csec") << csec << "30" << qint64(30000);
    QTest::newRow("Csec 0") << csec << "0" << qint64(-1);
    QTest::newRow("Csec empty") << csec << "" << qint64(-1);
    QTest::newRow("Csec fraction") << csec << "1.5" << qint64(-1);
    QTest::newRow("Csec largest") << csec << "2147483" << qint64(2147483000);
    QTest::newRow("Cstring") << cstring << "1" << qint64(1);
    QTest::newRow("Cstring large") << cstring << "9000000000" << qint64(9000000000);
    QTest::newRow("Cstring 0") << cstring << "0" << qint64(-1);
    QTest::newRow("Cstring empty") << cstring << "" << qint64(-1);
    QTest::newRow("Cstring word") << cstring << "one" << qint64(-1);
    QTest::newRow("Cstring past 64 bits") << cstring << "99999999999999999999" << qint64(-1);
  }
  void readsTheNumbers() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    std::optional<qint64> read;
    switch (NumericSetting(field)) {
      case NumericSetting::Ckb:
        read = pageSizeLimit(text);
        break;
      case NumericSetting::Csec:
        // pageTimeOut gives milliseconds as an int, and the value is widened into read.
        if (const std::optional<int> ms = pageTimeOut(text)) read = *ms;
        break;
      case NumericSetting::Cstring:
        read = firstStringNumber(text);
        break;
    }
    QCOMPARE(read.value_or(-1), value);
  }

  // Only the first bad field is named, in the window's order: Ckb, Csec,
  // Cstring; the window shows the warning for it.
  void namesTheFirstBadField_data() {
    QTest::addColumn<QString>("Ckb");
    QTest::addColumn<QString>("Csec");
    QTest::addColumn<QString>("Cstring");
    QTest::addColumn<int>("refused");  // -1: none
    // Fields are checked in the order Ckb, Csec, Cstring, and only the first refused one is
    // returned; when none is refused the result is empty.
    QTest::newRow("all bad") << "x" << "0" << "0" << int(NumericSetting::Ckb);
    QTest::newRow("time-out and string") << "200" << "0" << "" << int(NumericSetting::Csec);
    QTest::newRow("string") << "200" << "30" << "x" << int(NumericSetting::Cstring);
    QTest::newRow("none") << "200" << "30" << "1" << -1;
  }
  void namesTheFirstBadField() {
    QFETCH(QString, Ckb);
    QFETCH(QString, Csec);
    QFETCH(QString, Cstring);
    QFETCH(int, refused);
    CrawlerSettings settings;
    settings.Ckb = Ckb;
    settings.Csec = Csec;
    settings.Cstring = Cstring;
    const std::optional<NumericSetting> got = refusedSetting(settings);
    QCOMPARE(got ? int(*got) : -1, refused);
  }

  void warnings() {
    QCOMPARE(NumericSettingCaption, QString("Invalid Setting"));
    // Each warning states the same range that its check enforces.
    QCOMPARE(numericSettingWarning(NumericSetting::Csec),
             QString("\"Time out: sec\" must be a whole number from 1 to 2147483."));
    QCOMPARE(numericSettingWarning(NumericSetting::Ckb),
             QString("\"Load Max Size: Kb\" must be a whole number from 0 to 2147483."));
    QCOMPARE(numericSettingWarning(NumericSetting::Cstring),
             QString("\"String #:\" must be a whole number of 1 or more."));
  }
};

QTEST_GUILESS_MAIN(TestSettingChecks)
#include "test_settingchecks.moc"
