/*
 * Tests the program's start-up through openWindows and createWindows, run in a fresh temporary
 * application directory. layOut writes the help pages, images, empty database and folders that
 * start-up reads. Each test makes that directory current and records message boxes through a
 * ScriptedAnswerer before opening the windows. The tests cover window order and captions, the main
 * window's resting state, the site database going in only after the main window is exposed, a
 * single error box per missing or FIFO file, the sweep of stale temporary files, the database-page
 * guard during a submission, the help buttons, and the meta-tag and source windows. init gives
 * every test a new directory, and cleanup restores the working directory the test changed.
 */
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include "app/windows.h"
#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "metatags/window/metacreator.h"
#include "platform/atomicfile.h"
#include "platform/gui/colormemo.h"
#include "platform/gui/htmllite.h"
#include "sites/packedlist.h"
#include "sites/sitedefinition.h"
#include "tests/app/windowof.h"
#include "tests/support/fakeserver.h"
#include "tests/support/scriptedanswerer.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/submission/submissionrun.h"
#include "workbench/window/aboutpage.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/helppage.h"
#include "workbench/window/lamp.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/resultspage.h"
#include "workbench/window/sessionpage.h"
#include "workbench/window/siteinfopage.h"
#include "workbench/window/sitenames.h"
#include "workbench/window/sourceviewer.h"
#include "workbench/window/submitpage.h"
#include "workbench/window/updatebox.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
  // Creates the missing parent folders first, so nested paths such as help/help.htm or
  // data/session/x can be written into an empty directory.
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Encodes a filled 16x16 image into memory in the named Qt image format, so the logo and icon
// files hold image bytes rather than text.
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
  // Each page's body contains "<page> page", which the help-button test later looks for in the
  // loaded text.
  const QStringList helpPages = {"help", "siteinfo", "session", "submit", "results", "manual"};
  for (const QString &page : helpPages) {
    const QString rel = "help/" + page + ".htm";
    if (!skip.contains(rel))
      writeFile(root + "/" + rel, "<html><body><p>" + page.toLatin1() + " page</p></body></html>");
  }
  if (!skip.contains("qellogo.bmp")) writeFile(root + "/qellogo.bmp", picture("BMP"));
  if (!skip.contains("qelico.ico")) writeFile(root + "/qelico.ico", picture("ICO"));
  // A zero-length file stands for a database with no sites, as the trailing comment says.
  if (!skip.contains("data/data.mvc")) writeFile(root + "/data/data.mvc", {});  // an empty database
  // Entries of `skip` are matched against these folder names too, so a test can leave out
  // "reports" alone.
  for (const char *dir : {"data/session", "data/custom", "data/meta", "data/html", "reports"})
    if (!skip.contains(dir)) QDir().mkpath(root + "/" + dir);
}

// Expects a non-empty list whose first entry is the main window, the order
// createsTheSixWindowsInOrder checks; the cast yields null otherwise.
TOakhorn_FFA *mainWindow(const std::vector<std::unique_ptr<QWidget>> &windows) {
  return qobject_cast<TOakhorn_FFA *>(windows.front().get());
}

}  // namespace

