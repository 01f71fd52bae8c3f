#pragma once
// The HTML report of the session being submitted: collected while the
// session runs, saved when it ends. While reports are off nothing is
// collected; they can be turned on and off in the middle of a run.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class SessionReport {
 public:
  // `caption` heads every report and its footer.
  explicit SessionReport(const QString &caption);

  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }

  // The report of the session being submitted.
  const QStringList &ReportLines() const { return lines_; }
  void clear() { lines_.clear(); }

  void line(const QString &line);
  void header();
  void sessionLine(const QString &session, const QString &url);
  // A finished request, stamped with the time now.
  void requestLine(const QString &siteName, const QString &result);

  // Completes and saves the session's report and begins the next one. A
  // report that cannot be saved gives the error text once; the next report
  // starts afresh, so the lost one's lines do not spill into it.
  std::optional<QString> sessionEnd(const QString &appPath, const QString &session);

  // The file to show at the end of a run: empty while reports are off or
  // when the last report could not be saved (that was told already).
  QString lastReport(const QString &appPath, const QString &session) const;

 private:
  QString caption_;
  bool enabled_ = true;
  bool saveFailed_ = false;
  QStringList lines_;
  // The time stamp of the second a line was last stamped in.
  qint64 stampSecond_ = -1;
  QString stamp_;
};
