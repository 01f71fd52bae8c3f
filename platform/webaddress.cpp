#include "platform/webaddress.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "codepage/cp1252.h"
#include "platform/urlparser.h"

namespace webaddress {

namespace {

bool isSchemeChar(QChar c, bool first) {
  const char16_t u = c.unicode();
  const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  if (first) return alpha;
  return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

void percentEncode(QString &out, const QByteArray &bytes) {
  static const char hex[] = "0123456789ABCDEF";
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    out += u'%';
    out += QLatin1Char(hex[u >> 4]);
    out += QLatin1Char(hex[u & 0x0F]);
  }
}

// The bytes after a lead byte that complete a UTF-8 character, or -1 when
// none do. A unit is a byte of the page, or -1 for a character that was
// written as a reference and stands for itself.
int utf8Continuation(const std::vector<int> &units, size_t at) {
  const int lead = units[at];
  int length = 0, low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return -1;
  }
  if (at + length >= units.size()) return -1;
  for (int k = 1; k <= length; ++k) {
    const int byte = units[at + k];
    if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return -1;
  }
  return length;
}

// An address as the page means it. Its characters are the page's bytes in
// the program's code page (text.h), except those the tag reader decoded
// from references, which stand for themselves. A page written in UTF-8
// holds its letters as UTF-8 sequences: when every byte beyond ASCII is
// part of one, the address is read as UTF-8 and its query written so;
// otherwise its characters are the windows-1252 ones they already are, and
// its query goes in windows-1252.
struct PageAddress {
  QString text;
  urlparser::QueryEncoding encoding;
};

PageAddress pageAddress(const QString &address) {
  const bool ascii = std::all_of(address.begin(), address.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) return {address, urlparser::QueryEncoding::Utf8};
  const QList<uint> codes = address.toUcs4();
  std::vector<int> units;
  units.reserve(codes.size());
  for (const uint code : codes) units.push_back(code < 0x80 ? int(code) : cp1252::fromUnicode(char32_t(code)));
  QString utf8;
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i] < 0x80) {
      const char32_t code = char32_t(codes[qsizetype(i)]);
      utf8 += QString::fromUcs4(&code, 1);
      continue;
    }
    const int more = utf8Continuation(units, i);
    if (more < 0) return {address, urlparser::QueryEncoding::Windows1252};
    char32_t code = char32_t(units[i]) & (0x3F >> more);
    for (int k = 1; k <= more; ++k) code = (code << 6) | (char32_t(units[i + k]) & 0x3F);
    utf8 += QString::fromUcs4(&code, 1);
    i += more;
  }
  return {utf8, urlparser::QueryEncoding::Utf8};
}

}  // namespace

QString resolve(const QString &pageUrl, const QString &reference, Fragment fragment) {
  QString page = pageUrl;
  if (!page.contains(QLatin1String("://"))) page.prepend(QLatin1String("http://"));
  const PageAddress pageText = pageAddress(page);
  const std::optional<urlparser::WebUrl> base = urlparser::parse(pageText.text, nullptr, pageText.encoding);
  if (!base) return QString();
  const PageAddress link = pageAddress(reference);
  const std::optional<urlparser::WebUrl> url = urlparser::parse(link.text, &*base, link.encoding);
  return url ? url->serialized(fragment == Fragment::Keep) : QString();
}

QString documentBase(const QString &pageUrl, const QString &baseHref) {
  const QString base = baseHref.isEmpty() ? QString() : resolve(pageUrl, baseHref);
  return base.isEmpty() ? pageUrl : base;
}

QString formEncode(const QString &text) {
  QString out;
  out.reserve(text.size() * 3);
  const auto encode = [&out](unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '*' ||
        byte == '-' || byte == '.' || byte == '_')
      out += QLatin1Char(char(byte));
    else if (byte == ' ')
      out += u'+';
    else
      percentEncode(out, QByteArray(1, char(byte)));
  };
  for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    units = pair ? 2 : 1;
    const char32_t code = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
    const int byte = cp1252::fromUnicode(code);
    if (byte >= 0) {
      encode(static_cast<unsigned char>(byte));
    } else {
      for (const char c : "&#" + QByteArray::number(quint32(code)) + ';') encode(static_cast<unsigned char>(c));
    }
  }
  return out;
}

bool isSchemeName(QStringView name) {
  if (name.isEmpty()) return false;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (!isSchemeChar(name.at(i), i == 0)) return false;
  return true;
}

void SplitUrl(const QString &url, QString &proto, QString &user, QString &pass, QString &host, QString &port,
              QString &path) {
  proto = QStringLiteral("http");
  user.clear();
  pass.clear();
  host.clear();
  port.clear();
  path.clear();

  QString rest = url;
  const qsizetype sep = url.indexOf(QLatin1String("://"));
  if (sep >= 0 && isSchemeName(QStringView(url).left(sep))) {
    proto = url.left(sep);
    rest = url.mid(sep + 3);
  }

  qsizetype end = 0;
  while (end < rest.size() && rest.at(end) != u'/' && rest.at(end) != u'?' && rest.at(end) != u'#') ++end;
  if (end < rest.size() && rest.at(end) == u'/') path = rest.mid(end);
  QString authority = rest.left(end);

  const qsizetype at = authority.lastIndexOf(u'@');
  if (at >= 0) {
    const QString info = authority.left(at);
    authority = authority.mid(at + 1);
    const qsizetype colon = info.indexOf(u':');
    user = colon < 0 ? info : info.left(colon);
    if (colon >= 0) pass = info.mid(colon + 1);
  }

  const qsizetype colon = authority.lastIndexOf(u':');
  if (colon >= 0 && !authority.mid(colon).contains(u']')) {
    host = authority.left(colon);
    port = authority.mid(colon + 1);
  } else {
    host = authority;
  }
}

}  // namespace webaddress
