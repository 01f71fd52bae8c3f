// The pattern matcher against a slow reference that reads the pattern text
// afresh at every step instead of compiling it.

#include <string>
#include <string_view>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/fuzz/rdb_fuzz_checks.h"

namespace rdbfuzz {
namespace {

unsigned char Low(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
unsigned char Up(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }
bool Letter(unsigned char c) { return Low(c) >= 'a' && Low(c) <= 'z'; }

// Matches by backtracking recursion straight over the pattern text: Result tries each start in the
// text, Here walks the elements from a pattern index and a text index, and Bounds applies the
// whole-word and anchor rules to the span found.
class ReferenceMatcher {
 public:
  ReferenceMatcher(std::string_view text, std::string_view pattern, bool caseSensitive, bool wholeWord)
      : text_(text.substr(0, text.find('\0'))), pat_(pattern), cs_(caseSensitive), ww_(wholeWord) {}

  bool Result() const {
    if (!Valid()) return true;
    // A leading "^" or "%" is an anchor, skipped here and checked by Bounds.
    const std::size_t body = !pat_.empty() && (pat_[0] == '^' || pat_[0] == '%') ? 1 : 0;
    // Empty text never matches, nor does a pattern that is empty or only an anchor.
    if (text_.empty() || body >= pat_.size()) return false;
    for (std::size_t s = 0; s < text_.size(); ++s) {
      std::size_t end = 0;
      if (Here(body, s, end) && Bounds(s, end)) return true;
    }
    return false;
  }

 private:
  unsigned char P(std::size_t j) const { return static_cast<unsigned char>(pat_[j]); }
  unsigned char T(std::size_t p) const { return static_cast<unsigned char>(text_[p]); }
  bool Same(unsigned char a, unsigned char b) const { return cs_ ? a == b : Low(a) == Low(b); }
  unsigned char Fold(unsigned char c) const { return cs_ ? c : Low(c); }
  // Two backslashes followed by a character escape that character; the two backslashes alone at
  // the end are no escape.
  bool Escaped(std::size_t k) const { return P(k) == '\\' && k + 2 < pat_.size() && P(k + 1) == '\\'; }

  bool Valid() const {
    const std::size_t n = pat_.size();
    for (std::size_t j = 0; j < n;) {
      const unsigned char c = P(j);
      if (c == '^' || c == '%') {
        // Anchors may stand only first ("^", "%") or last ("$", "&"), and ":" must be followed by
        // a space or by A, D or N in either case.
        if (j != 0) return false;
        ++j;
      } else if (c == '$' || c == '&') {
        if (j != n - 1) return false;
        ++j;
      } else if (c == ':') {
        if (j + 1 >= n || std::string_view(" ADN").find(char(Up(P(j + 1)))) == std::string_view::npos) return false;
        j += 2;
      } else if (c == '[') {
        std::size_t k = j + 1;
        if (k < n && P(k) == '^') ++k;
        std::size_t close = 0;
        // InSet runs with x = 0 only to find the closing bracket; a set with no "]" makes the
        // pattern invalid.
        InSet(k, 0, close);
        if (close >= n) return false;
        j = close + 1;
      } else {
        j += ElementLength(j);
      }
    }
    return true;
  }

  // Length of a literal element at j.
  std::size_t ElementLength(std::size_t j) const {
    if (P(j) != '\\' || j + 1 >= pat_.size() || P(j + 1) != '\\') return 1;
    // Two backslashes and a star form one three-byte element matching the star; two backslashes at
    // the very end form a two-byte element.
    return j + 2 < pat_.size() ? 3 : 2;
  }

  // Whether x belongs to the set whose members start at k; close receives
  // the position of the "]", or the pattern's length when there is none.
  bool InSet(std::size_t k, unsigned char x, std::size_t &close) const {
    bool in = false;
    while (k < pat_.size() && P(k) != ']') {
      unsigned char lo;
      std::size_t next;
      if (Escaped(k)) {
        lo = P(k + 2);
        next = k + 3;
      } else {
        lo = P(k);
        next = k + 1;
      }
      // A "-" right after this character, not before the "]", makes a range.
      if (next + 1 < pat_.size() && P(next) == '-' && P(next + 1) != ']') {
        const unsigned char hi = P(next + 1);
        in = in || (Fold(lo) <= Fold(x) && Fold(x) <= Fold(hi));
        k = next + 2;
      } else {
        in = in || Same(lo, x);
        k = next;
      }
    }
    close = k;
    return in;
  }

  bool Here(std::size_t j, std::size_t p, std::size_t &end) const {
    if (j == pat_.size()) {
      end = p;
      return true;
    }
    const unsigned char c = P(j);
    if (c == '$') {
      end = p;
      return p == text_.size();
    }
    if (c == '&') {
      end = p;
      // "&" matches at the end of the text, before a space or before any byte below 0x40, without
      // taking that byte.
      return p == text_.size() || T(p) == ' ' || T(p) < 0x40;
    }
    if (p >= text_.size()) return false;
    const unsigned char x = T(p);
    std::size_t next = j + 1;
    bool ok;
    switch (c) {
      case '.':
        ok = x != '\n' && x != '\r';
        break;
      case ':': {
        const unsigned char kind = Up(P(j + 1));
        next = j + 2;
        // A, D and N take a letter, a digit or a non-letter; the space kind takes any byte up to
        // 0x40 except the space.
        ok = kind == 'A'   ? Letter(x)
             : kind == 'D' ? x >= '0' && x <= '9'
             : kind == 'N' ? !Letter(x)
                           : x != ' ' && x <= 0x40;
        break;
      }
      case '[': {
        std::size_t k = j + 1;
        const bool negated = P(k) == '^';
        if (negated) ++k;
        std::size_t close = 0;
        ok = InSet(k, x, close) != negated;
        next = close + 1;
        break;
      }
      default: {
        const std::size_t length = ElementLength(j);
        // A two-byte element matches a backslash; a three-byte one matches the escaped character.
        ok = Same(length == 3 ? P(j + 2) : c, x);
        next = j + length;
      }
    }
    return ok && Here(next, p + 1, end);
  }

  bool Bounds(std::size_t s, std::size_t end) const {
    // With whole words, a letter just before the start or just after the end rejects the span.
    if (ww_ && s > 0 && Letter(T(s - 1))) return false;
    if (ww_ && end < text_.size() && Letter(T(end))) return false;
    if (P(0) == '^' && s != 0) return false;
    // "%" accepts a start at the text's beginning or just after a byte up to 0x40.
    if (P(0) == '%' && s != 0 && T(s - 1) > 0x40) return false;
    return true;
  }

  std::string text_;
  std::string_view pat_;
  bool cs_;
  bool ww_;
};

}  // namespace

bool ReferenceGrepMatch(std::string_view text, std::string_view pattern, bool caseSensitive, bool wholeWord) {
  return ReferenceMatcher(text, pattern, caseSensitive, wholeWord).Result();
}

std::string CheckGrepMatch(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return {};
  const bool caseSensitive = data[0] & 1;
  const bool wholeWord = data[0] & 2;
  // The length byte is cut to the bytes left: 5 bytes with a length byte of 10 give a 3-byte
  // pattern and an empty text.
  const std::size_t patternLength = std::min<std::size_t>(data[1], size - 2);
  // Exact-size copies, so that a read past either end is caught.
  const std::string pattern(reinterpret_cast<const char *>(data + 2), patternLength);
  const std::string text(reinterpret_cast<const char *>(data + 2 + patternLength), size - 2 - patternLength);
  const bool got = rdb::GrepMatchText(text, pattern, caseSensitive, wholeWord);
  const bool expected = ReferenceGrepMatch(text, pattern, caseSensitive, wholeWord);
  return got == expected ? std::string() : std::string("matcher says ") + (got ? "match" : "no match");
}

}  // namespace rdbfuzz
