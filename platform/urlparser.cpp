/*
 * Parses web addresses, http and https only, in the manner of the URL standard's basic parser,
 * optionally against a base address, into a WebUrl. parse trims the input and strips tabs and line
 * breaks. It then walks it once through a state machine, one code point at a time, gathering each
 * part in a buffer; a state rewinds the position when it hands characters on to the next state.
 * Hosts go through parseHost, which decodes escapes, maps domains to ASCII with ICU's UTS #46 and
 * reads IPv4 and bracketed IPv6 forms. Each other part is percent-encoded by its own set, and
 * serialized writes the parts back in order.
 */
#include "platform/urlparser.h"

#include <unicode/uidna.h>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "codepage/cp1252.h"

namespace urlparser {

namespace {

// Above every code point (the largest is 0x10FFFF), so it can mark the end of the input.
constexpr char32_t Eof = 0xFFFFFFFF;

bool isAsciiAlpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiHex(char32_t c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char32_t asciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
// Valid only for characters already checked as hex digits: "c" gives 12.
int hexValue(char32_t c) { return isAsciiDigit(c) ? int(c - '0') : int(asciiLower(c) - 'a' + 10); }

// The percent-encode sets of the standard.
enum class EncodeSet { Fragment, Query, SpecialQuery, Path, Userinfo };

// Every control character and everything beyond ASCII is in every set. Each set adds its own
// characters on top of the set it builds on: SpecialQuery and Path on Query, and Userinfo on Path.
bool inSet(char32_t c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::Fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
      return inSet(c, EncodeSet::Query) || c == '\'';
    case EncodeSet::Path:
      return inSet(c, EncodeSet::Query) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Userinfo:
      return inSet(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= ']') || c == '|';
  }
  // Reached by no value of the enum, since every case returns.
  return true;
}

void appendUtf8(QString &out, char32_t c) {
  // The code point is written as UTF-8 and each byte escaped: U+00E9 becomes "%C3%A9".
  for (const char byte : QString::fromUcs4(&c, 1).toUtf8()) percentEncode(out, static_cast<unsigned char>(byte));
}

// A "%" followed by two hex digits begins an escape, which is kept.
bool beginsEscape(const std::u32string &s, size_t at) {
  // Two characters must follow the "%": "%4" at the end, or "%zz", begins no escape.
  return at + 2 < s.size() && isAsciiHex(s[at + 1]) && isAsciiHex(s[at + 2]);
}

void appendEncoded(QString &out, const std::u32string &s, size_t at, EncodeSet set) {
  const char32_t c = s[at];
  // A "%" that begins an escape is copied as it stands, and its two digits are copied on the next
  // calls, so escapes already in the input are not encoded twice.
  if (c == '%' && !beginsEscape(s, at))
    out += QLatin1String("%25");
  else if (inSet(c, set))
    appendUtf8(out, c);
  else
    out += QChar(char16_t(c));
}

// The standard's "percent-encode after encoding" for a query.
QString encodeQuery(const std::u32string &s, QueryEncoding encoding) {
  QString out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (c == '%' && !beginsEscape(s, i)) {
      out += QLatin1String("%25");
      continue;
    }
    // ASCII takes the special-query set, quote included; only http and https reach here.
    if (c < 0x80) {
      if (inSet(c, EncodeSet::SpecialQuery))
        percentEncode(out, static_cast<unsigned char>(c));
      else
        out += QChar(char16_t(c));
    } else if (encoding == QueryEncoding::Utf8) {
      appendUtf8(out, c);
    } else if (const int byte = cp1252::fromUnicode(c); byte >= 0) {
      percentEncode(out, static_cast<unsigned char>(byte));
    } else {
      // A character the code page lacks becomes an escaped decimal character reference: U+4E2D
      // becomes "%26%2320013%3B".
      out += QLatin1String("%26%23") + QString::number(quint32(c)) + QLatin1String("%3B");
    }
  }
  return out;
}

// Only http and https reach here, so anything but https gets 80.
int defaultPort(const QString &scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

// "." or "%2e" (either case) from the start of s on; how many characters, or 0.
size_t dotAt(const std::u32string &s, size_t at) {
  if (at < s.size() && s[at] == '.') return 1;
  // "%2e" and "%2E" count as a dot, three characters long.
  if (at + 2 < s.size() && s[at] == '%' && s[at + 1] == '2' && asciiLower(s[at + 2]) == 'e') return 3;
  return 0;
}

// The whole segment is one dot: "." or "%2e".
bool isSingleDot(const std::u32string &s) { return !s.empty() && dotAt(s, 0) == s.size(); }

bool isDoubleDot(const std::u32string &s) {
  const size_t first = dotAt(s, 0);
  const size_t second = first > 0 ? dotAt(s, first) : 0;
  // Two dots and nothing more: "..", ".%2e", "%2e." or "%2E%2e".
  return second > 0 && first + second == s.size();
}

// --- hosts -----------------------------------------------------------------

bool forbiddenHost(char32_t c) {
  return c == 0 || std::u32string_view(U"\t\n\r #/:<>?@[\\]^|").find(c) != std::u32string_view::npos;
}

// A domain may also not hold C0 controls, "%" or DEL.
bool forbiddenDomain(char32_t c) { return forbiddenHost(c) || c <= 0x1F || c == '%' || c == 0x7F; }

// An IPv4 part as a number: decimal, "0x" hex or "0" octal. Values past 32
// bits are kept past them, so the range checks still fail them.
std::optional<quint64> ipv4Number(std::u32string s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  // "0x1A" is 26 and "017" is 15. "0x" alone is 0, since the loop below finds no digit to reject.
  // "08" fails, because 8 is not an octal digit.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.erase(0, 2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.erase(0, 1);
    radix = 8;
  }
  quint64 value = 0;
  for (const char32_t c : s) {
    const bool digit = radix == 16 ? isAsciiHex(c) : isAsciiDigit(c) && hexValue(c) < radix;
    if (!digit) return std::nullopt;
    // Capped at 2^40, so the product cannot overflow and a capped value still fails every range
    // check.
    value = qMin<quint64>(value * radix + quint64(hexValue(c)), quint64(1) << 40);
  }
  return value;
}

QList<std::u32string> splitDots(const std::u32string &s) {
  // Starts with one empty part, so "" gives one empty part and "a..b" gives "a", "", "b".
  QList<std::u32string> parts{{}};
  for (const char32_t c : s) {
    if (c == '.')
      parts.append(std::u32string());
    else
      parts.last() += c;
  }
  return parts;
}

bool endsInNumber(const std::u32string &domain) {
  QList<std::u32string> parts = splitDots(domain);
  // One trailing dot is ignored, so "1.2.3." is judged by "3". A domain of only "." gives false.
  if (parts.last().empty()) {
    if (parts.size() == 1) return false;
    parts.removeLast();
  }
  const std::u32string &last = parts.last();
  bool digits = !last.empty();
  for (const char32_t c : last) digits = digits && isAsciiDigit(c);
  // A last label of digits, or any form ipv4Number reads such as "0x1f", makes the whole domain an
  // IPv4 address or a failure: "example.123" fails in ipv4.
  return digits || ipv4Number(last).has_value();
}

std::optional<QString> ipv4(const std::u32string &domain) {
  QList<std::u32string> parts = splitDots(domain);
  if (parts.last().empty() && parts.size() > 1) parts.removeLast();
  if (parts.size() > 4) return std::nullopt;
  QList<quint64> numbers;
  for (const std::u32string &part : parts) {
    const std::optional<quint64> n = ipv4Number(part);
    if (!n) return std::nullopt;
    numbers << *n;
  }
  for (qsizetype i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // Every part but the last is at most 255, and the last fills the bytes left. With three parts
  // the last must be below 65536. "0x7f.1" gives 127 << 24 plus 1, that is 127.0.0.1.
  if (numbers.last() >= (quint64(1) << (8 * (5 - numbers.size())))) return std::nullopt;
  quint64 address = numbers.last();
  for (qsizetype i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address >> 24)
      .arg((address >> 16) & 0xFF)
      .arg((address >> 8) & 0xFF)
      .arg(address & 0xFF);
}

// Reads an IPv6 address without its brackets into eight 16-bit pieces. compress is the piece where
// "::" stood, or -1 when there was none.
std::optional<QString> ipv6(const std::u32string &s) {
  std::array<quint16, 8> address{};
  int piece = 0;
  int compress = -1;
  size_t p = 0;
  const auto at = [&s](size_t i) { return i < s.size() ? s[i] : Eof; };
  // A leading ":" must be "::"; it counts as the compressed run before the first piece.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != Eof) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      // A second "::" fails.
      if (compress >= 0) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    int value = 0, length = 0;
    // At most four hex digits a piece; a fifth is a character the checks below refuse.
    while (length < 4 && isAsciiHex(at(p))) {
      value = value * 16 + hexValue(at(p));
      ++p;
      ++length;
    }
    // A dot ends the address with a dotted IPv4 tail. The position goes back over the digits just
    // read, and the tail needs pieces 6 and 7, so it must start at piece 6 or earlier.
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbersSeen = 0;
      while (at(p) != Eof) {
        int part = -1;
        if (numbersSeen > 0) {
          if (at(p) != '.' || numbersSeen >= 4) return std::nullopt;
          ++p;
        }
        if (!isAsciiDigit(at(p))) return std::nullopt;
        while (isAsciiDigit(at(p))) {
          const int digit = int(at(p) - '0');
          // A part that began with 0 takes no more digits: "01" fails.
          if (part == 0) return std::nullopt;
          part = part < 0 ? digit : part * 10 + digit;
          if (part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = quint16(address[piece] * 0x100 + part);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++piece;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single ":" at the very end fails.
      if (at(p) == Eof) return std::nullopt;
    } else if (at(p) != Eof) {
      return std::nullopt;
    }
    address[piece++] = quint16(value);
  }
  // Moves the pieces after "::" to the end. In "1::2", pieces 0 and 1 are 1 and 2, compress is 1,
  // and one swap moves the 2 to piece 7, leaving zeros between.
  if (compress >= 0) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }

  // The first longest run of two or more zero pieces is written "::".
  int best = -1, bestLength = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > bestLength) {
      best = i;
      bestLength = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  QString out = QStringLiteral("[");
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      // A run at the start writes "::". Elsewhere one ":" is enough, since the piece before it
      // already wrote one: 1,0,0,0,0,0,0,2 gives "[1::2]".
      out += i == 0 ? QLatin1String("::") : QLatin1String(":");
      i += bestLength - 1;
      continue;
    }
    // Pieces are written in lower-case hex without leading zeros.
    out += QString::number(address[i], 16);
    if (i != 7) out += u':';
  }
  return out + u']';
}

