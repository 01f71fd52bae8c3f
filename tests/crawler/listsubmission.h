#pragma once
// A saved site list as the workbench submits to it: opened as the custom
// database, with the program's own category map, one session queued, and
// the workbench's submission run started as "Start" on "Step3 Submit" starts
// it (batch pages left out: the list is all that is sent).

#include <QFile>
#include <QTest>

#include <memory>

#include "platform/inifile.h"
#include "sites/sessionrecord.h"
#include "tests/support/tempappdir.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/submission/submissionqueue.h"
#include "workbench/submission/submissionrun.h"

class ListSubmission {
 public:
  // The session that promotes this site.
  static constexpr const char *Website = "http://mine.example/";

  ListSubmission(const TempAppDir &app, const QString &listPath) {
    QFile map(QStringLiteral(CORVANTI_APPDIR_SOURCE "/data/catagory.mvd"));
    QVERIFY2(map.open(QIODevice::ReadOnly), qPrintable(map.fileName()));
    app.writeFile("data/catagory.mvd", map.readAll());
    SessionRecord session;
    session.name = QStringLiteral("mine");
    session[SessionKey::url] = QString::fromLatin1(Website);
    session[SessionKey::title] = QStringLiteral("Mine");
    session[SessionKey::email] = QStringLiteral("me@mine.example");
    session[SessionKey::name] = QStringLiteral("Me");
    session[SessionKey::description] = QStringLiteral("My site");
    session[SessionKey::catagory] = QStringLiteral("Business");
    TIniFile sessionFile(SessionRecord::filePath(app.path(), session.name));
    session.write(sessionFile);

    state.AppPath = app.path();
    state.CategoryMap = std::make_unique<TIniFile>(app.filePath("data/catagory.mvd"));
    state.loadSiteDatabase(listPath, WorkbenchState::DatabaseKind::Plain);
    queue.names = QStringList{session.name};
    run = std::make_unique<SubmissionRun>(state, queue, QStringLiteral("Corvanti"));
    run->setBatchIncluded(false);
    QObject::connect(run.get(), &SubmissionRun::errorRaised, run.get(),
                     [this](const QString &text) { errors << text; });
  }

  // Submits the session to every site of the list; true once the run has
  // ended with every request finished.
  bool submit() {
    if (run->start() != SubmissionRun::StartRefusal::None) return false;
    return QTest::qWaitFor([this] { return run->state() == SubmissionRun::State::Idle && run->LiveClients.empty(); },
                           20000);
  }

  WorkbenchState state;
  SessionList queue;
  std::unique_ptr<SubmissionRun> run;
  QStringList errors;
};
