#pragma once
// The HTML report of one submitted session. The window collects its lines
// while the session runs and saves them when it ends; this module gives the
// lines' exact texts and writes the file. Texts that come from elsewhere
// (reason phrases from web servers, site names from database files, session
// names and URLs, which may come from fetched links) are escaped, so they
// cannot change the page around them.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace report {

// "&", "<" and ">" as entities; quotes stay, the texts sit in element content.
QString escape(const QString &text);

// Date in the locale's short format and time in its long format, without the
// time zone name.
QString timeStamp(const QDateTime &when);

QStringList header(const QString &caption);
QString sessionLine(const QString &session, const QString &url);
QString requestLine(const QDateTime &finished, const QString &siteName, const QString &result);
// The same with the time stamp made already.
QString requestLine(const QString &stamp, const QString &siteName, const QString &result);
QStringList footer(const QString &caption);

// appPath + "/reports/" + session + ".htm".
QString filePath(const QString &appPath, const QString &session);

// Writes the lines, each ended by CR LF, in place of any earlier report of the
// session. AppError "Unable to write to <path>: <reason>" when it cannot be
// written or the session name is not a plain file name.
void save(const QString &appPath, const QString &session, const QStringList &lines);

}  // namespace report
