/*
 * Tests the ThtmlLite page viewer against pages written into a temporary application directory.
 * Before each test, init writes a help page holding a relative, a rooted, a broken and an external
 * link, plus the two pages those links reach; cleanup deletes the directory afterwards. Tests load
 * pages with LoadFromFile and follow links with clickLink, the OnHotSpotClick callback and real
 * mouse clicks. Each then checks CurrentFile, the plain text and any error text. The helpers above
 * the class read a thrown AppError's message, find an anchor's text position and read back an
 * image resource in whichever form the document stored it.
 */
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/errors.h"
#include "platform/gui/htmllite.h"
#include "platform/regularfile.h"
#include "tests/support/peakmemory.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"

namespace {

// Returns the message of a thrown AppError, or an empty string when the load succeeds, so a test
// can check the error and then keep checking the viewer's state.
QString loadError(ThtmlLite &viewer, const QString &path) {
  try {
    viewer.LoadFromFile(path);
  } catch (const AppError &e) {
    return e.message();
  }
  return {};
}

// Position of the first character of the anchor whose text is `label`.
int anchorPosition(const ThtmlLite &viewer, const QString &label) {
  // find searches from the start of the document, so the label must occur only once in the page
  // text, as each link label in help.htm does.
  return int(viewer.document()->find(label).selectionStart());
}

// The document keeps a picture as bytes, image or pixmap, whichever it had.
QImage imageOf(const QVariant &resource) {
  // Any other type gives a null image, so a size comparison fails plainly instead of the test
  // reading a wrong value.
  switch (resource.typeId()) {
    case QMetaType::QImage:
      return resource.value<QImage>();
    case QMetaType::QPixmap:
      return resource.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
      return QImage::fromData(resource.toByteArray());
    default:
      return {};
  }
}

}  // namespace

class TestHtmlLite : public QObject {
  Q_OBJECT
 private:
  // Owned by the test, created in init and deleted in cleanup, so every test function starts from
  // the same freshly written files.
  TempAppDir *app_ = nullptr;

 private slots:
  void init() {
    app_ = new TempAppDir;
    // The broken link mixes a backslash with "..", and the mouse test expects it to resolve to
    // help/missing.htm, which is never written.
    app_->writeFile("help/help.htm",
                    "<html><body>Help page "
                    "<a href=\"siteinfo.htm\">relative</a> "
                    "<a href=\"/reports/run.htm#end\">rooted</a> "
                    "<a href=\"sub/..\\missing.htm\">missing</a> "
                    "<a href=\"http://example.invalid/x\">external</a>"
                    "</body></html>");
    app_->writeFile("help/siteinfo.htm", "<p>Site info \xe9</p>");
    app_->writeFile("reports/run.htm", "<p>Report</p><a name=\"end\">End</a>");
  }
  void cleanup() {
    delete app_;
    app_ = nullptr;
  }

  void missingFileRaisesAndKeepsThePage() {
    ThtmlLite viewer;
    viewer.LoadFromFile(app_->filePath("help/help.htm"));
    const QString missing = app_->filePath("help/none.htm");
    QCOMPARE(loadError(viewer, missing), "Can't locate file: " + missing);
    QCOMPARE(viewer.CurrentFile(), app_->filePath("help/help.htm"));
    QVERIFY(viewer.toPlainText().startsWith("Help page"));
    // A directory path is refused with the same message as a missing file.
    QCOMPARE(loadError(viewer, app_->filePath("help")), "Can't locate file: " + app_->filePath("help"));
  }

  // A page is read whole and laid out many times its size, so pages are
  // capped like every other file: one past the cap is refused unread, the
  // page shown staying; one at the cap is shown. Before, a 60 MB page took
  // 2 GB and most of a minute.
  void pagesAreCapped() {
    ThtmlLite viewer;
    viewer.LoadFromFile(app_->filePath("help/help.htm"));
    const QString huge = app_->filePath("help/huge.htm");
    QFile file(huge);
    // Sets the file length to 64 << 20 = 67,108,864 bytes without writing any content, well over
    // the cap.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(64) << 20));
    file.close();
    QString error;
    const qint64 rise = peakmemory::riseDuring([&] { error = loadError(viewer, huge); });
    QCOMPARE(error, "Cannot read file \"" + huge + "\". The file is larger than 1 MB, the most read here");
    QCOMPARE(viewer.CurrentFile(), app_->filePath("help/help.htm"));
    QVERIFY(viewer.toPlainText().startsWith("Help page"));
    // A rise under 4 MiB shows the oversized file was refused without being read; the check is
    // skipped where peak memory can't be measured.
    if (peakmemory::measurable) QVERIFY2(rise >= 0 && rise < (4 << 20), qPrintable(QString::number(rise)));

    // "<p>" is 3 bytes and "</p>\n" is 5, so the page is exactly MaxHelpPageBytes long and sits at
    // the cap.
    const QByteArray page = "<p>" + QByteArray(ThtmlLite::MaxHelpPageBytes - 8, 'x') + "</p>\n";
    app_->writeFile("help/full.htm", page);
    viewer.LoadFromFile(app_->filePath("help/full.htm"));
    QCOMPARE(viewer.toPlainText().count(u'x'), ThtmlLite::MaxHelpPageBytes - 8);

    // A report may be larger: its viewer raises the cap.
    app_->writeFile("reports/large.htm", page + page);
    // Two copies make twice the default cap, so this load is refused until the viewer's own
    // MaxPageBytes is raised.
    QVERIFY(loadError(viewer, app_->filePath("reports/large.htm")).startsWith("Cannot read file"));
    viewer.MaxPageBytes = MaxDatabaseFileBytes;
    viewer.LoadFromFile(app_->filePath("reports/large.htm"));
    QCOMPARE(viewer.CurrentFile(), app_->filePath("reports/large.htm"));
  }

