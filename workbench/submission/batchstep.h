#pragma once
// The batch step of a session: before the session goes to the database's
// sites, one POST to each batch site of the batch file counts for every page
// of that batch. The POST blocks in its own event loop, the only place other
// events run during the step; a step already running is not started again.

#include <QObject>
#include <QString>

class THttpCli;
class TIniFile;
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

  // Runs the step for the session. False when close() cut it short.
  bool SubmitBatches(const QString &appPath, const SessionRecord &session, const TIniFile &categoryMap);

  // The program is closing: the POST is cancelled and no further batch site
  // is contacted.
  void close();

 signals:
  void logLine(const QString &line);
  void reportLine(const QString &line);
  // One page of the batch counted, with the result of the batch's POST.
  void pageCounted(bool succeeded);

 private:
  void HTTP2HeaderEnd(THttpCli *Sender);
  void CountBatchPages(const QString &appPath, const QString &Name);
  bool batchSucceeded() const;

  bool running_ = false;
  bool closed_ = false;
};
