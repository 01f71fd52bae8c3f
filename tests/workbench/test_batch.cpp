// Batch submissions: the batch file, the page lists, the POST body, the
// "Batch List" and "Engine Count", and the batch step of a run.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "batchfile.h"
#include "errors.h"
#include "inifile.h"
#include "packedlist.h"
#include "sessionrecord.h"
#include "workbenchwindow.h"

namespace {

const QByteArray kBatchFile =
    "[count]\r\ncount=40\r\n"
    "[batchlist]\r\nhttp://pages.example/=\r\nlinkhub=\r\n"
    "[batchsites]\r\nhub=\r\nempty=\r\n"
    "[hub]\r\ncount=12\r\nsite=http://user:pw@hub.example:8080/start\r\nparse=kept\r\ntitle=t\r\nurl=u\r\n"
    "email=e\r\ncatagory=c\r\ncattype=Cat1\r\ndescription=d\r\npagename=main page\r\n"
    "cgiur=http://hub.example/cgi\r\n"
    "[empty]\r\n";

}  // namespace

class TestBatch : public QObject {
  Q_OBJECT
 private slots:
  void readsTheBatchFile() {
    TempAppDir app;
    app.writeFile("data/batch.mvd", kBatchFile);
    const BatchFile file(app.path());
    QCOMPARE(file.count(), 40);
    QCOMPARE(file.batchList(), QStringList({"http://pages.example/", "linkhub"}));
    QCOMPARE(file.batchSites(), QStringList({"hub", "empty"}));
    const BatchSite hub = file.site("HUB");
    QCOMPARE(hub.name, "HUB");
    QCOMPARE(hub.count, 12);
    QCOMPARE(QStringList({hub.site, hub.parse, hub.title, hub.url, hub.email, hub.catagory, hub.cattype,
                          hub.description, hub.pagename, hub.cgiur}),
             QStringList({"http://user:pw@hub.example:8080/start", "kept", "t", "u", "e", "c", "Cat1", "d",
                          "main page", "http://hub.example/cgi"}));
    const BatchSite empty = file.site("empty");
    QCOMPARE(empty.count, 0);
    QVERIFY(empty.site.isEmpty() && empty.cgiur.isEmpty() && empty.pagename.isEmpty());

    const BatchFile missing(app.filePath("nowhere"));
    QCOMPARE(missing.count(), 0);
    QVERIFY(missing.batchList().isEmpty() && missing.batchSites().isEmpty());
  }

