#include "text.h"

namespace text {

QString fromBytes(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

QByteArray toBytes(const QString &text) { return text.toLatin1(); }

static QChar upperChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

QString asciiUpper(const QString &text) {
  QString out = text;
  for (QChar &c : out) c = upperChar(c);
  return out;
}

QByteArray asciiUpper(const QByteArray &bytes) {
  QByteArray out = bytes;
  for (char &c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

QStringList splitLines(const QString &text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << text.mid(start);
  return lines;
}

qsizetype find(const QString &haystack, const QString &needle, qsizetype from) {
  if (needle.isEmpty()) return -1;
  return haystack.indexOf(needle, from, Qt::CaseSensitive);
}

qsizetype findNoCase(const QString &haystack, const QString &needle, qsizetype from) {
  if (needle.isEmpty()) return -1;
  return asciiUpper(haystack).indexOf(asciiUpper(needle), from, Qt::CaseSensitive);
}

QString joinCrLf(const QStringList &lines) {
  QString out;
  for (const QString &line : lines) {
    out += line;
    out += QStringLiteral("\r\n");
  }
  return out;
}

}  // namespace text
