// "DB Update" on the main window, as the program wires it: the update box
// fetches the archive from the update server named in the settings file,
// and Yes loads the updated databases into the workbench, whose page
// "Engine Database" then shows them.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/windows.h"
#include "sites/packedlist.h"
#include "sites/sitedefinition.h"
#include "tests/app/windowof.h"
#include "tests/support/fakeserver.h"
#include "tests/support/rarbuilder.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"
#include "workbench/update/databaseupdate.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/sessionpage.h"
#include "workbench/window/sitenames.h"
#include "workbench/window/updatebox.h"

namespace {

QByteArray packedSites(const QStringList &names) {
  QByteArray text;
  for (const QString &name : names) {
    SiteDefinition def;
    def.name = name;
    def[SiteField::Site_Url] = QStringLiteral("http://127.0.0.1/") + name;
    text += def.format().toLatin1() + "\r\n";
  }
  return packedlist::pack(text);
}

// What the main window reads at start-up besides the databases.
void writeStartUpFiles(const TempAppDir &app) {
  app.writeFile("help/help.htm", "<html><body>help</body></html>");
  app.writeFile("data/catagory.mvd", "[CatType]\r\nCat1=\r\n");
}

QStringList listed(const SiteNameList *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->text(i);
  return out;
}

}  // namespace

class TestDbUpdate : public QObject {
  Q_OBJECT

 private slots:
  // Yes loads "All Engines" whether or not it was the choice already;
  // "Loaded" and the editor follow, as the site shown before is gone.
  void updateAndLoad_data() {
    QTest::addColumn<bool>("allEnginesChosen");
    QTest::newRow("FFA database loaded") << false;
    QTest::newRow("All Engines already chosen") << true;
  }
  void updateAndLoad() {
    QFETCH(bool, allEnginesChosen);
    const QString startDir = QDir::currentPath();
    TempAppDir app;
    fake::FakeServer server;
    QVERIFY(server.listen());
    writeStartUpFiles(app);
    app.writeFile("data/data.mvc", packedSites({"Old FFA"}));
    app.writeFile("data/engines.mvc", packedSites({"Old Engine"}));
    app.writeFile("corvanti.ini", "[Settings]\r\nUpdateServer=" + server.url().toLatin1() + "\r\n");
    using rarbuild::Entry;
    server.route(
        "GET", "/morvane/ultrane.mvc",
        fake::Reply::text(200, "OK",
                          rarbuild::rar5({Entry::file("data/data.mvc", packedSites({"New FFA 1", "New FFA 2"})),
                                          Entry::file("data/engines.mvc", packedSites({"New Engine"}))}),
                          "application/octet-stream"));

    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    answers.clear();  // start-up's complaints (no logo, no icon)
    TOakhorn_FFA *w = windowOf<TOakhorn_FFA>(windows);
    TUpdateBox *updateBox = windowOf<TUpdateBox>(windows);
    if (allEnginesChosen) w->sessions->RadioButton1->click();
    QCOMPARE(listed(w->database->KeyList),
             allEnginesChosen ? QStringList({"Old Engine", "Old FFA"}) : QStringList{"Old FFA"});
    QCOMPARE(w->database->Loaded->text(), app.filePath("data/data.mvc"));
    QCOMPARE(w->database->Site_Name->text(), "Old FFA");

    QList<bool> buttonWhileLoading;
    QObject::connect(updateBox->Update, &DatabaseUpdate::statusChanged, [&](const QString &text) {
      if (text == "Status: Loading")
        buttonWhileLoading << w->database->UpdateButton->isEnabled() << updateBox->isVisible();
    });
    answers.answerYes();
    w->database->UpdateButton->click();
    QDir::setCurrent(startDir);
    QTRY_VERIFY_WITH_TIMEOUT(!updateBox->Update->running(), 30000);

    QCOMPARE(buttonWhileLoading, (QList<bool>{false, true}));
    QCOMPARE(answers.shown(),
             QStringList{"Update Complete: Update Complete.\n Do you wish to Load the updated database  ?"});
    QVERIFY(w->database->UpdateButton->isEnabled());
    QVERIFY(updateBox->isHidden());
    QVERIFY(w->sessions->RadioButton1->isChecked());
    QCOMPARE(listed(w->database->KeyList), (QStringList{"New Engine", "New FFA 1", "New FFA 2"}));
    QCOMPARE(w->database->Loaded->text(), app.filePath("data/engines.mvc") + ", " + app.filePath("data/data.mvc"));
    QCOMPARE(w->database->KeyList->selectedRow(), 0);
    QCOMPARE(w->database->Site_Name->text(), "New Engine");
    QCOMPARE(w->database->Site_Url->text(), "http://127.0.0.1/New Engine");
    QCOMPARE(server.requests().size(), 1);
  }

  // The program was killed while an update moved the new FFA database in:
  // the old one waits in the staging folder. The next start puts it back
  // before it loads it, and clears what the update left.
  void startUpUndoesAnInterruptedInstall() {
    const QString startDir = QDir::currentPath();
    TempAppDir app;
    writeStartUpFiles(app);
    app.writeFile("data/engines.mvc", packedSites({"Old Engine"}));
    app.writeFile(".update-abc123/old/data/data.mvc", packedSites({"Old FFA"}));
    app.writeFile(".update-abc123/new/data/data.mvc", packedSites({"New FFA"}));
    app.writeFile(".update-abc123/new/data/engines.mvc", packedSites({"New Engine"}));
    app.writeFile(".install-journal", "staging .update-abc123\nreplace data/data.mvc\nreplace data/engines.mvc\n");
    app.writeFile(".update-def456/new/data/data.mvc", "a staging folder of a download that was killed");
    app.writeFile("data/ultrane.mvc", "the archive it was unpacking");

    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    auto windows = openWindows();
    QDir::setCurrent(startDir);
    TOakhorn_FFA *w = windowOf<TOakhorn_FFA>(windows);
    QCOMPARE(listed(w->database->KeyList), QStringList{"Old FFA"});
    QCOMPARE(app.readFile("data/engines.mvc"), packedSites({"Old Engine"}));
    QCOMPARE(app.entries().filter(".update"), QStringList{});
    QVERIFY(!QFile::exists(app.filePath(".install-journal")));
    QVERIFY(!QFile::exists(app.filePath("data/ultrane.mvc")));
  }
};

QTEST_MAIN(TestDbUpdate)
#include "test_dbupdate.moc"