  void clickedLinksAreResolvedAndFollowed_data() {
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("shown");  // relative to the app dir
    QTest::addColumn<QString>("text");
    // Columns hold the clicked link, the file expected afterwards and its text; an empty text
    // skips the text check, and the last two rows expect help.htm to stay current.
    QTest::newRow("relative to the page's folder") << "siteinfo.htm"
                                                   << "help/siteinfo.htm" << QString::fromLatin1("Site info \xe9");
    QTest::newRow("root link against the server root") << "/reports/run.htm#end"
                                                       << "reports/run.htm"
                                                       << "Report\nEnd";
    QTest::newRow("external link stays") << "http://example.invalid/x"
                                         << "help/help.htm"
                                         << "";
    QTest::newRow("fragment only stays") << "#top"
                                         << "help/help.htm"
                                         << "";
  }
  void clickedLinksAreResolvedAndFollowed() {
    QFETCH(QString, src);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    ThtmlLite viewer;
    viewer.LoadFromFile(app_->filePath("help/help.htm"));
    QStringList offered;
    viewer.OnHotSpotClick = [&](const QString &link, bool &) {
      offered << link;
      // The server root is set inside the handler, so the rooted link in the second row resolves
      // against the app directory.
      viewer.setServerRoot(app_->path());  // as the help viewer's handler does
    };
    viewer.clickLink(src);
    QCOMPARE(offered, QStringList{src});
    QCOMPARE(viewer.CurrentFile(), app_->filePath(shown));
    if (!text.isEmpty()) QCOMPARE(viewer.toPlainText(), text);
  }

  void handledStopsTheViewer() {
    ThtmlLite viewer;
    viewer.LoadFromFile(app_->filePath("help/help.htm"));
    // Setting Handled tells the viewer not to follow the link itself.
    viewer.OnHotSpotClick = [](const QString &, bool &Handled) { Handled = true; };
    viewer.clickLink("siteinfo.htm");
    QCOMPARE(viewer.CurrentFile(), app_->filePath("help/help.htm"));
  }

  // The real click path: the browser reports the anchor, the viewer gets the
  // link as written, and a missing target goes to the error box.
  void mouseClickOnAnchors() {
    QApplication::setApplicationDisplayName("Corvanti");
    // Records the message boxes shown, so the test reads them from shown() instead of waiting on a
    // dialog.
    ScriptedAnswerer answerer;
    ThtmlLite viewer;
    viewer.resize(600, 300);
    // The widget must be shown and laid out for cursorRect to give real viewport coordinates.
    viewer.show();
    viewer.LoadFromFile(app_->filePath("help/help.htm"));
    QStringList offered;
    viewer.OnHotSpotClick = [&](const QString &link, bool &) { offered << link; };

    auto clickOn = [&](const QString &label) {
      QTextCursor cursor(viewer.document());
      // One past the start puts the point inside the anchor's first character instead of on its
      // leading edge.
      cursor.setPosition(anchorPosition(viewer, label) + 1);
      const QPoint at = viewer.cursorRect(cursor).center();
      QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, at);
    };
    clickOn("missing");
    QCOMPARE(offered, QStringList{"sub/..\\missing.htm"});
    // The error box title carries the display name, and the path in it is already resolved to
    // help/missing.htm.
    QCOMPARE(answerer.shown(), QStringList{"Corvanti: Can't locate file: " + app_->filePath("help/missing.htm")});

    clickOn("relative");
    QCOMPARE(offered.last(), QString("siteinfo.htm"));
    QCOMPARE(viewer.CurrentFile(), app_->filePath("help/siteinfo.htm"));
  }

  void imagesFollowViewImages() {
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(app_->filePath("help/pic.png")));
    app_->writeFile("help/pic.htm", "<img src=\"pic.png\">");

    for (bool on : {true, false}) {
      ThtmlLite viewer;
      viewer.setViewImages(on);
      viewer.LoadFromFile(app_->filePath("help/pic.htm"));
      const QVariant resource = viewer.document()->resource(QTextDocument::ImageResource, QUrl("pic.png"));
      // With images turned off the document holds a 1 by 1 placeholder instead of the 4 by 3
      // picture.
      QCOMPARE(imageOf(resource).size(), on ? QSize(4, 3) : QSize(1, 1));
    }
  }
};

QTEST_MAIN(TestHtmlLite)
#include "test_htmllite.moc"
