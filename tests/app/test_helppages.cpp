// The help pages shipped in the default application directory: each opens
// in the help viewer, and every link on it leads to a page that exists.

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include "platform/errors.h"
#include "platform/gui/htmllite.h"
#include "tests/support/scriptedanswerer.h"

// Checks the help pages in the help folder of the application directory's source tree and the
// README one level above it; the path is fixed when the test is compiled, by joining
// CORVANTI_APPDIR_SOURCE with "/help".
class TestHelpPages : public QObject {
  Q_OBJECT
  const QString help_ = QStringLiteral(CORVANTI_APPDIR_SOURCE "/help");

 private slots:
  // The comparison is exact: a page added, removed or renamed in the folder fails it. The list is
  // written in the order that a QDir::Name sort gives these lowercase names.
  void theNinePagesExist() {
    const QStringList expected = {"crawler.htm", "help.htm",     "manual.htm",   "meta.htm",  "results.htm",
                                  "session.htm", "settings.htm", "siteinfo.htm", "submit.htm"};
    QCOMPARE(QDir(help_).entryList({"*.htm"}, QDir::Files, QDir::Name), expected);
  }

  // Follows every link of every page in the viewer and requires it to land on the file that the
  // link names, relative to the help folder.
  void everyLinkLeadsToAPage() {
    // Collects any message box that is shown during the run, so a link that ends in an error
    // dialog fails the final check instead of blocking the test.
    ScriptedAnswerer answers;
    ThtmlLite viewer;
    // Only double-quoted href values are matched, with tags of any letter case; capture 1 is the
    // target as written, for example "crawler.htm" from href="crawler.htm".
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    for (const QString &page : QDir(help_).entryList({"*.htm"}, QDir::Files)) {
      const QString source = help_ + "/" + page;
      QFile file(source);
      QVERIFY(file.open(QIODevice::ReadOnly));
      // Latin-1 maps every byte to a character, so reading the page cannot fail on its encoding.
      const QString html = QString::fromLatin1(file.readAll());
      int links = 0;
      for (const QRegularExpressionMatch &m : link.globalMatch(html)) {
        const QString where = page + " -> " + m.captured(1);
        // The page is reloaded before each link, so each target is resolved from the page that
        // holds the link and not from the page the previous click reached.
        viewer.LoadFromFile(source);
        try {
          viewer.clickLink(m.captured(1));
        } catch (const AppError &e) {
          QFAIL(qPrintable(where + ": " + e.message()));
        }
        // Canonical paths make two spellings of the same file compare equal, for example
        // "./meta.htm" and "meta.htm".
        QVERIFY2(QFileInfo(viewer.CurrentFile()).canonicalFilePath() ==
                     QFileInfo(help_ + "/" + m.captured(1)).canonicalFilePath(),
                 qPrintable(where));
        ++links;
      }
      // A page with no href at all fails here.
      QVERIFY2(links > 0, qPrintable(page + " links nowhere"));
      // After the loop, the viewer holds the page reached by the last link, so this requires that
      // page to render some text.
      QVERIFY2(!viewer.toPlainText().isEmpty(), qPrintable(page));
    }
    QCOMPARE(answers.shown(), QStringList{});
  }

