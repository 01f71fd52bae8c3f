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

#include "crawlerwindow.h"
#include "htmllite.h"
#include "mainwindow.h"
#include "rdbview.h"
#include "scriptedanswerer.h"
#include "settingswindow.h"
#include "tempappdir.h"
#include "windows.h"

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
    auto windows = createWindows();
    answers.clear();  // start-up's complaints (no databases, logo or icon)

    Oakhorn_FFA->BitBtn2->click();
    QVERIFY(FFA_Crawler->isVisible());
    QCOMPARE(FFA_Crawler->Pathtxt->text(), Oakhorn_FFA->AppPath);
    QVERIFY(QFileInfo::exists(app.filePath("setting.set")));
    QVERIFY(CustomQ->CRDB1->FileAssigned());

    FFA_Crawler->Customize->click();
    QVERIFY(CustomQ->isVisible());
    CustomQ->Button1->click();
    CustomQ->Cstring->setText("3");
    CustomQ->CkeyList->setEditText("mine");
    CustomQ->Button2->click();
    QCOMPARE(FFA_Crawler->Panel10->text(), "3");
    QCOMPARE(FFA_Crawler->Panel13->text(), "0");

    CustomQ->Button4->click();
    QCOMPARE(Oakhorn_FFA->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::HelpPage));
    QCOMPARE(QFileInfo(Oakhorn_FFA->Help1->CurrentFile()).fileName(), "settings.htm");
    QCOMPARE(answers.shown(), QStringList());

    // A second press keeps the open file and shows the crawler again.
    FFA_Crawler->hide();
    Oakhorn_FFA->BitBtn2->click();
    QVERIFY(FFA_Crawler->isVisible());
    QCOMPARE(CustomQ->CkeyList->itemText(0), "mine");
    windows.clear();
    QDir::setCurrent(startDir);
  }
};

QTEST_MAIN(TestCrawlerButton)
#include "test_crawlerbutton.moc"