// IDNA as the URL standard asks for it: UTS #46 without transitional
// processing or the STD3 rules, checking bidi and joiners.
class Uts46 {
 public:
  Uts46() {
    // If ICU cannot open the mapper, idna_ stays null and toAscii returns empty, so each domain
    // that needs IDNA fails.
    UErrorCode status = U_ZERO_ERROR;
    idna_ = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    if (U_FAILURE(status)) idna_ = nullptr;
  }
  ~Uts46() {
    if (idna_) uidna_close(idna_);
  }
  Uts46(const Uts46 &) = delete;
  Uts46 &operator=(const Uts46 &) = delete;

  // Empty when the domain has no ASCII form. Hyphens and lengths are not
  // checked (CheckHyphens and VerifyDnsLength are off).
  QString toAscii(const QString &domain) const {
    if (!idna_) return QString();
    // Empty labels, long labels and names, and hyphen placement are not refused. Every other error
    // the mapping reports is.
    constexpr uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                 UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                 UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    // Starts with room for four units per character plus some. On overflow the buffer is resized
    // to the length ICU reports, and the second attempt fills it.
    QString out(domain.size() * 4 + 64, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
      UErrorCode status = U_ZERO_ERROR;
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      const int32_t length =
          uidna_nameToASCII(idna_, reinterpret_cast<const UChar *>(domain.utf16()), int32_t(domain.size()),
                            reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &info, &status);
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(length);
        continue;
      }
      if (U_FAILURE(status) || (info.errors & ~ignored) != 0) return QString();
      out.truncate(length);
      return out;
    }
    return QString();
  }

 private:
  UIDNA *idna_ = nullptr;
};