  // Where a page once contradicted the program: what it says now, and the
  // old claim that must not come back (none where the page only left
  // something out). Compared as the viewer shows the text, white space
  // folded.
  void pagesSayWhatTheProgramDoes_data() {
    // Each row names a page, a phrase it must contain, and a phrase it must no longer contain.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("notAnyMore");
    QTest::newRow("reports listed anew") << "results.htm" << "again every time a run saves a report"
                                         << "can be browsed after the next start";
    QTest::newRow("failed connection named") << "results.htm" << "\"Host not found\", \"Connection refused\""
                                             << "or its host could not be found";
    QTest::newRow("no empty result") << "results.htm" << "the connection failed before the site could answer"
                                     << "nothing the connection failed";
    QTest::newRow("no No DNS line") << "submit.htm" << "recorded with the reason the connection failed"
                                    << "No DNS";
    QTest::newRow("Abort saves nothing") << "siteinfo.htm" << "the page being fetched is not saved"
                                         << "is still saved as a session";
    QTest::newRow("failed page not saved") << "siteinfo.htm" << "a page that cannot be fetched, or that the site "
                                                                "answers with an error, is left out"
                                           << "is saved all the same";
    QTest::newRow("Stop cuts") << "crawler.htm" << "stops at once, cutting off the query and the page under way"
                               << "are finished first";
    QTest::newRow("lists kept between runs") << "crawler.htm" << "stay as they are from one run to the next"
                                             << "Opening or creating a site list starts at";
    QTest::newRow("numbers checked first") << "crawler.htm" << "check all three first and do nothing, neither "
                                                              "opening nor creating a file"
                                           << "do nothing until it is corrected";
    QTest::newRow("default set shipped") << "settings.htm" << "the program comes with one"
                                         << "Only \"String #:\" is taken over";
    QTest::newRow("close asks") << "manual.htm" << "Closing the program while the database has changes"
                                << "or ending the program, drops unsaved changes";
    QTest::newRow("update without deadline") << "manual.htm" << "less than 1 KiB has arrived in the last 60 seconds"
                                             << "the download was damaged";
    QTest::newRow("close question, built-in database")
        << "manual.htm"
        << "a built-in database cannot be saved, and for it the question says that the changes will be lost"
        << "keeps the program open so that you can save them";
    QTest::newRow("extractor reads a URL form only")
        << "manual.htm"
        << "Only a form with a variable whose name begins with URL"
        << "Variables are recognised by the start of their names: URL, NEWURL";
    // An empty third column means that only the presence of the phrase is checked; the test skips
    // the absence check for it, because QString::contains("") is always true.
    QTest::newRow("Save renames") << "settings.htm"
                                  << "a name other than the set's own renames the set: it is stored under the new name"
                                  << "";
    QTest::newRow("default renamed") << "settings.htm"
                                     << "leaves the crawler without a set named \"default\": from the next start of "
                                        "the program on, the crawler opens with the first set of \"Custom List\""
                                     << "";
    QTest::newRow("Submitting Url") << "submit.htm"
                                    << "While the deep-promote spider reads a page, it shows the "
                                       "spider's site instead"
                                    << "the URL of the session being submitted.";
    QTest::newRow("Help during a crawl") << "crawler.htm"
                                         << "only \"Stop Crawler\" and \"Help\" can be used"
                                         << "only \"Stop Crawler\" is available";
    QTest::newRow("queues kept after new keywords")
        << "crawler.htm"
        << "Result pages still waiting from the last query are fetched all the same"
        << "";
  }
  // simplified() trims the text and folds each run of white space into one space, so a phrase
  // broken across lines in the HTML still matches; for example "stops at\n  once" becomes "stops
  // at once".
  void pagesSayWhatTheProgramDoes() {
    QFETCH(QString, page);
    QFETCH(QString, says);
    QFETCH(QString, notAnyMore);
    ScriptedAnswerer answers;
    ThtmlLite viewer;
    viewer.LoadFromFile(help_ + "/" + page);
    const QString text = viewer.toPlainText().simplified();
    QVERIFY2(text.contains(says), qPrintable(says));
    QVERIFY2(notAnyMore.isEmpty() || !text.contains(notAnyMore), qPrintable(notAnyMore));
  }

  // Unlike the page rows, every row here must give a non-empty notAnyMore.
  void readmeSaysWhatTheProgramDoes_data() {
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("notAnyMore");
    QTest::newRow("built-in databases read only")
        << "the built-in databases are read only" << "and save them as a custom database";
    QTest::newRow("taken port stops ./run") << "If the port is taken by another program, `./run` says so and stops"
                                            << "starts the program without the demo web";
    QTest::newRow("update download without deadline")
        << "only the database update's download has no overall limit" << "120 seconds in all.";
  }
  // The README is decoded as UTF-8 and folded like the help pages. Nothing here skips an empty
  // notAnyMore, so a row with an empty notAnyMore would always fail.
  void readmeSaysWhatTheProgramDoes() {
    QFETCH(QString, says);
    QFETCH(QString, notAnyMore);
    QFile readme(QStringLiteral(CORVANTI_APPDIR_SOURCE "/../README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    QVERIFY2(text.contains(says), qPrintable(says));
    QVERIFY2(!text.contains(notAnyMore), qPrintable(notAnyMore));
  }
};

// QTEST_MAIN creates the application object and runs each private slot in turn; a slot with a
// _data function runs once per row.
QTEST_MAIN(TestHelpPages)
#include "test_helppages.moc"
