#pragma once
// The batch step of a session: before the session goes to the database's
// sites, one POST to each batch site of the batch file counts for every page
// of that batch. The POST blocks in its own event loop, the only place other
// events run during the step; a step already running is not started again.
// A batch file that cannot be read, or a batch site with a count out of
// range, ends the step early with the error told; the session goes on to the
// database's sites.

#include <QObject>
#include <QString>

class THttpCli;
class TIniFile;
struct BatchSite;
struct SessionRecord;

class BatchStep : public QObject {
  Q_OBJECT
 public:
  explicit BatchStep(QObject *parent = nullptr);

  THttpCli *HTTP1 = nullptr;  // holds the batch site's address; sends nothing
  THttpCli *HTTP2 = nullptr;  // the batch POST

  int LastStatus = 0;  // status of the last batch POST, 0 while none answered
  int BatchCount = 0;  // batch pages counted in the session
  int BatchPages = 0;  // pages counted for the batch site being processed

  bool running() const { return running_; }

  // A new session: no pages counted.
  void reset();

  // Runs the step for the session. False when stop() or close() cut it
  // short.
  bool SubmitBatches(const QString &appPath, const SessionRecord &session, const TIniFile &categoryMap);

  // "Stop": the POST is cancelled, its batch fails, and no further batch site
  // is contacted in this step.
  void stop();
  // The program is closing: as stop(), and no step runs any more.
  void close();

 signals:
  void logLine(const QString &line);
  void reportLine(const QString &line);
  // One page of the batch counted, with the result of the batch's POST.
  void pageCounted(bool succeeded);
  // The batch file or a batch site could not be read.
  void errorRaised(const QString &text);

 private:
  void HTTP2HeaderEnd(THttpCli *Sender);
  void submitTo(const QString &appPath, const BatchSite &site, const SessionRecord &session,
                const TIniFile &categoryMap);
  void CountBatchPages(const QString &appPath, const QString &Name);
  bool batchSucceeded() const;

  int submittedPages_ = 0;  // pages of the step's batches whose POST succeeded
  bool running_ = false;
  bool stopped_ = false;
  bool closed_ = false;
};
