#pragma once

// The grep-style key test a filter can use in place of the wildcard test.
//
// Pattern syntax (compiled afresh on every call):
//   c        an ordinary character matches itself
//   .        any character except LF and CR
//   [set]    one character of the set; [^set] one character outside it. The
//            set holds characters and ranges a-z; "\\c" puts c in the set; a
//            "-" first, last, or after a range is a member; a range whose
//            bounds are reversed holds nothing. ^ $ % & stand for themselves.
//   :a :d    a letter a-z; a digit 0-9
//   :n       a character that is not a letter a-z
//   ": "     a character other than space whose code is at most 0x40
//   \\c      the character c (a trailing "\\" is one backslash); a single
//            backslash is a backslash
//   ^        first: the match starts the text
//   %        first: the match starts the text or follows a space or a
//            character whose code is at most 0x40
//   $        last: the match ends the text
//   &        last: the match ends the text or stands before a space or a
//            character below 0x40
// ^ % $ & anywhere else, ":" followed by anything else, or "[" without its "]"
// make the pattern invalid.
//
// Without case sensitivity the text and the pattern's characters are compared
// with A-Z folded to a-z, nothing else folded. Bytes compare as unsigned.

#include <string_view>

namespace rdb {

// Whether the pattern occurs in the text (cut at its first zero byte). An
// invalid pattern lets every text pass; an empty text or a pattern with no
// character test matches nothing. With wholeWord the match must not stand
// between letters a-z on either side. Never reads outside the text.
bool GrepMatchText(std::string_view text, std::string_view pattern, bool caseSensitive, bool wholeWord);

}  // namespace rdb
