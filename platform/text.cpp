/*
 * Converts between Qt strings and the code page's bytes, one character per byte. Also upper-cases
 * ASCII only, splits lines, searches text and joins lines with CR LF. Encoding walks code points,
 * so a surrogate pair counts as one character. firstUnencodable and toBytes share that walk, so
 * the character one reports is the one the other would turn into "?".
 */
#include "platform/text.h"

#include "codepage/cp1252.h"

namespace text {

namespace {

// The code point at i and how many UTF-16 units it takes; a lone surrogate
// is a character of its own (and has no byte).
char32_t codePointAt(const QString &text, qsizetype i, qsizetype *units) {
  const QChar c = text.at(i);
  // Only a high surrogate directly followed by a low one forms a pair; any other surrogate stands
  // alone.
  if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(c, text.at(i + 1));
  }
  *units = 1;
  return c.unicode();
}

}  // namespace

QString fromBytes(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar *to = out.data();
  // Each byte becomes one QChar, so the string has as many characters as there were bytes.
  for (const char b : bytes) *to++ = QChar(cp1252::toUnicode(static_cast<unsigned char>(b)));
  return out;
}

QByteArray toBytes(const QString &text) {
  QByteArray out;
  out.reserve(text.size());
  // units starts at 1 and is set by codePointAt, so i moves past a whole surrogate pair at once.
  for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
    const int byte = cp1252::fromUnicode(codePointAt(text, i, &units));
    // One byte per code point: a pair the code page lacks becomes a single "?", and a lone
    // surrogate becomes "?".
    out += byte < 0 ? '?' : char(byte);
  }
  return out;
}

QString firstUnencodable(const QString &text) {
  for (qsizetype i = 0, units = 1; i < text.size(); i += units)
    if (cp1252::fromUnicode(codePointAt(text, i, &units)) < 0) return text.mid(i, units);
  return {};
}

static QChar upperChar(QChar c) {
  const char16_t u = c.unicode();
  // Only a to z change, down by 32: "a" (0x61) becomes "A" (0x41). Every other character, accented
  // letters included, stays.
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
    if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator && c != QChar::LineSeparator) continue;
    lines << text.mid(start, i - start);
    // CR LF counts as one break: "a\r\nb" gives "a", "b", not an empty line between.
    if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  // Text after the last break is the last line; a final break adds nothing, so "a\nb\n" gives "a",
  // "b" while "a\n\nb" gives "a", "", "b".
  if (start < n) lines << text.mid(start);
  return lines;
}

qsizetype find(const QString &haystack, const QString &needle, qsizetype from) {
  if (needle.isEmpty()) return -1;
  return haystack.indexOf(needle, from, Qt::CaseSensitive);
}

qsizetype findNoCase(const QString &haystack, const QString &needle, qsizetype from) {
  if (needle.isEmpty()) return -1;
  // Both sides are upper-cased by ASCII only, so lengths stay equal and a position found in the
  // copy holds in haystack.
  return asciiUpper(haystack).indexOf(asciiUpper(needle), from, Qt::CaseSensitive);
}

QString joinCrLf(const QStringList &lines) {
  QString out;
  for (const QString &line : lines) {
    out += line;
    // The last line gets CR LF as well; an empty list gives an empty string.
    out += QStringLiteral("\r\n");
  }
  return out;
}

}  // namespace text
