#include "platform/webaddress.h"

#include <QUrl>

#include "codepage/cp1252.h"

namespace webaddress {

namespace {

bool isSchemeChar(QChar c, bool first) {
  const char16_t u = c.unicode();
  const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  if (first) return alpha;
  return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

bool isControlOrSpace(QChar c) { return c.unicode() <= 0x20; }

bool isHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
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

// Where the host part of an address written with "//" ends; 0 when it has
// none.
qsizetype authorityEnd(QStringView address) {
  qsizetype start = address.indexOf(QLatin1String("//"));
  if (start < 0) return 0;
  const qsizetype colon = address.indexOf(u':');
  if (start > 0 && !(colon >= 0 && colon + 1 == start && isSchemeName(address.left(colon)))) return 0;
  qsizetype end = start + 2;
  while (end < address.size() && address[end] != u'/' && address[end] != u'?' && address[end] != u'#') ++end;
  return end;
}

// An address as a browser takes it from a page, made ready for QUrl: no
// leading or trailing spaces and controls, no tabs or line breaks inside,
// "\" read as "/" up to the query, and each character beyond ASCII after
// the host sent as the byte the page holds (one character per byte,
// text.h), so a page's UTF-8 goes out as UTF-8. Every "%" is encoded, so
// QUrl keeps escapes as they were written (it would decode some and, once
// one "%" is stray, encode them all); escapes() takes that back.
QString written(const QString &address) {
  qsizetype from = 0, to = address.size();
  while (from < to && isControlOrSpace(address.at(from))) ++from;
  while (to > from && isControlOrSpace(address.at(to - 1))) --to;
  QString out;
  out.reserve(to - from);
  bool path = true;
  for (const QChar c : QStringView(address).mid(from, to - from)) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (c == u'?' || c == u'#') path = false;
    out += c == u'\\' && path ? QChar(u'/') : c;
  }
  const qsizetype host = authorityEnd(out);
  QString encoded = out.left(host);
  encoded.reserve(out.size());
  for (qsizetype i = host; i < out.size(); ++i) {
    const QChar c = out.at(i);
    if (c == u'%') {
      encoded += QLatin1String("%25");
    } else if (c.unicode() < 0x80) {
      encoded += c;
    } else {
      qsizetype units = 1;
      if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) units = 2;
      const QString character = out.mid(i, units);
      const int byte = cp1252::fromUnicode(character.toUcs4().value(0));
      percentEncode(encoded, byte >= 0 ? QByteArray(1, char(byte)) : character.toUtf8());
      i += units - 1;
    }
  }
  return encoded;
}

// The escapes written() kept from QUrl, as they were written: "%25"
// followed by two hex digits was a "%" that began an escape; any other
// "%25" was a "%" that began none, and stays encoded.
QString escapes(const QString &address) {
  QString out;
  out.reserve(address.size());
  for (qsizetype i = 0; i < address.size(); ++i) {
    out += address.at(i);
    if (address.at(i) == u'%' && QStringView(address).mid(i + 1, 2) == QLatin1String("25") && i + 4 < address.size() &&
        isHexDigit(address.at(i + 3)) && isHexDigit(address.at(i + 4)))
      i += 2;
  }
  return out;
}

bool isWeb(const QUrl &url) {
  const QString scheme = url.scheme();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace

QString resolve(const QString &pageUrl, const QString &reference, Fragment fragment) {
  QString page = written(pageUrl);
  if (!page.contains(QLatin1String("://"))) page.prepend(QLatin1String("http://"));
  const QUrl base(page, QUrl::TolerantMode);
  if (!base.isValid() || !isWeb(base)) return QString();
  // An empty reference is the page itself, which QUrl would not take.
  const QString link = written(reference);
  const QUrl ref(link, QUrl::TolerantMode);
  if (!link.isEmpty() && !ref.isValid()) return QString();
  QUrl url = link.isEmpty() ? base : base.resolved(ref);
  if (!url.isValid() || !isWeb(url)) return QString();
  if (fragment == Fragment::Drop) url.setFragment(QString());
  if (url.port() == (url.scheme() == QLatin1String("https") ? 443 : 80)) url.setPort(-1);
  if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
  return escapes(url.toString(QUrl::FullyEncoded));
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
