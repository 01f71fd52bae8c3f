/*
 * GrepMatchText compiles the pattern with PatternCompiler into a list of Code steps plus two start
 * flags, then PatternRunner tries each start position of the text in turn. Every code but the two
 * end codes consumes exactly one character, so a match is a straight walk with no backtracking.
 * Case is folded on both sides: the compiler folds the pattern's characters and GrepMatchText
 * folds its copy of the text, so comparisons are plain byte tests.
 */
#include "recorddb/engine/include/rdb.h"

#include <cstring>
#include <string>
#include <vector>

namespace rdb {
namespace {

enum class CodeKind {
  Literal,    // one character
  TextEnd,    // "$" last: the text ends here
  Any,        // "."
  Set,        // "[...]"
  NotSet,     // "[^...]"
  WordEnd,    // "&" last: the text ends, or a space or a character below 0x40 follows
  Letter,     // ":a"
  Digit,      // ":d"
  NonLetter,  // ":n"
  Separator,  // ": "
};

// Inclusive bounds; a reversed range such as lo 'z', hi 'a' holds no byte, since no c is both at
// least lo and at most hi.
struct Range {
  unsigned char lo;
  unsigned char hi;
};

// One step of a compiled pattern. Sets are kept as ranges, so any byte, a
// control character included, can be a member.
struct Code {
  // c is read only for Literal codes.
  explicit Code(CodeKind k, unsigned char ch = 0) : kind(k), c(ch) {}
  CodeKind kind;
  unsigned char c;
  std::vector<Range> members;
};

struct CompiledPattern {
  // Once false, compiling stops and GrepMatchText lets every text pass.
  bool valid = true;
  bool startAnchor = false;
  bool wordStart = false;
  std::vector<Code> codes;
};

// Folds ASCII A-Z only; every other byte, those above 0x7F included, stays as it is.
unsigned char LowerCaseChar(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool IsLetter(unsigned char c) {
  c = LowerCaseChar(c);
  return c >= 'a' && c <= 'z';
}

class PatternCompiler {
 public:
  PatternCompiler(std::string_view pattern, bool caseSensitive) : p_(pattern), caseSensitive_(caseSensitive) {}

  CompiledPattern Compile() {
    const std::size_t n = p_.size();
    // Each helper moves i_ past what it consumed; example: "^ab$" sets startAnchor, emits two
    // literals and, since "$" is last, TextEnd.
    while (i_ < n && out_.valid) {
      const auto c = static_cast<unsigned char>(p_[i_]);
      const bool first = i_ == 0;
      const bool last = i_ == n - 1;
      switch (c) {
        case '^':
          Flag(first, out_.startAnchor);
          break;
        case '%':
          Flag(first, out_.wordStart);
          break;
        case '$':
          Emit(last, CodeKind::TextEnd);
          break;
        case '&':
          Emit(last, CodeKind::WordEnd);
          break;
        case '.':
          Emit(true, CodeKind::Any);
          break;
        case ':':
          CompileClassCode();
          break;
        case '\\':
          CompileEscape();
          break;
        case '[':
          CompileCharClass();
          break;
        default:
          EmitLiteral(c, 1);
      }
    }
    return std::move(out_);
  }

 private:
  unsigned char Copy(unsigned char c) const { return caseSensitive_ ? c : LowerCaseChar(c); }

  void Flag(bool allowed, bool &flag) {
    // valid is always true when this runs, so the assignment either keeps it or ends the compile
    // loop; Emit works the same way.
    out_.valid = allowed;
    flag = true;
    ++i_;
  }

  void Emit(bool allowed, CodeKind kind) {
    out_.valid = allowed;
    out_.codes.emplace_back(kind);
    ++i_;
  }

  void EmitLiteral(unsigned char c, std::size_t consumed) {
    out_.codes.emplace_back(CodeKind::Literal, Copy(c));
    i_ += consumed;
  }

  // Two backslashes quote the character after them; at the end of the
  // pattern they stand for one backslash.
  void CompileEscape() {
    // Examples: "\\x" gives literal x and consumes three characters; a pattern ending in "\\"
    // gives one backslash and consumes two; a lone "\" before x gives a backslash, and x is
    // compiled on the next pass.
    const bool doubled = i_ + 1 < p_.size() && p_[i_ + 1] == '\\';
    if (!doubled) return EmitLiteral('\\', 1);
    if (i_ + 2 < p_.size()) return EmitLiteral(static_cast<unsigned char>(p_[i_ + 2]), 3);
    EmitLiteral('\\', 2);
  }

  void CompileClassCode() {
    // A ':' at the end has no class letter after it and makes the pattern invalid.
    if (i_ + 1 >= p_.size()) {
      out_.valid = false;
      return;
    }
    CodeKind kind;
    switch (p_[i_ + 1]) {
      case ' ':
        kind = CodeKind::Separator;
        break;
      case 'a':
      case 'A':
        kind = CodeKind::Letter;
        break;
      case 'd':
      case 'D':
        kind = CodeKind::Digit;
        break;
      case 'n':
      case 'N':
        kind = CodeKind::NonLetter;
        break;
      default:
        out_.valid = false;
        return;
    }
    out_.codes.emplace_back(kind);
    i_ += 2;
  }

  void CompileCharClass() {
    const std::size_t n = p_.size();
    Code code(CodeKind::Set);
    ++i_;
    if (i_ < n && p_[i_] == '^') {
      code.kind = CodeKind::NotSet;
      ++i_;
    }
    bool afterCharacter = false;  // the last member is one character, not a range
    for (;;) {
      // Running out before ']' invalidates the pattern and drops the half-built set.
      if (i_ >= n) {
        out_.valid = false;
        return;
      }
      const auto c = static_cast<unsigned char>(p_[i_]);
      // A ']' right after "[" or "[^" closes an empty set: Set then passes nothing and NotSet
      // every character; a member ']' needs "\\]".
      if (c == ']') {
        ++i_;
        break;
      }
      if (c == '\\' && i_ + 2 < n && p_[i_ + 1] == '\\') {
        const unsigned char member = Copy(static_cast<unsigned char>(p_[i_ + 2]));
        code.members.push_back({member, member});
        afterCharacter = true;
        i_ += 3;
      } else if (c == '-' && afterCharacter && i_ + 1 < n && p_[i_ + 1] != ']') {
        // "-" makes a range only after a single-character member and before something other than
        // ']'. Examples: "[a-c]" gives a..c; "[-a]" and "[a-]" hold '-'; in "[a-c-e]" the second
        // "-" follows a range, so it and e are members. With case ignored "[A-Z]" becomes a..z.
        code.members.back().hi = Copy(static_cast<unsigned char>(p_[i_ + 1]));
        afterCharacter = false;
        i_ += 2;
      } else {
        code.members.push_back({Copy(c), Copy(c)});
        afterCharacter = true;
        ++i_;
      }
    }
    out_.codes.push_back(std::move(code));
  }

  std::string_view p_;
  bool caseSensitive_;
  std::size_t i_ = 0;
  CompiledPattern out_;
};

bool InSet(const std::vector<Range> &members, unsigned char c) {
  for (const Range &r : members)
    if (r.lo <= c && c <= r.hi) return true;
  return false;
}

// Whether the text character c passes a code that consumes one character.
bool Passes(const Code &code, unsigned char c) {
  switch (code.kind) {
    case CodeKind::Literal:
      return c == code.c;
    case CodeKind::Any:
      // A zero byte cannot reach here, since GrepMatchText cuts the text at its first zero.
      return c != 0 && c != '\n' && c != '\r';
    case CodeKind::Set:
      return InSet(code.members, c);
    case CodeKind::NotSet:
      return !InSet(code.members, c);
    case CodeKind::Letter:
      return IsLetter(c);
    case CodeKind::Digit:
      return c >= '0' && c <= '9';
    case CodeKind::NonLetter:
      return !IsLetter(c);
    case CodeKind::Separator:
      // Bytes 0x41 and above fail, so letters fail while '@' (0x40) passes.
      return c != ' ' && c <= 0x40;
    case CodeKind::TextEnd:
    case CodeKind::WordEnd:
      // MatchAt handles the end codes itself and never passes them here.
      break;
  }
  return false;
}

class PatternRunner {
 public:
  PatternRunner(const CompiledPattern &pattern, std::string_view text, bool wholeWord)
      : pattern_(pattern), text_(text), wholeWord_(wholeWord) {}

  bool Run() const {
    const std::size_t n = text_.size();
    // A pattern of only flags compiles to no codes and matches nothing.
    if (n == 0 || pattern_.codes.empty()) return false;
    const Code &first = pattern_.codes.front();
    for (std::size_t s = 0; s < n; ++s) {
      if (pattern_.startAnchor && s > 0) return false;
      if (first.kind == CodeKind::Literal) {
        // memchr jumps s to the next occurrence of the first character; when there is none, no
        // later start can match either.
        const void *at = std::memchr(text_.data() + s, first.c, n - s);
        if (!at) return false;
        s = static_cast<std::size_t>(static_cast<const char *>(at) - text_.data());
        // With ^ only start 0 counts, so finding the first character further on ends the search.
        if (pattern_.startAnchor && s > 0) return false;
      }
      std::size_t end = 0;
      if (MatchAt(s, end) && CheckMatchBounds(s, end)) return true;
    }
    return false;
  }

 private:
  unsigned char At(std::size_t p) const { return static_cast<unsigned char>(text_[p]); }

  // Runs the codes from s; on a match, end is where it stops. Only the two
  // end codes look at the end of the text, and they never read past it.
  bool MatchAt(std::size_t s, std::size_t &end) const {
    const std::size_t n = text_.size();
    std::size_t p = s;
    for (const Code &code : pattern_.codes) {
      // The compiler lets the end codes stand only last, so break ends the walk with p as the
      // match's end.
      if (code.kind == CodeKind::TextEnd) {
        if (p != n) return false;
        break;
      }
      if (code.kind == CodeKind::WordEnd) {
        // Passes when the text ends or the next byte is a space or below 0x40; example: "cat&"
        // matches "cat," (',' is 0x2C) but not "cats".
        if (p != n && At(p) != ' ' && At(p) >= 0x40) return false;
        break;
      }
      if (p >= n || !Passes(code, At(p))) return false;
      ++p;
    }
    end = p;
    return true;
  }

  bool CheckMatchBounds(std::size_t s, std::size_t end) const {
    // Example with wholeWord: "cat" in "the cat." passes, but in "cats" the 's' after the match
    // rejects it.
    if (wholeWord_ && ((s > 0 && IsLetter(At(s - 1))) || (end < text_.size() && IsLetter(At(end))))) return false;
    if (pattern_.startAnchor && s != 0) return false;
    // Example: "%cat" in "a cat" starts after a space (0x20) and passes; in "bobcat" the 'b'
    // before it rejects that start.
    if (pattern_.wordStart && s != 0 && At(s - 1) > 0x40) return false;
    return true;
  }

  const CompiledPattern &pattern_;
  std::string_view text_;
  bool wholeWord_;
};

}  // namespace

bool GrepMatchText(std::string_view text, std::string_view pattern, bool caseSensitive, bool wholeWord) {
  const CompiledPattern compiled = PatternCompiler(pattern, caseSensitive).Compile();
  if (!compiled.valid) return true;
  // find returns npos when the text has no zero byte, and substr then keeps the whole text.
  std::string copy(text.substr(0, text.find('\0')));
  // Folding the text only here and the pattern only in Copy keeps both sides in the same lower
  // case.
  if (!caseSensitive)
    for (char &c : copy) c = static_cast<char>(LowerCaseChar(static_cast<unsigned char>(c)));
  return PatternRunner(compiled, copy, wholeWord).Run();
}

}  // namespace rdb
