/*
 * Checks the message and file-dialog helpers in two modes. While a ScriptedAnswerer is alive, each
 * box is recorded and answered from its queue of replies instead of being shown. Without one, real
 * Qt boxes come up, and a zero-delay timer that fires inside the box's modal loop inspects and
 * closes them as a user would. The file also pins how pipe-separated filters become Qt name
 * filters and when a default suffix is added on save.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "platform/gui/messages.h"
#include "tests/support/scriptedanswerer.h"

using messages::BoxKind;

class TestMessages : public QObject {
  Q_OBJECT
 private slots:
  // Replies are used in call order by boxes that take one. The warning and the information box
  // take none, since the first question still gets the Yes. An unusedReplies() of 0 shows the four
  // replies were used up exactly.
  void scriptedBoxesAreRecordedAndAnswered() {
    ScriptedAnswerer answerer;
    answerer.answerYes();
    answerer.answerNo();
    answerer.chooseFile("/tmp/a.mvd");
    answerer.cancelDialog();

    messages::warning("You have no sessions to submit", "Error");
    QVERIFY(messages::question("Replace?", "Confirm"));
    messages::information("Archive is corrupted", "Update");
    QVERIFY(!messages::question("Again?", "Confirm"));
    QCOMPARE(messages::openFileName("Open", "/app/data/custom/", "Database files (*.MVD)|*.MVD", "custom.mvd"),
             QString("/tmp/a.mvd"));
    QCOMPARE(messages::saveFileName("Save", "/app", "x|*.x"), QString());
    QCOMPARE(answerer.unusedReplies(), 0);

    // Nothing scripted: the box is still recorded and answered No / Cancel.
    QVERIFY(!messages::question("Unscripted?", "Q"));
    QCOMPARE(messages::openFileName("", "/", "a|*.a"), QString());

    // Each record reads caption, colon, space, text. File dialogs record only their title, so the
    // untitled open dialog gives ": ".
    QCOMPARE(answerer.shown(),
             QStringList({"Error: You have no sessions to submit", "Confirm: Replace?", "Update: Archive is corrupted",
                          "Confirm: Again?", "Open: ", "Save: ", "Q: Unscripted?", ": "}));
    const QList<BoxKind> kinds{BoxKind::Warning,  BoxKind::Question, BoxKind::Information, BoxKind::Question,
                               BoxKind::OpenFile, BoxKind::SaveFile, BoxKind::Question,    BoxKind::OpenFile};
    // The recorded kind follows the call, not the reply: the unscripted question and open dialog
    // still record Question and OpenFile.
    for (int i = 0; i < kinds.size(); ++i) QCOMPARE(answerer.boxes()[i].kind, kinds[i]);
    // Entry 4 is the openFileName call. Its folder, suggested name and filter are kept as passed,
    // with the filter still in pipe form rather than Qt's.
    const messages::ShownBox &open = answerer.boxes()[4];
    QCOMPARE(open.folder, QString("/app/data/custom/"));
    QCOMPARE(open.filter, QString("Database files (*.MVD)|*.MVD"));
    QCOMPARE(open.fileName, QString("custom.mvd"));
  }

  // The suffix is added only when the file's own name has no dot. A dot in a folder name does not
  // count, so /d.x/page becomes /d.x/page.htm.
  void saveAppendsTheDefaultSuffixOnlyWithoutExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("result");
    QTest::newRow("bare name") << "/d/page"
                               << "/d/page.htm";
    QTest::newRow("own extension") << "/d/page.shtml"
                                   << "/d/page.shtml";
    QTest::newRow("dot in folder only") << "/d.x/page"
                                        << "/d.x/page.htm";
  }
  void saveAppendsTheDefaultSuffixOnlyWithoutExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, result);
    ScriptedAnswerer answerer;
    answerer.chooseFile(chosen);
    // The suffix is passed without its dot; the helper adds the dot, so /d/page gives /d/page.htm.
    QCOMPARE(messages::saveFileName("", "/d", "a|*.a", {}, "htm"), result);
  }

  // Pairs of description and pattern become Qt filters joined by ";;", and ";" separates patterns
  // within one pair. Each pattern gains its upper-case form, plus its lower-case form when it was
  // mixed: *.Ico yields *.Ico *.ICO *.ico. A parenthesised list that matches the pattern is
  // replaced; other descriptions get the list appended; *.* becomes *.
  void filterConversion_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("database") << "Database files (*.MVD)|*.MVD"
                              << "Database files (*.MVD *.mvd)";
    QTest::newRow("html set")
        << "HTML Documents (html,htm)|*.htm*|(shtml,shtm)|*.shtm*|All files (*.*)|*.*"
        << "HTML Documents (html,htm) (*.htm* *.HTM*);;(shtml,shtm) (*.shtm* *.SHTM*);;All files (*)";
    QTest::newRow("several patterns") << "Pictures|*.bmp;*.Ico"
                                      << "Pictures (*.bmp *.BMP *.Ico *.ICO *.ico)";
  }
  void filterConversion() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(messages::qtFilter(filter), qt);
  }

  // A title bar cuts a caption wider than its window; every kind of box is
  // at least as wide as its caption as the title bar shows it.
  void realBoxesHaveRoomForTheirCaption_data() {
    // The kind is stored as an int and cast back to BoxKind in the test.
    QTest::addColumn<int>("kind");
    QTest::newRow("warning") << int(BoxKind::Warning);
    QTest::newRow("question") << int(BoxKind::Question);
    QTest::newRow("information") << int(BoxKind::Information);
    QTest::newRow("error") << int(BoxKind::Error);
  }
  void realBoxesHaveRoomForTheirCaption() {
    QFETCH(int, kind);
    const QString caption = "Sorry the Session Name is being used by this program already";
    int width = 0;
    int titleWidth = 0;
    // The box call blocks until done(0), so the locals captured by reference outlive the lambda.
    // By the time the timer fires, the box is shown and has its width.
    QTimer::singleShot(0, this, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      // On failure QVERIFY records it and returns from the lambda only, not from the test.
      QVERIFY(box);
      QCOMPARE(box->windowTitle(), caption);
      QFont bold = box->font();
      bold.setBold(true);
      // This estimates the title-bar text as the box's font in bold over caption, em dash and
      // application display name.
      titleWidth = QFontMetrics(bold).horizontalAdvance(caption + " \u2014 " + QApplication::applicationDisplayName());
      width = box->width();
      box->done(0);
    });
    // The default branch covers Error, the only other row.
    switch (BoxKind(kind)) {
      case BoxKind::Warning:
        messages::warning("Short.", caption);
        break;
      case BoxKind::Question:
        messages::question("Short?", caption);
        break;
      case BoxKind::Information:
        messages::information("Short.", caption);
        break;
      default:
        messages::error("Short.", caption);
        break;
    }
    // titleWidth > 0 ensures the lambda actually ran, so the comparison is not made between two
    // zeros.
    QVERIFY2(titleWidth > 0 && width > titleWidth, qPrintable(QString("%1 <= %2").arg(width).arg(titleWidth)));
  }

  // Enter presses the question's default button: Yes unless the caller
  // chose No.
  void enterAnswersWithTheDefaultButton_data() {
    QTest::addColumn<bool>("defaultNo");
    QTest::newRow("default Yes") << false;
    QTest::newRow("default No") << true;
  }
  void enterAnswersWithTheDefaultButton() {
    QFETCH(bool, defaultNo);
    // Return is sent to the box itself, so the button it presses is whichever one the box made
    // default.
    QTimer::singleShot(0, this, [] {
      QWidget *box = QApplication::activeModalWidget();
      QVERIFY(box);
      QTest::keyClick(box, Qt::Key_Return);
    });
    // In both rows the expected result is the negation of defaultNo: Yes yields true, No yields
    // false.
    QCOMPARE(messages::question("Proceed?", "Caption",
                                defaultNo ? messages::DefaultButton::No : messages::DefaultButton::Yes),
             !defaultNo);
  }

  // Without an answerer the real Qt boxes come up; a timer plays the user.
  void realQuestionAndDialogWithoutAnswerer() {
    QTimer::singleShot(0, this, [] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      QVERIFY(box);
      QCOMPARE(box->windowTitle(), QString("Caption"));
      QCOMPARE(box->text(), QString("Proceed?"));
      // Clicking the real Yes button makes question() return true.
      box->button(QMessageBox::Yes)->click();
    });
    QVERIFY(messages::question("Proceed?", "Caption"));

    // This timer is started only after the first question has returned, so it fires inside the
    // file dialog's loop.
    QTimer::singleShot(0, this, [] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      // The dialog receives the filter already converted, as in filterConversion.
      QCOMPARE(dialog->nameFilters(), QStringList{"Database files (*.MVD *.mvd)"});
      QCOMPARE(dialog->windowTitle(), QString("Pick"));
      // The file does not exist; the helper still returns the selected path unchanged.
      dialog->selectFile(QDir::temp().filePath("typed-but-missing.mvd"));
      static_cast<QDialog *>(dialog)->accept();
    });
    QCOMPARE(messages::openFileName("Pick", QDir::tempPath(), "Database files (*.MVD)|*.MVD"),
             QDir::temp().filePath("typed-but-missing.mvd"));
  }
};

// QTEST_MAIN creates a QApplication, which the real boxes and dialogs need.
QTEST_MAIN(TestMessages)
#include "test_messages.moc"