// The standard's "domain to ASCII", not strict: plain ASCII is only
// lower-cased; anything else, or a label that claims to be IDNA, goes
// through IDNA. Empty on failure.
QString domainToAscii(const QString &domain) {
  // Plain ASCII with no "xn--" label, in any case, is only lower-cased: "Example.COM" gives
  // "example.com".
  const QStringList labels = domain.split(u'.');
  const auto idnaLabel = [](const QString &label) {
    return label.startsWith(QLatin1String("xn--"), Qt::CaseInsensitive);
  };
  const bool ascii = std::all_of(domain.begin(), domain.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii && std::none_of(labels.begin(), labels.end(), idnaLabel)) return domain.toLower();
  // Built once, on first use, and shared by every later call.
  static const Uts46 idna;
  return idna.toAscii(domain);
}

std::optional<QString> parseHost(const std::u32string &input) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return std::nullopt;
    return ipv6(input.substr(1, input.size() - 2));
  }
  QString domain;
  // Pure ASCII without "%" is copied as it stands; anything else is decoded below.
  if (std::all_of(input.begin(), input.end(), [](char32_t c) { return c < 0x80 && c != '%'; })) {
    domain.reserve(qsizetype(input.size()));
    for (const char32_t c : input) domain += QLatin1Char(char(c));
  } else {
    // Escapes in a host stand for UTF-8.
    QByteArray bytes;
    for (size_t i = 0; i < input.size(); ++i) {
      // An escape gives its byte and any other character its UTF-8 bytes, so "caf%C3%A9" decodes
      // to "café".
      if (input[i] == '%' && beginsEscape(input, i)) {
        bytes += char(hexValue(input[i + 1]) * 16 + hexValue(input[i + 2]));
        i += 2;
      } else {
        bytes += QString::fromUcs4(&input[i], 1).toUtf8();
      }
    }
    // "UTF-8 decode without BOM": a leading U+FEFF is a character like any other.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    domain = decode(bytes);
  }
  const QString asciiDomain = domainToAscii(domain);
  // An empty result from domainToAscii is its failure.
  if (asciiDomain.isEmpty()) return std::nullopt;
  const std::u32string result = asciiDomain.toStdU32String();
  for (const char32_t c : result)
    if (forbiddenDomain(c)) return std::nullopt;
  // A domain ending in a number is an IPv4 address or nothing.
  if (endsInNumber(result)) return ipv4(result);
  return asciiDomain;
}

