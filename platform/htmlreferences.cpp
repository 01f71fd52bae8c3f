#include "platform/htmlreferences.h"

#include "codepage/cp1252.h"

namespace html {

namespace {

struct Named {
  const char *name;
  char16_t code;
  bool legacy;  // also recognised without its ";"
};

// The references the pages of this program's world use; anything else is
// left as written.
const Named kNamed[] = {
    {"amp", u'&', true},       {"lt", u'<', true},       {"gt", u'>', true},       {"quot", u'"', true},
    {"apos", u'\'', false},    {"nbsp", 0x00A0, true},   {"copy", 0x00A9, true},   {"reg", 0x00AE, true},
    {"trade", 0x2122, false},  {"euro", 0x20AC, false},  {"ndash", 0x2013, false}, {"mdash", 0x2014, false},
    {"lsquo", 0x2018, false},  {"rsquo", 0x2019, false}, {"ldquo", 0x201C, false}, {"rdquo", 0x201D, false},
    {"hellip", 0x2026, false}, {"bull", 0x2022, false},  {"middot", 0x00B7, true}, {"laquo", 0x00AB, true},
    {"raquo", 0x00BB, true},   {"deg", 0x00B0, true},    {"eacute", 0x00E9, true}, {"egrave", 0x00E8, true},
    {"aacute", 0x00E1, true},  {"agrave", 0x00E0, true}, {"uuml", 0x00FC, true},   {"ouml", 0x00F6, true},
    {"auml", 0x00E4, true},    {"szlig", 0x00DF, true},  {"ccedil", 0x00E7, true}, {"ntilde", 0x00F1, true},
};

bool isAsciiAlnum(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

int digitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int v = -1;
  if (u >= u'0' && u <= u'9') v = u - u'0';
  if (u >= u'a' && u <= u'f') v = u - u'a' + 10;
  if (u >= u'A' && u <= u'F') v = u - u'A' + 10;
  return v < base ? v : -1;
}

// A numeric reference starting at "&#"; the number of characters it takes,
// 0 when none follows.
qsizetype numeric(QStringView text, qsizetype at, QString &out) {
  qsizetype i = at + 2;
  int base = 10;
  if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  }
  const qsizetype digits = i;
  char32_t code = 0;
  for (int d; i < text.size() && (d = digitValue(text[i], base)) >= 0; ++i)
    code = code > 0x10FFFF ? code : code * base + d;
  if (i == digits) return 0;
  if (i < text.size() && text[i] == u';') ++i;
  // Browsers read 128..159 as the code page's characters, and anything no
  // character can be as the replacement character.
  if (code >= 0x80 && code <= 0x9F) code = cp1252::toUnicode(static_cast<unsigned char>(code));
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  out += QString::fromUcs4(&code, 1);
  return i - at;
}

qsizetype named(QStringView text, qsizetype at, ReferenceContext context, QString &out) {
  for (const Named &ref : kNamed) {
    const QLatin1StringView name(ref.name);
    const QStringView rest = text.mid(at + 1);
    if (!rest.startsWith(name)) continue;
    const qsizetype after = at + 1 + name.size();
    if (after < text.size() && text[after] == u';') {
      out += QChar(ref.code);
      return after + 1 - at;
    }
    if (!ref.legacy) continue;
    if (context == ReferenceContext::Attribute && after < text.size() &&
        (isAsciiAlnum(text[after]) || text[after] == u'='))
      continue;
    out += QChar(ref.code);
    return after - at;
  }
  return 0;
}

}  // namespace

QString decodeReferences(QStringView text, ReferenceContext context) {
  QString out;
  out.reserve(text.size());
  qsizetype from = 0;
  for (qsizetype amp; (amp = text.indexOf(u'&', from)) >= 0;) {
    out += text.mid(from, amp - from);
    const bool hash = amp + 1 < text.size() && text[amp + 1] == u'#';
    const qsizetype taken = hash ? numeric(text, amp, out) : named(text, amp, context, out);
    if (taken == 0) out += u'&';
    from = amp + qMax<qsizetype>(taken, 1);
  }
  out += text.mid(from);
  return out;
}

}  // namespace html
