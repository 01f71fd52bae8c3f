// Nothing is lost without a word: closing the main window asks while work is
// going or changes are unsaved, a second program on one application
// directory is refused, and the other windows open where they can be used.

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/windows.h"
#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "metatags/window/metacreator.h"
#include "platform/gui/pathlabel.h"
#include "recorddb/view/memotext.h"
#include "tests/app/windowof.h"
#include "tests/support/fakeserver.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/spider/spiderrun.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/siteinfopage.h"
#include "workbench/window/sitenames.h"
#include "workbench/window/sourceviewer.h"

namespace {

const QString kUnsaved = QStringLiteral("The site database has changes that are not saved.");
const QString kLost =
    QStringLiteral("The site database has changes that will be lost: a built-in database can not be saved.");
const QString kAsk = QStringLiteral("\n\nClose the program anyway?");

// Start-up's files, and a custom database to change and save.
void layOut(const TempAppDir &app) {
  app.writeFile("help/help.htm", "<html><body>help</body></html>");
  app.writeFile("data/data.mvc", {});
  app.writeFile("data/engines.mvc", {});
  app.writeFile("data/custom/mine.mvd", "Zeta|http://zeta.example/|http://zeta.example/add\r\n");
  for (const char *folder : {"data/session", "data/meta", "reports"}) app.writeFile(QString(folder) + "/.keep", {});
}

}  // namespace

class TestCloseAndStart : public QObject {
  Q_OBJECT
  QString startDir_ = QDir::currentPath();

 private slots:
  void cleanup() { QDir::setCurrent(startDir_); }

  // Each row: what is going on when the window is closed, the question
  // asked (none when empty) and the answer.
  void closeAsksOnlyWhenWorkWouldBeLost_data() {
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    QTest::newRow("idle") << ""
                          << "" << false;
    QTest::newRow("site added, No stays") << "add" << kUnsaved << false;
    QTest::newRow("site added, Yes closes") << "add" << kUnsaved << true;
    QTest::newRow("site added and saved") << "add save"
                                          << "" << false;
    QTest::newRow("site deleted") << "delete" << kUnsaved << false;
    // "Save" refuses a built-in database: the question offers no save.
    QTest::newRow("built-in database, site added") << "builtin add" << kLost << false;
    QTest::newRow("all engines, site added") << "allengines add" << kLost << false;
    QTest::newRow("another database loaded since") << "add reload"
                                                   << "" << false;
    QTest::newRow("spider running") << "spider"
                                    << "The spider is running." << false;
    QTest::newRow("crawler running") << "crawler"
                                     << "The crawler is running." << false;
    QTest::newRow("crawler found a site") << "found"
                                          << "The crawler's site list has sites that are not saved." << false;
    QTest::newRow("crawler found a site and saved it") << "found listsave"
                                                       << "" << false;
    QTest::newRow("spider running and site added") << "spider add"
                                                   << "The spider is running.\n" + kUnsaved << true;
  }
  void closeAsksOnlyWhenWorkWouldBeLost() {
    QFETCH(QString, work);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    TempAppDir app;
    layOut(app);
    fake::FakeServer server;
    QVERIFY(server.listen());
    server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    app.writeFile("corvanti.ini", "[Settings]\r\nEngineRoot=" + server.url("/altavista").toLatin1() + "\r\n");
    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    TOakhorn_FFA *w = windowOf<TOakhorn_FFA>(windows);
    TFFA_Crawler *crawler = windowOf<TFFA_Crawler>(windows);
    if (work.contains("allengines"))
      w->loadAllEngines();
    else if (!work.contains("builtin"))
      w->openCustomDatabase(app.filePath("data/custom/mine.mvd"));
    if (work.contains("spider")) QVERIFY(w->spider->start(server.url("/")));
    if (work.contains("crawler")) {
      w->database->BitBtn2->click();
      TCustomQ *settings = windowOf<TCustomQ>(windows);
      for (QPlainTextEdit *terms : {settings->Terms1, settings->Terms2, settings->Bonus1, settings->Bonus2})
        setMemoText(*terms, "free");
      settings->Csec->setText("2");
      settings->Ckb->setText("50");
      answers.chooseFile(app.filePath("data/custom/found"));
      crawler->FileNew->click();
      crawler->SubStart->click();
      QVERIFY(crawler->crawlerRun().running());
    }
    if (work.contains("found")) {
      w->database->BitBtn2->click();
      answers.chooseFile(app.filePath("data/custom/found"));
      crawler->FileNew->click();
      QStringList rows(38);
      rows[0] = "Theta";
      rows[1] = "http://theta.example/links.htm";
      crawler->siteList().setRows(rows);
      QVERIFY(crawler->siteList().StoreFormRecord());
    }
    if (work.contains("listsave")) QVERIFY(crawler->siteList().Save());
    if (work.contains("add")) {
      w->database->Site_Name->setText("Eta");
      w->database->BaseAdd->click();
    }
    if (work.contains("delete")) {
      w->database->KeyList->setCurrentRow(0);
      w->database->BaseDelete->click();
    }
    if (work.contains("save")) w->database->BitBtn4->click();
    if (work.contains("reload")) w->openCustomDatabase(app.filePath("data/custom/mine.mvd"));
    answers.clear();

    if (yes) answers.answerYes();
    const bool closes = question.isEmpty() || yes;
    QCOMPARE(w->close(), closes);
    QCOMPARE(answers.shown(), question.isEmpty() ? QStringList{} : QStringList{"Close: " + question + kAsk});
    // Refused: the work goes on.
    if (work.contains("spider") && !closes) QVERIFY(w->spider->running());
    if (work.contains("crawler") && !closes) QVERIFY(crawler->crawlerRun().running());
  }