bool isWebScheme(const QString &scheme) { return scheme == QLatin1String("http") || scheme == QLatin1String("https"); }

// The parser's states that a web address passes through.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  PathStart,
  Path,
  Query,
  Fragment,
};

// C0 controls and space are all code points up to 0x20.
bool isC0OrSpace(char32_t c) { return c <= 0x20; }

// Only the authority is copied; path and query are the caller's to choose.
void takeAuthority(WebUrl &url, const WebUrl &base) {
  url.username = base.username;
  url.password = base.password;
  url.host = base.host;
  url.port = base.port;
}

}  // namespace

// Upper-case hex digits: byte 0x2F becomes "%2F".
void percentEncode(QString &out, unsigned char byte) {
  static const char hex[] = "0123456789ABCDEF";
  out += u'%';
  out += QLatin1Char(hex[byte >> 4]);
  out += QLatin1Char(hex[byte & 0x0F]);
}

// User info is written only when a name or password is set, and ":" only with a password. The port
// is written when not negative; the parser drops a default port. A present query is written with
// "?" even when empty. The fragment is written only when asked for.
QString WebUrl::serialized(bool withFragment) const {
  QString out = scheme + QLatin1String("://");
  if (!username.isEmpty() || !password.isEmpty()) {
    out += username;
    if (!password.isEmpty()) out += u':' + password;
    out += u'@';
  }
  out += host;
  if (port >= 0) out += u':' + QString::number(port);
  for (const QString &segment : path) out += u'/' + segment;
  if (query) out += u'?' + *query;
  if (withFragment && fragment) out += u'#' + *fragment;
  return out;
}

