/*
 * Checks how TColorMemo colours its text from a list of ColorRule spans and words. The helpers
 * read the format ranges the highlighter leaves in each line's layout and turn them into one
 * letter per character. A whole line's colouring can then be compared as a single string, with
 * later rules, multi-line spans, rule changes and edits checked in turn.
 */
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/gui/colormemo.h"

namespace {

// paint maps each of these colours to a letter by rgb(), so they must differ in rgb() for their
// letters to be told apart.
const QColor kPurple(128, 0, 128), kGreen(0, 128, 0), kTeal(0, 128, 128), kNavy(0, 0, 128), kBlue(0, 0, 255);

// Colour the highlighter gave the character at `column` of line `line`;
// invalid when no rule coloured it.
QColor colorAt(const TColorMemo &memo, int line, int column) {
  const QTextBlock block = memo.document()->findBlockByNumber(line);
  // Returns the colour of the first format range that covers the column; a column that no range
  // covers falls through to an invalid QColor.
  for (const QTextLayout::FormatRange &range : block.layout()->formats())
    if (column >= range.start && column < range.start + range.length) return range.format.foreground().color();
  return {};
}

QString paint(const TColorMemo &memo, int line) {
  const QString text = memo.document()->findBlockByNumber(line).text();
  const QHash<QRgb, QChar> letters{
      {kPurple.rgb(), u'P'}, {kGreen.rgb(), u'G'}, {kTeal.rgb(), u'T'}, {kNavy.rgb(), u'N'}, {kBlue.rgb(), u'B'}};
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    const QColor c = colorAt(memo, line, i);
    // An uncoloured character prints as '.', and a colour missing from the table prints as '?', so
    // an unexpected colour shows up in the compared string.
    out += c.isValid() ? letters.value(c.rgb(), u'?') : QChar(u'.');
  }
  return out;
}

}  // namespace

class TestColorMemo : public QObject {
  Q_OBJECT
 private slots:
  void laterRulesWinAndSpansCrossLines() {
    TColorMemo memo;
    memo.setRules({ColorRule::span("<meta", ">", kPurple, true, Qt::CaseInsensitive),
                   ColorRule::span("\"", "\"", kGreen, false), ColorRule::word("<HEAD>", kNavy),
                   ColorRule::span("<!--", "-->", kTeal, true)});
    memo.setPlainText(
        "<META name=\"x\">z\n"
        "<!-- a \"q\"\n"
        "b --> <HEAD> <head>\n"
        "\"open\n"
        "next\n"
        "<meta\n"
        "a> b");
    // The case-insensitive meta span matches "<META". The later quote rule recolours "x" and its
    // two quotes inside that span, and "z" after ">" stays plain.
    QCOMPARE(paint(memo, 0), QString("PPPPPPPPPPPGGGP."));
    QCOMPARE(paint(memo, 1), QString("TTTTTTTTTT"));
    // The word rule "<HEAD>", made without Qt::CaseInsensitive, colours only the upper-case
    // spelling, so "<head>" stays plain.
    QCOMPARE(paint(memo, 2), QString("TTTTT.NNNNNN......."));
    QCOMPARE(paint(memo, 3), QString("GGGGG"));
    QCOMPARE(paint(memo, 4), QString("...."));
    QCOMPARE(paint(memo, 5), QString("PPPPP"));
    QCOMPARE(paint(memo, 6), QString("PP.."));
  }

  void wordsInsideLongerWordsAndRuleChanges() {
    TColorMemo memo;
    memo.setReadOnly(true);
    memo.setPlainText("xNAME=1 value= FORM form");
    // The text is set before the rules, so setRules must recolour text already there. In "xNAME="
    // the rule matches inside a longer word, and the plain "form" stays uncoloured because the
    // FORM rule is case-sensitive.
    memo.setRules({ColorRule::word("name=", kBlue, Qt::CaseInsensitive),
                   ColorRule::word("value=", kBlue, Qt::CaseInsensitive), ColorRule::word("FORM", kNavy)});
    QCOMPARE(paint(memo, 0), QString(".BBBBB..BBBBBB.NNNN....."));

    // Typing re-colours the edited line.
    QTextCursor cursor(memo.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" FORM");
    // The appended " FORM" brings the line to 29 characters, and columns 25 to 28 take navy
    // without another setRules call.
    QCOMPARE(paint(memo, 0), QString(".BBBBB..BBBBBB.NNNN......NNNN"));

    memo.setRules({});
    // An empty rule list leaves all 29 characters uncoloured.
    QCOMPARE(paint(memo, 0), QString(29, u'.'));
  }
};

QTEST_MAIN(TestColorMemo)
#include "test_colormemo.moc"