  // The close question's default button is No: Enter keeps the program and
  // its unsaved work.
  void enterAtTheCloseQuestionKeepsTheProgram() {
    TempAppDir app;
    layOut(app);
    QDir::setCurrent(app.path());
    // Start-up's boxes (no logo here) are answered; the close question
    // comes as a real box.
    auto answers = std::make_unique<ScriptedAnswerer>();
    auto windows = openWindows();
    TOakhorn_FFA *w = windowOf<TOakhorn_FFA>(windows);
    w->openCustomDatabase(app.filePath("data/custom/mine.mvd"));
    w->database->Site_Name->setText("Eta");
    w->database->BaseAdd->click();
    answers.reset();
    QString asked;
    QTimer::singleShot(0, this, [&asked] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      QVERIFY(box);
      asked = box->windowTitle() + ": " + box->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(!w->close());
    QCOMPARE(asked, "Close: " + kUnsaved + kAsk);
    QVERIFY(w->state->unsavedChanges());
  }

  // A second program on the same directory is refused with a box naming
  // it, before it reads or writes anything; once the first has gone the
  // directory is free again.
  void oneProgramPerApplicationDirectory() {
    TempAppDir app;
    layOut(app);
    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    auto first = std::make_unique<Program>(startProgram());
    QCOMPARE(int(first->windows.size()), 6);
    answers.clear();

    const Program second = startProgram();
    QVERIFY(second.windows.empty());
    QCOMPARE(answers.shown(), QStringList{"Corvanti: Another copy of the program is already running in the folder \"" +
                                          app.path() + "\".\nOnly one copy at a time can use a folder."});

    first.reset();
    answers.clear();
    const Program third = startProgram();
    QCOMPARE(int(third.windows.size()), 6);
    QVERIFY(!answers.shown().contains(QRegularExpression("Another copy")));
  }

  // A program that died left its lock behind: the next start takes it over.
  void aLockLeftByADeadProgramDoesNotBlock() {
    TempAppDir app;
    layOut(app);
    QProcess gone;
    gone.start("true", {});
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    app.writeFile("corvanti.lock",
                  QByteArray::number(pid) + "\ncorvanti\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    const Program program = startProgram();
    QCOMPARE(int(program.windows.size()), 6);
    QVERIFY(!answers.shown().contains(QRegularExpression("Another copy")));
  }

  // Every other window opens large enough to use and wholly on the screen,
  // also one that would like more room than the screen has.
  void secondaryWindowsOpenOnTheScreen() {
    TempAppDir app;
    layOut(app);
    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    TOakhorn_FFA *w = windowOf<TOakhorn_FFA>(windows);
    TFFA_Crawler *crawler = windowOf<TFFA_Crawler>(windows);
    w->database->VSource->click();
    w->database->BitBtn2->click();
    crawler->Customize->click();
    w->siteInfo->Meta->click();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget *window : {static_cast<QWidget *>(windowOf<TSource>(windows)), static_cast<QWidget *>(crawler),
                            static_cast<QWidget *>(windowOf<TCustomQ>(windows)),
                            static_cast<QWidget *>(windowOf<TMeta_Creator>(windows))}) {
      QVERIFY2(window->isVisible(), qPrintable(window->objectName()));
      // Only a window whose controls need more room than the screen has
      // (the test screen is small) may reach past its right or bottom edge.
      // Its place is settled once its frame is known.
      const auto onScreen = [&screen](const QWidget *window) {
        const QRect frame = window->frameGeometry();
        const QSize least = window->minimumSizeHint();
        return screen.contains(frame.topLeft()) &&
               (frame.right() <= screen.right() || window->width() == least.width()) &&
               (frame.bottom() <= screen.bottom() || window->height() == least.height());
      };
      QTRY_VERIFY2(onScreen(window), qPrintable(window->objectName()));
      QVERIFY2(window->width() >= qMin(600, screen.width()) && window->height() >= qMin(400, screen.height()),
               qPrintable(window->objectName()));
    }

    // The crawler's list path keeps its start and its file name in sight.
    const QString path = app.path() + "/data/custom/" + QString(100, 'd') + "/" + QString(100, 'e') + "/found.mvd";
    crawler->Loaded->setPath(path);
    const QString shown = crawler->Loaded->shownText();
    QVERIFY2(shown.startsWith(app.path().left(4)) && shown.contains(QChar(0x2026)) && shown.endsWith("/found.mvd"),
             qPrintable(shown));
    QVERIFY(crawler->Loaded->fontMetrics().horizontalAdvance(shown) <= crawler->Loaded->contentsRect().width());
    QCOMPARE(crawler->Loaded->text(), path);
    QCOMPARE(crawler->Loaded->toolTip(), path);
  }
};

QTEST_MAIN(TestCloseAndStart)
#include "test_closeandstart.moc"
