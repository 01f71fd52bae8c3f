#pragma once
// The WHATWG URL Standard's basic URL parser, for the only addresses the
// program fetches: http and https. An address of any other scheme, or one a
// browser would refuse, gives nothing. The parts are kept as the standard
// serialises them: percent-encoded, the host lower-cased in ASCII (IDNA for
// other letters), an IPv4 host in any of its number forms written as four
// decimals, an IPv6 host compressed, the scheme's default port dropped.
//
// One departure, so that a server reads what the page meant: a "%" that
// begins no escape is written "%25" wherever escapes are kept.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace urlparser {

// How the query writes characters beyond ASCII: in the page's own encoding.
// The rest of an address is always UTF-8. A character windows-1252 lacks
// goes as its numeric reference ("%26%2320013%3B"), as a browser sends it.
enum class QueryEncoding { Utf8, Windows1252 };

struct WebUrl {
  QString scheme;  // "http" or "https"
  QString username;
  QString password;
  QString host;
  int port = -1;  // -1: the scheme's default
  QStringList path;
  std::optional<QString> query;
  std::optional<QString> fragment;

  QString serialized(bool withFragment) const;
};

// Parses input (characters, not bytes) alone or against base. A base is
// needed for a relative reference; without one only an absolute address
// parses.
std::optional<WebUrl> parse(QStringView input, const WebUrl *base, QueryEncoding encoding);

// A byte as "%" and two upper-case hex digits.
void percentEncode(QString &out, unsigned char byte);

}  // namespace urlparser