std::optional<WebUrl> parse(QStringView text, const WebUrl *base, QueryEncoding encoding) {
  std::u32string in;
  {
    // Leading and trailing C0 controls and spaces are cut. Then tab, LF and CR are removed
    // anywhere.
    const std::u32string all = text.toString().toStdU32String();
    size_t from = 0, to = all.size();
    while (from < to && isC0OrSpace(all[from])) ++from;
    while (to > from && isC0OrSpace(all[to - 1])) --to;
    for (size_t i = from; i < to; ++i)
      if (all[i] != '\t' && all[i] != '\n' && all[i] != '\r') in += all[i];
  }

  WebUrl url;
  State state = State::SchemeStart;
  std::u32string buffer;
  // These flags hold across the whole walk: atSignSeen and passwordTokenSeen are for user info,
  // and insideBrackets keeps an IPv6 host's colons from starting the port.
  bool atSignSeen = false, insideBrackets = false, passwordTokenSeen = false;
  // One past the end stands for the end of the input; the loop runs over it once.
  for (size_t p = 0; p <= in.size(); ++p) {
    const char32_t c = p < in.size() ? in[p] : Eof;
    const auto remainingStartsWith = [&](char32_t next) { return p + 1 < in.size() && in[p + 1] == next; };
    // A "?" begins the query, a "#" the fragment.
    const auto beginPart = [&](char32_t mark) {
      if (mark == '?') {
        url.query = QString();
        state = State::Query;
      } else {
        url.fragment = QString();
        state = State::Fragment;
      }
    };
    // The host gathered in buffer; false when a browser would refuse it.
    const auto takeHost = [&] {
      // An empty host fails, as does one parseHost refuses.
      const std::optional<QString> host = buffer.empty() ? std::nullopt : parseHost(buffer);
      if (!host) return false;
      url.host = *host;
      buffer.clear();
      return true;
    };
    switch (state) {
      case State::SchemeStart:
        if (isAsciiAlpha(c)) {
          // The scheme is lower-cased, so "HTTP:" gives "http".
          buffer += asciiLower(c);
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p;
        }
        break;
      case State::Scheme:
        if (isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.') {
          buffer += asciiLower(c);
        } else if (c == ':') {
          url.scheme = QString::fromStdU32String(buffer);
          if (!isWebScheme(url.scheme)) return std::nullopt;
          buffer.clear();
          // With a base of the same scheme, "http:foo" is resolved against the base; otherwise the
          // slashes and authority must follow.
          state =
              base && base->scheme == url.scheme ? State::SpecialRelativeOrAuthority : State::SpecialAuthoritySlashes;
        } else {
          buffer.clear();
          state = State::NoScheme;
          // Not a scheme after all. p wraps to the largest value, and the loop's ++p brings it
          // back to 0, so the input is read again from its first character.
          p = size_t(-1);
        }
        break;
      case State::NoScheme:
        // An address without a scheme can only be resolved against a base.
        if (!base) return std::nullopt;
        state = State::Relative;
        --p;
        break;
      case State::SpecialRelativeOrAuthority:
        // "//" begins an authority, and both slashes are consumed here.
        if (c == '/' && remainingStartsWith('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::Relative;
          --p;
        }
        break;
      case State::Relative:
        url.scheme = base->scheme;
        if (c == '/' || c == '\\') {
          state = State::RelativeSlash;
        } else {
          takeAuthority(url, *base);
          url.path = base->path;
          url.query = base->query;
          if (c == '?' || c == '#') {
            beginPart(c);
          } else if (c != Eof) {
            url.query.reset();
            if (!url.path.isEmpty()) url.path.removeLast();
            state = State::Path;
            --p;
          }
        }
        break;
      case State::RelativeSlash:
        // A second slash begins a new authority; otherwise the base's authority is kept with a new
        // path from the root.
        if (c == '/' || c == '\\') {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else {
          takeAuthority(url, *base);
          state = State::Path;
          --p;
        }
        break;
      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        // Here a second slash is skipped, and anything else is read again by the next state, which
        // skips slashes in any number.
        if (c == '/' && remainingStartsWith('/'))
          ++p;
        else
          --p;
        break;
      case State::SpecialAuthorityIgnoreSlashes:
        // Any number of "/" or "\" before the authority is skipped.
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p;
        }
        break;
      case State::Authority:
        if (c == '@') {
          // A further "@" means the one before belonged to the user info. It is written as "%40"
          // ahead of the new characters, so "a@b@host" gives user name "a%40b".
          if (atSignSeen) buffer.insert(0, U"%40");
          atSignSeen = true;
          for (size_t i = 0; i < buffer.size(); ++i) {
            // The first ":" splits name from password; later colons are encoded into the password.
            if (buffer[i] == ':' && !passwordTokenSeen) {
              passwordTokenSeen = true;
              continue;
            }
            appendEncoded(passwordTokenSeen ? url.password : url.username, buffer, i, EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (c == Eof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (atSignSeen && buffer.empty()) return std::nullopt;
          p -= buffer.size() + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer += c;
        }
        break;
      case State::Host:
        if (c == ':' && !insideBrackets) {
          if (!takeHost()) return std::nullopt;
          state = State::Port;
        } else if (c == Eof || c == '/' || c == '?' || c == '#' || c == '\\') {
          // The delimiter is read again by PathStart.
          --p;
          if (!takeHost()) return std::nullopt;
          state = State::PathStart;
        } else {
          if (c == '[') insideBrackets = true;
          if (c == ']') insideBrackets = false;
          buffer += c;
        }
        break;
      case State::Port:
        if (isAsciiDigit(c)) {
          buffer += c;
        } else if (c == Eof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (!buffer.empty()) {
            quint32 port = 0;
            for (const char32_t d : buffer) {
              port = port * 10 + (d - '0');
              if (port > 65535) return std::nullopt;
            }
            url.port = int(port) == defaultPort(url.scheme) ? -1 : int(port);
            buffer.clear();
          }
          state = State::PathStart;
          --p;
        } else {
          // A port may hold only digits.
          return std::nullopt;
        }
        break;
      case State::PathStart:
        state = State::Path;
        // One leading slash is consumed; anything else is read again as the start of a segment.
        if (c != '/' && c != '\\') --p;
        break;
      case State::Path:
        if (c == Eof || c == '/' || c == '\\' || c == '?' || c == '#') {
          const bool slash = c == '/' || c == '\\';
          // ".." removes the last segment, and at the end of the path it leaves an empty one so
          // the address ends in "/": "/a/b/.." gives segments "a" and "", written "/a/".
          if (isDoubleDot(buffer)) {
            if (!url.path.isEmpty()) url.path.removeLast();
            if (!slash) url.path.append(QString());
          } else if (isSingleDot(buffer)) {
            // "." adds no segment, but at the end of the path it adds an empty one.
            if (!slash) url.path.append(QString());
          } else {
            QString segment;
            for (size_t i = 0; i < buffer.size(); ++i) appendEncoded(segment, buffer, i, EncodeSet::Path);
            url.path.append(segment);
          }
          buffer.clear();
          if (c == '?' || c == '#') beginPart(c);
        } else {
          buffer += c;
        }
        break;
      case State::Query:
        if (c == '#' || c == Eof) {
          *url.query += encodeQuery(buffer, encoding);
          buffer.clear();
          if (c == '#') beginPart(c);
        } else {
          buffer += c;
        }
        break;
      case State::Fragment:
        if (c != Eof) {
          buffer += c;
        } else {
          // The fragment is encoded only at the end of the input, as nothing can follow it.
          for (size_t i = 0; i < buffer.size(); ++i) appendEncoded(*url.fragment, buffer, i, EncodeSet::Fragment);
        }
        break;
    }
  }
  // An address without a host is refused, relative ones included.
  if (url.host.isEmpty()) return std::nullopt;
  return url;
}

}  // namespace urlparser