class TestStartup : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // The working directory before the test, which cleanup restores because every test switches into
  // the temporary directory.
  QString startDir_;

 private slots:
  void init() {
    startDir_ = QDir::currentPath();
    // QTemporaryDir cannot be reassigned, so the old one is destroyed (which removes its
    // directory) and a new one is built in place, giving each test an empty directory.
    dir_.~QTemporaryDir();
    new (&dir_) QTemporaryDir();
    QVERIFY(dir_.isValid());
  }
  void cleanup() { QDir::setCurrent(startDir_); }

  void createsTheSixWindowsInOrder() {
    layOut(dir_.path());
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    // An empty list means no message box of any kind appeared during a start-up with every file
    // present.
    QCOMPARE(answers.shown(), QStringList{});

    const QStringList objects = {"Oakhorn_FFA", "FFA_Crawler", "CustomQ", "Source", "UpdateBox", "Meta_Creator"};
    const QStringList captions = {"Morvane", "Crawler",         "Crawler/Search Engine Custom Settings",
                                  "Source",  "Database Update", "Meta_Creator"};
    QCOMPARE(int(windows.size()), 6);
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(windows[i]->objectName(), objects[i]);
      QCOMPARE(windows[i]->windowTitle(), captions[i]);
    }
    QVERIFY(qobject_cast<TOakhorn_FFA *>(windows[0].get()));
    QVERIFY(qobject_cast<TFFA_Crawler *>(windows[1].get()));
    QVERIFY(qobject_cast<TCustomQ *>(windows[2].get()));
    QVERIFY(qobject_cast<TSource *>(windows[3].get()));
    QVERIFY(qobject_cast<TUpdateBox *>(windows[4].get()));
    QVERIFY(qobject_cast<TMeta_Creator *>(windows[5].get()));

    TOakhorn_FFA *w = mainWindow(windows);
    QCOMPARE(w->state->AppPath, dir_.path());
    // The notebook opens on the About page, not on the first working step.
    QCOMPARE(w->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::AboutPage));
    const QStringList pages = {"About",          "Step1 Site Info", "Step2 Session", "Step3 Submit",
                               "Submit Results", "Engine Database", "Help"};
    for (int i = 0; i < pages.size(); ++i) QCOMPARE(w->TabbedNotebook1->tabText(i), pages[i]);
    QCOMPARE(w->help->Help1->CurrentFile(), dir_.path() + "/help/help.htm");
    QCOMPARE(w->submit->Panel21->text(), QString("25"));
    QVERIFY(!w->submit->SubPause->isEnabled());
    QVERIFY(!w->submit->SubStop->isEnabled());
    QCOMPARE(w->submit->SubInd->color(), TLamp::Red);
    // Empty bars at rest, not the moving "busy" bar of a zero range.
    for (QProgressBar *bar : {w->submit->Bar1, w->submit->Bar2, w->submit->Bar3, w->submit->Bar4}) {
      QVERIFY(bar->maximum() > bar->minimum());
      QCOMPARE(bar->value(), 0);
    }
    // The category map exists even though the database file is empty.
    QVERIFY(w->state->CategoryMap);
    QVERIFY(!w->about->RichView1->pixmap().isNull());
  }

  // The site database is read beside the window and goes in once the
  // window has drawn its first frame; until then the pages that choose,
  // submit to or edit it are off, so none of their controls acts on a
  // database still being read.
  void theSiteDatabaseGoesInOnceTheWindowHasShown() {
    layOut(dir_.path());
    // One category type, Cat1, with the two categories biz and fun, which is why Cat_List later
    // holds 2 entries.
    writeFile(dir_.path() + "/data/catagory.mvd", "[CatType]\r\nCat1=\r\n[Cat1]\r\nbiz=\r\nfun=\r\n");
    QStringList lines;
    // The names are unsorted and mixed in case: "alpha" comes first only under case-insensitive
    // order, and that is the name the editor is expected to show.
    for (const char *name : {"Gamma", "alpha", "Beta"}) {
      SiteDefinition site;
      site.name = name;
      site[SiteField::Cat_Type] = "Cat1";
      lines << site.format();
    }
    // The three formatted sites are joined with CRLF and packed into the form the program reads as
    // data.mvc.
    writeFile(dir_.path() + "/data/data.mvc", packedlist::pack(lines.join("\r\n").toLatin1()));
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    // Built without being shown; the test shows the main window itself later, so it can watch the
    // load wait for exposure.
    auto windows = createWindows();
    TOakhorn_FFA *w = mainWindow(windows);
    // No site has gone in before the window is shown.
    QCOMPARE(w->database->KeyList->count(), 0);
    for (QWidget *page : std::initializer_list<QWidget *>{w->sessions, w->submit, w->database})
      QVERIFY(!page->isEnabled());
    for (QWidget *page : std::initializer_list<QWidget *>{w->siteInfo, w->results, w->help}) QVERIFY(page->isEnabled());
    // Clicks on controls of the disabled pages must not start anything, so the submission stays
    // inactive afterwards.
    w->sessions->SubList->addItem("one");
    w->submit->SubStart->click();
    w->sessions->EngineCk->click();
    QVERIFY(!w->submission->active());

    bool shownFirst = false;
    // Records at the moment of sitesReset whether the main window was already exposed, which
    // proves the database went in only after the first frame.
    connect(w->state, &WorkbenchState::sitesReset, this,
            [&] { shownFirst = w->windowHandle() && w->windowHandle()->isExposed(); });
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // QTRY polls while the event loop runs, giving the background read time to finish.
    QTRY_COMPARE(w->database->KeyList->count(), 3);
    QVERIFY(shownFirst);
    for (QWidget *page : std::initializer_list<QWidget *>{w->sessions, w->submit, w->database})
      QVERIFY(page->isEnabled());
    QVERIFY(w->submit->SubStart->isEnabled());
    QVERIFY(!w->submit->SubPause->isEnabled());
    QVERIFY(!w->submit->SubStop->isEnabled());
    QVERIFY(w->sessions->Oakhorn->isChecked());
    QCOMPARE(w->database->Loaded->text(), dir_.path() + "/data/data.mvc");
    QCOMPARE(w->database->Site_Name->text(), "alpha");
    QCOMPARE(w->database->Cat_List->count(), 2);
    QCOMPARE(w->sessions->Bcount->text(), "3");
    QCOMPARE(answers.shown(), QStringList{});
    w->hide();
  }

  void missingFilesAreEachReportedOnce_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("fifo");  // not missing but a FIFO, which no reader may open
    QTest::addColumn<QString>("message");
    QTest::newRow("help page") << "help/help.htm" << false << "Can't locate file: %1/help/help.htm";
    QTest::newRow("logo") << "qellogo.bmp" << false << "Cannot open file \"%1/qellogo.bmp\".";
    QTest::newRow("icon") << "qelico.ico" << false << "Cannot open file \"%1/qelico.ico\".";
    QTest::newRow("FFA database") << "data/data.mvc" << false << "Cannot open file \"%1/data/data.mvc\".";
    QTest::newRow("reports folder") << "reports" << false << "Cannot open folder \"%1/reports/\".";
    // In the FIFO rows `%1` stays as a placeholder while `%2` becomes the file name; for
    // "qelico.ico" the message is "Cannot open file \"%1/qelico.ico\". Not a regular file", and
    // the test later fills in `%1` with the directory.
    const QString notRegular = "Cannot open file \"%1/%2\". Not a regular file";
    for (const char *file : {"data/data.mvc", "data/session/session.mvd", "data/catagory.mvd", "data/batch.mvd",
                             "qellogo.bmp", "qelico.ico"})
      QTest::newRow(qPrintable(QString("FIFO as ") + file)) << file << true << notRegular.arg("%1", file);
  }
  void missingFilesAreEachReportedOnce() {
    QFETCH(QString, missing);
    QFETCH(bool, fifo);
    QFETCH(QString, message);
    // The missing or FIFO file is skipped by layOut, so it is absent before mkfifo runs.
    layOut(dir_.path(), {missing});
    // Puts a named pipe with owner read and write permissions (0600) where the skipped file would
    // be: the name exists but is not a regular file.
    if (fifo) QCOMPARE(::mkfifo(QFile::encodeName(dir_.path() + "/" + missing).constData(), 0600), 0);
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    // Exactly one box is expected, so a file reported twice or an extra follow-on error fails the
    // row.
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].kind, messages::BoxKind::Error);
    // startsWith allows further detail after the expected text; the actual text is printed on
    // failure.
    QVERIFY2(answers.boxes()[0].text.startsWith(message.arg(dir_.path())), qPrintable(answers.boxes()[0].text));
    // The category map is still built after the error.
    QVERIFY(mainWindow(windows)->state->CategoryMap);
  }

  // Temporary files left by writes that were killed go at start-up, before
  // anything is written; a write still going (a fresh one) is left alone.
  void startUpSweepsStaleTemporaryFiles() {
    layOut(dir_.path());
    // Both names carry the temporary prefix and differ only in their random-looking suffix, so
    // only file age can tell them apart.
    const QString stale = QString::fromLatin1(TemporaryFilePrefix) + "session.mvd.AbC123";
    const QString fresh = QString::fromLatin1(TemporaryFilePrefix) + "session.mvd.XyZ789";
    for (const QString &name : {stale, fresh}) writeFile(dir_.path() + "/data/session/" + name, "half");
    // Sets the stale file's access and modification times to an hour ago, while the fresh file
    // keeps the current time from its write.
    const timeval old{::time(nullptr) - 3600, 0};
    const timeval times[2] = {old, old};
    QCOMPARE(::utimes(QFile::encodeName(dir_.path() + "/data/session/" + stale).constData(), times), 0);
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    QVERIFY(!QFile::exists(dir_.path() + "/data/session/" + stale));
    QVERIFY(QFile::exists(dir_.path() + "/data/session/" + fresh));
    QCOMPARE(answers.shown(), QStringList{});
  }

  void pageGuard_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("landsOn");
    QTest::addColumn<bool>("refused");
    // An idle or paused submission lets the database page open; an active one is refused and the
    // notebook lands on Help instead.
    QTest::newRow("idle") << "idle" << int(TOakhorn_FFA::DatabasePage) << false;
    QTest::newRow("paused") << "paused" << int(TOakhorn_FFA::DatabasePage) << false;
    QTest::newRow("active") << "active" << int(TOakhorn_FFA::HelpPage) << true;
  }
  void pageGuard() {
    QFETCH(QString, state);
    QFETCH(int, landsOn);
    QFETCH(bool, refused);
    layOut(dir_.path());
    // One site that never answers, and a session to send to it.
    fake::FakeServer server;
    QVERIFY(server.listen());
    // Every request stalls, so a started submission stays active rather than finishing before the
    // page switch.
    server.setFallback([](const fake::Request &) { return fake::Reply::stall(); });
    SiteDefinition site;
    site.name = "Silent";
    site[SiteField::cgi_url] = server.url("/add");
    writeFile(dir_.path() + "/data/data.mvc", packedlist::pack(site.format().toLatin1()));
    writeFile(dir_.path() + "/data/session/one.mvd", "[one]\r\nurl=http://one.example/\r\n");
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    TOakhorn_FFA *w = mainWindow(windows);
    w->sessions->Batch->setChecked(false);
    w->sessions->SubList->addItem("one");
    // Started and paused through the page's handlers directly, since the same state is needed
    // whatever the button enablement is.
    if (state != "idle") w->submit->SubStartClick();
    if (state == "paused") w->submit->SubPauseClick();
    w->TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::DatabasePage);
    // The guard acts inside setCurrentIndex, so the page is already corrected when the call
    // returns.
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
    auto windows = openWindows();
    TOakhorn_FFA *w = mainWindow(windows);
    const struct {
      QPushButton *button;
      const char *page;
    } cases[] = {{w->siteInfo->SiteHelp, "siteinfo"},
                 {w->sessions->SessionHelp, "session"},
                 {w->submit->SubHelp, "submit"},
                 {w->results->ResHelp, "results"},
                 {w->database->BaseHelp, "manual"}};
    for (const auto &c : cases) {
      // Starting from the Submit page each time makes a switch to Help visible even after an
      // earlier case left Help current.
      w->TabbedNotebook1->setCurrentIndex(TOakhorn_FFA::SubmitPage);
      c.button->click();
      QCOMPARE(w->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::HelpPage));
      QCOMPARE(w->help->Help1->CurrentFile(), dir_.path() + "/help/" + c.page + ".htm");
      // Checks the page's content as well as its path, against the text layOut wrote.
      QVERIFY(w->help->Help1->toPlainText().contains(QLatin1String(c.page) + " page"));
    }
    QCOMPARE(answers.shown(), QStringList{});
  }

  void helpButtonWithMissingPageStillSwitches() {
    // manual.htm, the page behind BaseHelp, is left out.
    layOut(dir_.path(), {"help/manual.htm"});
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    TOakhorn_FFA *w = mainWindow(windows);
    w->database->BaseHelp->click();
    QCOMPARE(w->TabbedNotebook1->currentIndex(), int(TOakhorn_FFA::HelpPage));
    QCOMPARE(answers.boxes().size(), 1);
    // The tab still switches, and the one box names the full missing path.
    QCOMPARE(answers.boxes()[0].text, "Can't locate file: " + dir_.path() + "/help/manual.htm");
  }

  void rootLinksInHelpResolveAgainstTheApplicationDirectory() {
    layOut(dir_.path());
    writeFile(dir_.path() + "/help/help.htm", "<html><body><a href=\"/help/submit.htm\">submit</a></body></html>");
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    TOakhorn_FFA *w = mainWindow(windows);
    // A link beginning with "/" is resolved against the application directory, which the viewer
    // also reports as its server root.
    w->help->Help1->clickLink("/help/submit.htm");
    QCOMPARE(w->help->Help1->CurrentFile(), dir_.path() + "/help/submit.htm");
    QCOMPARE(w->help->Help1->ServerRoot(), dir_.path());
  }

  // "MetaTags" opens the creator on the application directory, with the
  // main window's icon.
  void metaTagsOpensTheCreator() {
    layOut(dir_.path());
    writeFile(dir_.path() + "/help/meta.htm", "<html><body><p>meta page</p></body></html>");
    QDir::setCurrent(dir_.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    TOakhorn_FFA *w = mainWindow(windows);
    // The creator is created with the other windows at start-up but stays hidden until "Meta" is
    // clicked.
    TMeta_Creator *creator = windowOf<TMeta_Creator>(windows);
    QVERIFY(!creator->isVisible());
    w->siteInfo->Meta->click();
    QVERIFY(creator->isVisible());
    QCOMPARE(creator->Path2->text(), dir_.path());
    // Equal cache keys mean both windows share the same icon data rather than merely
    // similar-looking icons.
    QCOMPARE(creator->windowIcon().cacheKey(), w->windowIcon().cacheKey());
    QCOMPARE(creator->Help1->CurrentFile(), dir_.path() + "/help/meta.htm");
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
    // The reply uses CRLF line ends; the viewer is expected to show them as single line feeds.
    server.route("GET", "/ffa.htm", fake::Reply::text(200, "OK", "<form method=post>\r\n<input name=\"kw\">"));
    auto windows = openWindows();
    TOakhorn_FFA *w = mainWindow(windows);
    TSource *source = windowOf<TSource>(windows);
    // The editor fields are found by object name, the same names CopySelectionTo takes.
    w->findChild<QLineEdit *>("Site_Name")->setText("Demo FFA");
    w->findChild<QLineEdit *>("Site_Url")->setText(server.url("/ffa.htm"));
    w->database->VSource->click();
    QVERIFY(source->isVisible());
    QCOMPARE(source->Label2->text(), "Demo FFA");
    QCOMPARE(source->SourceBox->toPlainText(), "<form method=post>\n<input name=\"kw\">");

    QTextCursor cursor = source->SourceBox->textCursor();
    // In the viewer's text, `<form method=post>` takes positions 0-17, the line feed 18, and
    // `<input name="` 19-31, so positions 32 to 34 select "kw".
    cursor.setPosition(32);
    cursor.setPosition(34, QTextCursor::KeepAnchor);
    source->SourceBox->setTextCursor(cursor);
    source->CopySelectionTo("Key1_Name");
    QCOMPARE(w->findChild<QLineEdit *>("Key1_Name")->text(), "kw");
    QCOMPARE(answers.shown(), QStringList{});
  }
};

// Supplies main(), which builds the application object and runs every private slot as a test, each
// between init and cleanup.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
