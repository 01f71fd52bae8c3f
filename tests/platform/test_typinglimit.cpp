// Single-line edits: limits that bind the user's typing (and pasting) but
// not the program, and pasted line breaks turned into spaces.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "platform/gui/typinglimit.h"

class TestTypingLimit : public QObject {
  Q_OBJECT
 private slots:
  // A paste longer than the room left keeps its first part, as typing it
  // would have; the cursor stays after what was kept.
  void pasteIsCutAtTheLimit_data() {
    QTest::addColumn<int>("limit");  // 0: none
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selected");  // characters selected from the cursor on, replaced by the paste
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");
    QTest::newRow("at the end") << 7 << "abc" << 3 << 0 << "0123456789"
                                << "abc0123" << 7;
    QTest::newRow("in the middle") << 7 << "abc" << 1 << 0 << "0123456789"
                                   << "a0123bc" << 5;
    QTest::newRow("over a selection") << 8 << "abcdef" << 1 << 3 << "0123456789"
                                      << "a01234ef" << 6;
    QTest::newRow("fits") << 7 << "abc" << 3 << 0 << "0123"
                          << "abc0123" << 7;
    QTest::newRow("full already") << 7 << "abcdefg" << 2 << 0 << "012"
                                  << "abcdefg" << 2;
    // Each line break, CR LF included, is one space; the cut comes after.
    QTest::newRow("line breaks, no limit") << 0 << "ab" << 1 << 0 << "1\r\n2\n3\r4\r\n"
                                           << "a1 2 3 4 b" << 9;
    QTest::newRow("line breaks, then the limit") << 7 << "abc" << 3 << 0 << "1\r\n2\r\n3"
                                                 << "abc1 2 " << 7;
  }
  void pasteIsCutAtTheLimit() {
    QFETCH(int, limit);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(int, selected);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);
    QLineEdit edit;
    if (limit > 0)
      limitTyping(&edit, limit);
    else
      noLengthLimit(&edit);
    edit.setText(before);
    edit.setSelection(cursor, selected);
    if (selected == 0) edit.setCursorPosition(cursor);
    QApplication::clipboard()->setText(pasted);
    edit.paste();
    QCOMPARE(edit.text(), after);
    QCOMPARE(edit.cursorPosition(), cursorAfter);
  }

  void typingStopsAtTheLimitButTheProgramDoesNot() {
    QLineEdit edit;
    limitTyping(&edit, 3);
    QTest::keyClicks(&edit, "abcdef");
    QCOMPARE(edit.text(), QString("abc"));
    edit.setText("set by the program");
    QCOMPARE(edit.text(), QString("set by the program"));
    // Longer than the limit: it may shrink or change in place, not grow.
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, "m");
    QCOMPARE(edit.text(), QString("set by the progra"));
    edit.setSelection(0, 1);
    QTest::keyClicks(&edit, "S");
    QCOMPARE(edit.text(), QString("Set by the progra"));
    // Nor does the edit change a line break the program sets.
    QLineEdit open;
    noLengthLimit(&open);
    open.setText(QString("two\r\nlines\n") + QString(40000, 'x'));
    QCOMPARE(open.text(), QString("two\r\nlines\n") + QString(40000, 'x'));
  }
};

QTEST_MAIN(TestTypingLimit)
#include "test_typinglimit.moc"
