#include "platform/htmlreferences.h"

#include <algorithm>
#include <cstring>

#include "codepage/cp1252.h"

namespace html {

namespace {

struct Named {
  const char *name;  // without "&" and ";"
  char32_t first;
  char32_t second;  // 0 for a single character
  bool legacy;      // also read without its ";"
};

// Sorted by name, byte for byte.
constexpr Named kNamed[] = {
#include "platform/htmlentities.inc"  // generated from htmlentities.txt
};

// The longest name, "CounterClockwiseContourIntegral".
constexpr qsizetype kLongestName = 31;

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

void append(QString &out, char32_t code) { out += QString::fromUcs4(&code, 1); }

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
  append(out, code);
  return i - at;
}

// The entry of exactly this name, or nullptr.
const Named *lookUp(const QByteArray &name) {
  const auto at = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                                   [](const Named &n, const QByteArray &key) { return std::strcmp(n.name, key.constData()) < 0; });
  return at != std::end(kNamed) && name == at->name ? at : nullptr;
}

// A named reference starting at "&": the whole name with its ";" when one
// follows the letters and digits, otherwise the longest legacy name they
// begin with. The number of characters taken, 0 when none.
qsizetype named(QStringView text, qsizetype at, ReferenceContext context, QString &out) {
  qsizetype end = at + 1;
  while (end < text.size() && end - at - 1 < kLongestName && isAsciiAlnum(text[end])) ++end;
  QByteArray name = text.mid(at + 1, end - at - 1).toLatin1();
  const Named *ref = nullptr;
  qsizetype taken = 0;
  if (end < text.size() && text[end] == u';' && (ref = lookUp(name))) {
    taken = end + 1 - at;
  } else {
    for (; !name.isEmpty(); name.chop(1))
      if ((ref = lookUp(name)) && ref->legacy) break;
    if (name.isEmpty()) return 0;
    taken = name.size() + 1;
    const qsizetype after = at + taken;
    if (context == ReferenceContext::Attribute && after < text.size() &&
        (isAsciiAlnum(text[after]) || text[after] == u'='))
      return 0;
  }
  append(out, ref->first);
  if (ref->second) append(out, ref->second);
  return taken;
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
