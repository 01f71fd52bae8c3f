#pragma once
// The submission run without any window: an application directory with a
// category map, a local web server for the sites, the workbench state with
// the FFA database loaded, a plain queue, and everything the run reports
// recorded. Launches come at once and the one-second tick only when the
// test calls it.

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

#include "platform/inifile.h"
#include "platform/text.h"
#include "sites/packedlist.h"
#include "sites/sessionrecord.h"
#include "sites/sitedefinition.h"
#include "tests/support/fakeserver.h"
#include "tests/support/tempappdir.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/submission/batchstep.h"
#include "workbench/submission/submissionqueue.h"
#include "workbench/submission/submissionrun.h"

class RunBench {
 public:
  RunBench() {
    QVERIFY(server.listen());
    server.setFallback([](const fake::Request &) { return fake::Reply::redirect("/thanks"); });
    app.writeFile("data/catagory.mvd", "[CatType]\r\nCat1=\r\n[Cat1]\r\nbiz=\r\n[SubCat1]\r\nBusiness=biz\r\n");
  }

  // Site n: it names the title, url and email variables and posts to
  // "/add/<n>" of the server; its name is "Site <n>", n with `digits`
  // digits.
  SiteDefinition site(int n, int digits = 3) const {
    const QString number = QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
    SiteDefinition def;
    def.name = QStringLiteral("Site ") + number;
    def[SiteField::Site_Url] = server.url(QStringLiteral("/page/") + number);
    def[SiteField::cgi_url] = server.url(QStringLiteral("/add/") + number);
    def[SiteField::Title_Name] = QStringLiteral("title");
    def[SiteField::Url_Name] = QStringLiteral("url");
    def[SiteField::Email_Name] = QStringLiteral("email");
    def.setPost(true);
    return def;
  }

  void writeSites(const QList<SiteDefinition> &sites) {
    QStringList lines;
    for (const SiteDefinition &def : sites) lines << def.format();
    app.writeFile("data/data.mvc", packedlist::pack(text::toBytes(text::joinCrLf(lines))));
  }
  void writeSites(int count, int digits = 3) {
    QList<SiteDefinition> sites;
    for (int n = 1; n <= count; ++n) sites << site(n, digits);
    writeSites(sites);
  }

  static SessionRecord session(const QString &name, const QString &url) {
    SessionRecord record;
    record.name = name;
    record[SessionKey::url] = url;
    record[SessionKey::title] = QStringLiteral("Title of ") + name;
    record[SessionKey::email] = QStringLiteral("me@example.com");
    record[SessionKey::catagory] = QStringLiteral("Business");
    return record;
  }
  void writeSession(const SessionRecord &record) {
    TIniFile file(SessionRecord::filePath(app.path(), record.name));
    record.write(file);
  }

  // The run over the FFA database, `queue` queued (each session promoting
  // "http://<name>.example/"), the window at `speed`, batches left out
  // unless asked for.
  SubmissionRun &open(const QStringList &queue, int speed = 25, bool batches = false) {
    for (const QString &name : queue)
      writeSession(session(name, QStringLiteral("http://") + name + QStringLiteral(".example/")));
    state.AppPath = app.path();
    state.CategoryMap = std::make_unique<TIniFile>(app.filePath("data/catagory.mvd"));
    if (QFile::exists(app.filePath("data/data.mvc")))
      state.loadSiteDatabase(WorkbenchState::ffaDatabasePath(app.path()), WorkbenchState::DatabaseKind::Packed);
    queued.names = queue;
    run = std::make_unique<SubmissionRun>(state, queued, QStringLiteral("Morvane"));
    run->LaunchInterval = 0;
    run->Timer1->setInterval(24 * 3600 * 1000);
    run->setSpeed(speed);
    run->setBatchIncluded(batches);
    QObject::connect(run.get(), &SubmissionRun::logLine, run.get(), [this](const QString &line) {
      lines << line;
      log << line;
    });
    QObject::connect(run.get(), &SubmissionRun::logCleared, run.get(), [this] { log.clear(); });
    QObject::connect(run.get(), &SubmissionRun::launched, run.get(), [this](int site) { launched << site; });
    QObject::connect(run.get(), &SubmissionRun::errorRaised, run.get(),
                     [this](const QString &text) { errors << text; });
    QObject::connect(run.get(), &SubmissionRun::lastReportSaved, run.get(),
                     [this](const QString &path) { lastReport = path; });
    return *run;
  }

  bool idle() const { return run->state() == SubmissionRun::State::Idle && run->LiveClients.empty(); }

  // Starts and waits until the run is idle again.
  void runToEnd() {
    QCOMPARE(run->start(), SubmissionRun::StartRefusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
  }

  // Site numbers of the requests to "/add/NNN" or "/get/NNN" the server got.
  QList<int> requestedSites() const {
    QList<int> sites;
    for (const fake::Request &r : server.requests()) sites << r.path().mid(5).toInt();
    return sites;
  }

  TempAppDir app;
  fake::FakeServer server;
  WorkbenchState state;
  SessionList queued;
  std::unique_ptr<SubmissionRun> run;
  QStringList lines;  // every log line of the run
  QStringList log;    // the log since it was last cleared
  QList<int> launched;
  QStringList errors;
  QString lastReport;
};
