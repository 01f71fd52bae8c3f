#pragma once
// The workbench window opened in a throw-away application directory, with a
// local web server for the sites it submits to. Files the test lays out
// before open() are what start-up finds; start-up's own complaints (no logo
// in the directory) are dropped, every box after that is recorded by the
// answerer.

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "platform/gui/listbox.h"
#include "platform/inifile.h"
#include "platform/text.h"
#include "sites/packedlist.h"
#include "sites/sessionrecord.h"
#include "sites/sitedefinition.h"
#include "tests/support/fakeserver.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/spider/spiderrun.h"
#include "workbench/submission/submissionrun.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/resultspage.h"
#include "workbench/window/sessionpage.h"
#include "workbench/window/siteinfopage.h"
#include "workbench/window/spidersheet.h"
#include "workbench/window/submitpage.h"

class WorkbenchWindow {
 public:
  WorkbenchWindow() : startDir_(QDir::currentPath()) {
    QVERIFY(server.listen());
    server.setFallback([](const fake::Request &) { return fake::Reply::redirect("/thanks"); });
    app.writeFile("help/help.htm", "<html><body>help</body></html>");
    app.writeFile("data/catagory.mvd", "[CatType]\r\nCat1=\r\n[Cat1]\r\nbiz=\r\n[SubCat1]\r\nBusiness=biz\r\n");
  }
  ~WorkbenchWindow() {
    window.reset();
    QDir::setCurrent(startDir_);
  }

  // Sites "Site 1" to "Site <count>", posting title, url and email to
  // "/add/<n>" of the server; site n is of the n-th category type given.
  void writeSites(int count, const QStringList &types = {}) {
    QStringList lines;
    for (int n = 1; n <= count; ++n) {
      SiteDefinition def;
      def.name = QStringLiteral("Site %1").arg(n);
      def[SiteField::Site_Url] = server.url(QStringLiteral("/page/%1").arg(n));
      def[SiteField::cgi_url] = server.url(QStringLiteral("/add/%1").arg(n));
      def[SiteField::Title_Name] = QStringLiteral("title");
      def[SiteField::Url_Name] = QStringLiteral("url");
      def[SiteField::Email_Name] = QStringLiteral("email");
      if (n <= types.size()) def[SiteField::Cat_Type] = types[n - 1];
      def.setPost(true);
      lines << def.format();
    }
    app.writeFile("data/data.mvc", packedlist::pack(text::toBytes(text::joinCrLf(lines))));
  }

  // A saved session named `name` promoting "http://<name>.example/".
  void writeSession(const QString &name) {
    SessionRecord record;
    record.name = name;
    record[SessionKey::url] = QStringLiteral("http://%1.example/").arg(name);
    record[SessionKey::title] = QStringLiteral("Title of ") + name;
    record[SessionKey::email] = QStringLiteral("me@example.com");
    record[SessionKey::catagory] = QStringLiteral("Business");
    TIniFile file(SessionRecord::filePath(app.path(), name));
    record.write(file);
  }

  // Opens the window with `queue` in "Sessions to submit".
  TOakhorn_FFA &open(const QStringList &queue = {}) {
    for (const QString &name : queue) writeSession(name);
    QDir::setCurrent(app.path());
    window = std::make_unique<TOakhorn_FFA>();
    window->fillInSiteDatabase();
    answers.clear();
    window->sessions->SubList->addItems(queue);
    return *window;
  }

  // Launches come without delay and the window admits one request, so
  // requests finish in site order.
  void oneAtATime() {
    window->submission->LaunchInterval = 0;
    window->submit->Speed->setCurrentText(QStringLiteral("1"));
  }

  // Presses "Start" and waits until the run is idle again.
  void run() {
    window->submit->SubStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->submit->SubStart->isEnabled() && window->submission->LiveClients.empty(), 20000);
  }

  // Mouse input needs the window on screen with the page in front.
  void show(TOakhorn_FFA::Page page) {
    window->show();
    window->TabbedNotebook1->setCurrentIndex(page);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  TempAppDir app;
  ScriptedAnswerer answers;
  fake::FakeServer server;
  std::unique_ptr<TOakhorn_FFA> window;

 private:
  QString startDir_;
};
