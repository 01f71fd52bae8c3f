#include "platform/webaddress.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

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
  // A character without a byte goes in as its own UTF-8, which no page byte
  // can complete or continue: the page's bytes around it are UTF-8 only on
  // their own. Strict: an overlong form, a surrogate or a sequence cut
  // short is none.
  QByteArray bytes;
  for (const char32_t code : address.toStdU32String()) {
    const int byte = cp1252::fromUnicode(code);
    if (byte >= 0)
      bytes += char(byte);
    else
      bytes += QString::fromUcs4(&code, 1).toUtf8();
  }
  QStringDecoder utf8(QStringConverter::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  const QString decoded = utf8(bytes);
  if (utf8.hasError()) return {address, urlparser::QueryEncoding::Windows1252};
  return {decoded, urlparser::QueryEncoding::Utf8};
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
      urlparser::percentEncode(out, byte);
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
