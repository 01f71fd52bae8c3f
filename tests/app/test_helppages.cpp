// The help pages shipped in the default application directory: each opens
// in the help viewer, and every link on it leads to a page that exists.

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include "platform/errors.h"
#include "platform/gui/htmllite.h"
#include "tests/support/scriptedanswerer.h"

class TestHelpPages : public QObject {
  Q_OBJECT
  const QString help_ = QStringLiteral(CORVANTI_APPDIR_SOURCE "/help");

 private slots:
  void theNinePagesExist() {
    const QStringList expected = {"crawler.htm", "help.htm",     "manual.htm",   "meta.htm",  "results.htm",
                                  "session.htm", "settings.htm", "siteinfo.htm", "submit.htm"};
    QCOMPARE(QDir(help_).entryList({"*.htm"}, QDir::Files, QDir::Name), expected);
  }

  void everyLinkLeadsToAPage() {
    ScriptedAnswerer answers;
    ThtmlLite viewer;
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    for (const QString &page : QDir(help_).entryList({"*.htm"}, QDir::Files)) {
      const QString source = help_ + "/" + page;
      QFile file(source);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QString html = QString::fromLatin1(file.readAll());
      int links = 0;
      for (const QRegularExpressionMatch &m : link.globalMatch(html)) {
        const QString where = page + " -> " + m.captured(1);
        viewer.LoadFromFile(source);
        try {
          viewer.clickLink(m.captured(1));
        } catch (const AppError &e) {
          QFAIL(qPrintable(where + ": " + e.message()));
        }
        QVERIFY2(QFileInfo(viewer.CurrentFile()).canonicalFilePath() ==
                     QFileInfo(help_ + "/" + m.captured(1)).canonicalFilePath(),
                 qPrintable(where));
        ++links;
      }
      QVERIFY2(links > 0, qPrintable(page + " links nowhere"));
      QVERIFY2(!viewer.toPlainText().isEmpty(), qPrintable(page));
    }
    QCOMPARE(answers.shown(), QStringList{});
  }
};

QTEST_MAIN(TestHelpPages)
#include "test_helppages.moc"