  void countValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("number") << "40" << 40;
    QTest::newRow("spaces") << " 7 " << 7;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("word") << "many" << 0;
    QTest::newRow("fraction") << "2.5" << 0;
  }
  void countValues() {
    QFETCH(QString, value);
    QFETCH(int, count);
    QCOMPARE(batchCountValue(value), count);
  }

  void body_data() {
    QTest::addColumn<QStringList>("names");  // title, url, catagory, email, description, pagename
    QTest::addColumn<QString>("cattype");
    QTest::addColumn<QString>("body");
    QTest::newRow("every pair") << QStringList{"t", "u", "c", "e", "d", "main"} << "Cat1"
                                << "&t=Big+Deal+%26+Co&u=http%3A%2F%2Fmy.example%2F%3Fa%3D1&c=Business"
                                   "&e=me%40my.example&d=caf%E9+50%25&pagename=main";
    QTest::newRow("no pagename, no url name") << QStringList{"t", "", "c", "e", "d", ""} << "Cat1"
                                              << "&t=Big+Deal+%26+Co&c=Business&e=me%40my.example&d=caf%E9+50%25";
    QTest::newRow("category missing from the map") << QStringList{"", "", "c", "", "", "p q"} << "Cat9"
                                                   << "&c=&pagename=p q";
    QTest::newRow("nothing named") << QStringList{"", "", "", "", "", ""} << "Cat1" << "";
  }
  void body() {
    QFETCH(QStringList, names);
    QFETCH(QString, cattype);
    QFETCH(QString, body);
    TempAppDir app;
    app.writeFile("data/catagory.mvd", "[SubCat1]\r\nFinance=Business\r\n");
    const TIniFile map(app.filePath("data/catagory.mvd"));
    SessionRecord session;
    session.name = "s";
    session[SessionKey::title] = "Big Deal & Co";
    session[SessionKey::url] = "http://my.example/?a=1";
    session[SessionKey::catagory] = "Finance";
    session[SessionKey::email] = "me@my.example";
    session[SessionKey::description] = QString::fromLatin1("caf\xe9 50%");
    session[SessionKey::name] = "not sent";
    BatchSite site;
    site.title = names[0];
    site.url = names[1];
    site.catagory = names[2];
    site.email = names[3];
    site.description = names[4];
    site.pagename = names[5];
    site.cattype = cattype;
    QCOMPARE(batchBody(site, session, map), body);
  }

  void pageLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::newRow("plain") << "hub" << true;
    QTest::newRow("missing") << "absent" << false;
    QTest::newRow("up a folder") << "../hub" << false;
    QTest::newRow("backslash") << "..\\hub" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("control") << "h\tub" << false;
  }
  void pageLists() {
    QFETCH(QString, name);
    QFETCH(bool, readable);
    TempAppDir app;
    const QByteArray pages = packedlist::pack("http://a.example/\r\nhttp://b.example/\r\n\r\nlast");
    app.writeFile("data/hub.mvc", pages);
    app.writeFile("hub.mvc", pages);  // what a name climbing out of the data folder would reach
    app.writeFile("data/.mvc", pages);
    app.writeFile("data/h\tub.mvc", pages);
    try {
      const QStringList list = loadBatchPages(app.path(), name);
      QVERIFY(readable);
      QCOMPARE(list, QStringList({"http://a.example/", "http://b.example/", "", "last"}));
    } catch (const AppError &) {
      QVERIFY(!readable);
    }
  }

  // The batch file shipped with the program counts exactly the pages of its
  // lists, and every batch posts to the demo web.
  void defaultBatchFile() {
    const BatchFile file(STAGED_APPDIR);
    QVERIFY(!file.batchSites().isEmpty());
    int pages = 0;
    for (const QString &name : file.batchSites()) {
      const BatchSite site = file.site(name);
      const int listed = int(loadBatchPages(STAGED_APPDIR, name).size());
      QCOMPARE(site.count, listed);
      pages += listed;
      QVERIFY(site.cgiur.startsWith("http://127.0.0.1:8741/batch/" + name + "/"));
      QVERIFY(file.batchList().contains(site.site));
    }
    QCOMPARE(file.count(), pages);
  }

  void batchListAndEngineCount_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("list");
    const QStringList two{"http://pages.example/", "linkhub"};
    QTest::newRow("batches included") << kBatchFile << true << "43" << two;
    QTest::newRow("batches left out") << kBatchFile << false << "3" << two;
    QTest::newRow("no batch file") << QByteArray() << true << "3" << QStringList{};
    QTest::newRow("count not a number") << QByteArray("[count]\r\ncount=lots\r\n") << true << "3" << QStringList{};
  }
  void batchListAndEngineCount() {
    QFETCH(QByteArray, file);
    QFETCH(bool, batch);
    QFETCH(QString, count);
    QFETCH(QStringList, list);
    WorkbenchWindow w;
    if (!file.isNull()) w.app.writeFile("data/batch.mvd", file);
    TOakhorn_FFA &win = w.open();
    win.ListBox3->addItem("stale");
    win.KeyList->addItems({"one", "two", "three"});
    win.Batch->setChecked(batch);
    win.BatchClick();
    QCOMPARE(win.Bcount->text(), count);
    QStringList shown;
    for (int i = 0; i < win.ListBox3->count(); ++i) shown << win.ListBox3->item(i)->text();
    QCOMPARE(shown, list);
    QCOMPARE(w.answers.shown(), QStringList{});
  }
};

QTEST_MAIN(TestBatch)
#include "test_batch.moc"
