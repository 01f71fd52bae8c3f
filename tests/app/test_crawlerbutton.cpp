// "Crawler" on the main window, as the program wires it: the crawler opens
// on the application directory with its settings file, and the settings
// window reaches the crawler's counters and the main window's help.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/windows.h"
#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "platform/gui/htmllite.h"
#include "recorddb/view/rdbview.h"
#include "tests/app/windowof.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/helppage.h"
#include "workbench/window/mainwindow.h"

class TestCrawlerButton : public QObject {
  Q_OBJECT

 private slots:
  void opensTheCrawlerWithItsSettings() {
    const QString startDir = QDir::currentPath();
    TempAppDir app;
    app.writeFile("help/help.htm", "<html><body>help</body></html>");
    app.writeFile("help/settings.htm", "<html><body>settings</body></html>");
    app.writeFile("data/catagory.mvd", "[CatType]\r\nCat1=\r\n");
    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    answers.clear();  // start-up's complaints (no databases, logo or icon)

    TOakhorn_FFA *w = windowOf<TOakhorn_FFA>(windows);
    TFFA_Crawler *crawler = windowOf<TFFA_Crawler>(windows);
    TCustomQ *settings = windowOf<TCustomQ>(windows);

    w->database->BitBtn2->click();
    QVERIFY(crawler->isVisible());
    QCOMPARE(crawler->Pathtxt->text(), w->state->AppPath);
    QVERIFY(QFileInfo::exists(app.filePath("setting.set")));
    QVERIFY(settings->CRDB1->FileAssigned());

    crawler->Customize->click();
    QVERIFY(settings->isVisible());
    settings->Button1->click();
    settings->Cstring->setText("3");
    settings->CkeyList->setEditText("mine");
    settings->Button2->click();
    QCOMPARE(crawler->Panel10->text(), "3");
    QCOMPARE(crawler->Panel13->text(), "0");

    settings->Button4->click();
    QCOMPARE(w->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::HelpPage));
    QCOMPARE(QFileInfo(w->help->Help1->CurrentFile()).fileName(), "settings.htm");
    QCOMPARE(answers.shown(), QStringList());

    // A second press keeps the open file and shows the crawler again.
    crawler->hide();
    w->database->BitBtn2->click();
    QVERIFY(crawler->isVisible());
    QCOMPARE(settings->CkeyList->itemText(0), "mine");
    windows.clear();
    QDir::setCurrent(startDir);
  }
};

QTEST_MAIN(TestCrawlerButton)
#include "test_crawlerbutton.moc"
