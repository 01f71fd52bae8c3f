/*
 * Checks the temporary application directory: its top folders and data subfolders, paths mapped
 * under its root, byte-exact file round trips, and removal of the whole tree once the object is
 * destroyed.
 */
#include <QDir>
#include <QTest>

#include "tests/support/tempappdir.h"

class TestTempAppDir : public QObject {
  Q_OBJECT
 private slots:
  void hasTheProgramFoldersAndGoesAway() {
    QString root;
    {
      TempAppDir app;
      QVERIFY(app.isValid());
      root = app.path();
      QCOMPARE(app.entries(), QStringList({"data", "help", "reports"}));
      QCOMPARE(app.entries("data"), QStringList({"custom", "html", "meta", "session"}));
      QCOMPARE(app.filePath("data/catagory.mvd"), root + "/data/catagory.mvd");
    }
    QVERIFY(!QDir(root).exists());
  }

  void filesKeepTheirExactBytes() {
    TempAppDir app;
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    app.writeFile("help/sub/page.htm", all);
    QCOMPARE(app.readFile("help/sub/page.htm"), all);

    app.writeFile("data/empty.mvd", "");
    QVERIFY(!app.readFile("data/empty.mvd").isNull());
    QVERIFY(app.readFile("data/empty.mvd").isEmpty());
    // A missing file reads as a null array, while an empty file reads as empty but not null.
    QVERIFY(app.readFile("data/missing.mvd").isNull());
  }
};

QTEST_GUILESS_MAIN(TestTempAppDir)
#include "test_tempappdir.moc"
