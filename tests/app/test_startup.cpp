#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "colormemo.h"
#include "crawlerwindow.h"
#include "fakeserver.h"
#include "htmllite.h"
#include "mainwindow.h"
#include "metacreator.h"
#include "scriptedanswerer.h"
#include "settingswindow.h"
#include "sourceviewer.h"
#include "updatebox.h"
#include "windows.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray picture(const char *format) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// An application directory with the files start-up reads; `skip` names the
// ones to leave out.
void layOut(const QString &root, const QStringList &skip = {}) {
  const QStringList helpPages = {"help", "siteinfo", "session", "submit", "results", "manual"};
  for (const QString &page : helpPages) {
    const QString rel = "help/" + page + ".htm";
    if (!skip.contains(rel)) writeFile(root + "/" + rel, "<html><body><p>" + page.toLatin1() + " page</p></body></html>");
  }
  if (!skip.contains("qellogo.bmp")) writeFile(root + "/qellogo.bmp", picture("BMP"));
  if (!skip.contains("qelico.ico")) writeFile(root + "/qelico.ico", picture("ICO"));
  if (!skip.contains("data/data.mvc")) writeFile(root + "/data/data.mvc", {});  // an empty database
  for (const char *dir : {"data/session", "data/custom", "data/meta", "data/html", "reports"})
    QDir().mkpath(root + "/" + dir);
}

}  // namespace

