/*
 * Builds the exact HTML lines of a session report and writes them under reports/. Outside texts go
 * through escape before they enter a line. Time stamps use the current locale, with clockFormat
 * stripping the zone name. save joins the collected lines with CR LF and writes them under the
 * session's name.
 */
#include "workbench/formats/report.h"

#include <QLocale>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "sites/sessionname.h"

namespace report {

namespace {

// The locale's long time format names the time zone; a report only wants the
// clock time. Quoted literals are kept as they are.
QString clockFormat(const QLocale &locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (const QChar c : format) {
    // A quote toggles the quoted state and is itself kept. Inside quotes a "t" is literal text;
    // outside them it is the zone field and is dropped.
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') continue;
    out += c;
  }
  // Dropping the zone can leave doubled or trailing spaces, which simplified collapses. For
  // example "h:mm:ss AP t" becomes "h:mm:ss AP".
  return out.simplified();
}

}  // namespace

QString escape(const QString &text) {
  QString out;
  out.reserve(text.size());
  // The text is handled one character at a time, so the "&" of an entity this loop writes is never
  // escaped again within the call.
  for (const QChar c : text) {
    if (c == u'&')
      out += QLatin1String("&amp;");
    else if (c == u'<')
      out += QLatin1String("&lt;");
    else if (c == u'>')
      out += QLatin1String("&gt;");
    else
      out += c;
  }
  return out;
}

QString timeStamp(const QDateTime &when) {
  const QLocale locale;
  return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + locale.toString(when.time(), clockFormat(locale));
}

QStringList header(const QString &caption) {
  return {QStringLiteral("<title>") + caption + QStringLiteral("</title>"),
          QStringLiteral("<body bgcolor=\"#ffffff\">"),
          QStringLiteral("<h3><Center><font color=\"blue\">") + caption + QStringLiteral("</font></center></h3>"),
          QStringLiteral("<center><b>Submission Software</b></center>")};
}

QString sessionLine(const QString &session, const QString &url) {
  return QStringLiteral("<center><b>FFA submission report for <font color=\"#0000FF\">") + escape(session) +
         QStringLiteral(": </b>") + escape(url) + QStringLiteral("</font></center>");
}

QString requestLine(const QDateTime &finished, const QString &siteName, const QString &result) {
  return requestLine(timeStamp(finished), siteName, result);
}

// The stamp goes in as it is given; only the site name and the result are escaped.
QString requestLine(const QString &stamp, const QString &siteName, const QString &result) {
  return QStringLiteral("<br>") + stamp + QStringLiteral(": ") + escape(siteName) + QStringLiteral(" Status: ") +
         escape(result);
}

QStringList footer(const QString &caption) {
  return {QStringLiteral("<hr>Thank you for using ") + caption, QStringLiteral("</body></html>")};
}

QString filePath(const QString &appPath, const QString &session) {
  return appPath + QStringLiteral("/reports/") + session + QStringLiteral(".htm");
}

void save(const QString &appPath, const QString &session, const QStringList &lines) {
  const QString path = filePath(appPath, session);
  // The path is built first so the error can name it. The check comes before any write, so a
  // refused name leaves the reports folder untouched.
  if (hasBadNameChar(session)) throw AppError(QStringLiteral("Unable to write to %1: not a plain file name").arg(path));
  writeFileAtomically(path, text::toBytes(text::joinCrLf(lines)));
}

}  // namespace report