class TestStartup : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString startDir_;

 private slots:
  void init() {
    startDir_ = QDir::currentPath();
    dir_.~QTemporaryDir();
    new (&dir_) QTemporaryDir();
    QVERIFY(dir_.isValid());
  }
  void cleanup() { QDir::setCurrent(startDir_); }

  void createsTheSixWindowsInOrder() {
    layOut(dir_.path());
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = createWindows();
    QCOMPARE(answers.shown(), QStringList{});

    const QStringList objects = {"Oakhorn_FFA", "FFA_Crawler", "CustomQ", "Source", "UpdateBox", "Meta_Creator"};
    const QStringList captions = {"Morvane", "Crawler", "Crawler/Search Engine Custom Settings", "Source",
                                  "Database Update", "Meta_Creator"};
    QCOMPARE(int(windows.size()), 6);
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(windows[i]->objectName(), objects[i]);
      QCOMPARE(windows[i]->windowTitle(), captions[i]);
    }
    QCOMPARE(static_cast<QWidget *>(Oakhorn_FFA), windows[0].get());
    QCOMPARE(static_cast<QWidget *>(FFA_Crawler), windows[1].get());
    QCOMPARE(static_cast<QWidget *>(CustomQ), windows[2].get());
    QCOMPARE(static_cast<QWidget *>(Source), windows[3].get());
    QCOMPARE(static_cast<QWidget *>(UpdateBox), windows[4].get());
    QCOMPARE(static_cast<QWidget *>(Meta_Creator), windows[5].get());

    TOakhorn_FFA *w = Oakhorn_FFA;
    QCOMPARE(w->AppPath, dir_.path());
    QCOMPARE(w->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::AboutPage));
    const QStringList pages = {"About", "Step1 Site Info", "Step2 Session", "Step3 Submit",
                               "Submit Results", "Engine Database", "Help"};
    for (int i = 0; i < pages.size(); ++i) QCOMPARE(w->TabbedNotebook1->tabText(i), pages[i]);
    QCOMPARE(w->Help1->CurrentFile(), dir_.path() + "/help/help.htm");
    QCOMPARE(w->Panel21->text(), QString("25"));
    QVERIFY(!w->SubPause->isEnabled());
    QVERIFY(!w->SubStop->isEnabled());
    QCOMPARE(w->SubInd->color(), TLamp::Red);
    // Empty bars at rest, not the moving "busy" bar of a zero range.
    for (QProgressBar *bar : {w->Bar1, w->Bar2, w->Bar3, w->Bar4}) {
      QVERIFY(bar->maximum() > bar->minimum());
      QCOMPARE(bar->value(), 0);
    }
    QVERIFY(w->CategoryMap);
    QVERIFY(!w->RichView1->pixmap().isNull());
  }

  void missingFilesAreEachReportedOnce_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("message");
    QTest::newRow("help page") << "help/help.htm" << "Can't locate file: %1/help/help.htm";
    QTest::newRow("logo") << "qellogo.bmp" << "Cannot open file \"%1/qellogo.bmp\".";
    QTest::newRow("icon") << "qelico.ico" << "Cannot open file \"%1/qelico.ico\".";
    QTest::newRow("FFA database") << "data/data.mvc" << "Cannot open file \"%1/data/data.mvc\".";
  }
  void missingFilesAreEachReportedOnce() {
    QFETCH(QString, missing);
    QFETCH(QString, message);
    layOut(dir_.path(), {missing});
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = createWindows();
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].kind, messages::BoxKind::Error);
    QVERIFY2(answers.boxes()[0].text.startsWith(message.arg(dir_.path())), qPrintable(answers.boxes()[0].text));
    QVERIFY(Oakhorn_FFA->CategoryMap);
  }

  void pageGuard_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("landsOn");
    QTest::addColumn<bool>("refused");
    QTest::newRow("idle") << "idle" << int(TOakhorn_FFA::DatabasePage) << false;
    QTest::newRow("paused") << "paused" << int(TOakhorn_FFA::DatabasePage) << false;
    QTest::newRow("active") << "active" << int(TOakhorn_FFA::HelpPage) << true;
  }
  void pageGuard() {
    QFETCH(QString, state);
    QFETCH(int, landsOn);
    QFETCH(bool, refused);
    layOut(dir_.path());
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = createWindows();
    TOakhorn_FFA *w = Oakhorn_FFA;
    // A run keeps "Start" off while active; a paused run turns it back on.
    w->SubStart->setEnabled(state != "active");
    w->Paused = state == "paused";
    w->TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::DatabasePage);
    QCOMPARE(w->TabbedNotebook1->currentIndex(), landsOn);
    if (refused)
      QCOMPARE(answers.shown(), QStringList{"No Access: Sorry database can not used while submission is active"});
    else
      QCOMPARE(answers.shown(), QStringList{});
  }

  void helpButtonsSwitchToHelpAndLoadTheirPage() {
    layOut(dir_.path());
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = createWindows();
    TOakhorn_FFA *w = Oakhorn_FFA;
    const struct {
      QPushButton *button;
      const char *page;
    } cases[] = {{w->SiteHelp, "siteinfo"}, {w->SessionHelp, "session"}, {w->SubHelp, "submit"},
                 {w->ResHelp, "results"},   {w->BaseHelp, "manual"}};
    for (const auto &c : cases) {
      w->TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::SubmitPage);
      c.button->click();
      QCOMPARE(w->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::HelpPage));
      QCOMPARE(w->Help1->CurrentFile(), dir_.path() + "/help/" + c.page + ".htm");
      QVERIFY(w->Help1->toPlainText().contains(QLatin1String(c.page) + " page"));
    }
    QCOMPARE(answers.shown(), QStringList{});
  }

  void helpButtonWithMissingPageStillSwitches() {
    layOut(dir_.path(), {"help/manual.htm"});
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = createWindows();
    TOakhorn_FFA *w = Oakhorn_FFA;
    w->BaseHelp->click();
    QCOMPARE(w->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::HelpPage));
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].text, "Can't locate file: " + dir_.path() + "/help/manual.htm");
  }

  void rootLinksInHelpResolveAgainstTheApplicationDirectory() {
    layOut(dir_.path());
    writeFile(dir_.path() + "/help/help.htm", "<html><body><a href=\"/help/submit.htm\">submit</a></body></html>");
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = createWindows();
    TOakhorn_FFA *w = Oakhorn_FFA;
    w->Help1->clickLink("/help/submit.htm");
    QCOMPARE(w->Help1->CurrentFile(), dir_.path() + "/help/submit.htm");
    QCOMPARE(w->Help1->ServerRoot(), dir_.path());
  }

  // "MetaTags" opens the creator on the application directory, with the
  // main window's icon.
  void metaTagsOpensTheCreator() {
    layOut(dir_.path());
    writeFile(dir_.path() + "/help/meta.htm", "<html><body><p>meta page</p></body></html>");
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = createWindows();
    QVERIFY(!Meta_Creator->isVisible());
    Oakhorn_FFA->Meta->click();
    QVERIFY(Meta_Creator->isVisible());
    QCOMPARE(Meta_Creator->Path2->text(), dir_.path());
    QCOMPARE(Meta_Creator->windowIcon().cacheKey(), Oakhorn_FFA->windowIcon().cacheKey());
    QCOMPARE(Meta_Creator->Help1->CurrentFile(), dir_.path() + "/help/meta.htm");
    QCOMPARE(answers.shown(), QStringList{});
  }

  // "Source" on "Engine Database" fetches the page of the site in the
  // editor into the viewer, whose copy items write back into that editor.
  void sourceButtonFetchesTheEditorsSite() {
    layOut(dir_.path());
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    fake::FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/ffa.htm", fake::Reply::text(200, "OK", "<form method=post>\r\n<input name=\"kw\">"));
    auto windows = createWindows();
    TOakhorn_FFA *w = Oakhorn_FFA;
    w->findChild<QLineEdit *>("Site_Name")->setText("Demo FFA");
    w->findChild<QLineEdit *>("Site_Url")->setText(server.url("/ffa.htm"));
    w->findChild<QPushButton *>("VSource")->click();
    QVERIFY(Source->isVisible());
    QCOMPARE(Source->Label2->text(), "Demo FFA");
    QCOMPARE(Source->SourceBox->toPlainText(), "<form method=post>\n<input name=\"kw\">");

    QTextCursor cursor = Source->SourceBox->textCursor();
    cursor.setPosition(32);
    cursor.setPosition(34, QTextCursor::KeepAnchor);
    Source->SourceBox->setTextCursor(cursor);
    Source->CopySelectionTo("Key1_Name");
    QCOMPARE(w->findChild<QLineEdit *>("Key1_Name")->text(), "kw");
    QCOMPARE(answers.shown(), QStringList{});
  }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
