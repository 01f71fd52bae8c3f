#pragma once

// The order of record database keys. Keys are 8-bit text read as Windows-1252
// and collated by ICU for the fixed locale en_US, so a file sorted on one
// machine is sorted on every other whatever its locale settings; the stored
// index order depends on it.
//
// Case-ignoring rule: collation at secondary strength, then the bytes after an
// ASCII/1252 case fold. Two keys are equal exactly when they differ at most in
// the case of their letters.
// Case rule: the case-ignoring order first, then collation at tertiary
// strength, then the raw bytes. Keys are equal only when their bytes are. Since
// it refines the case-ignoring order, keys that differ only in case stand next
// to each other, and a list sorted under the case rule is also sorted under the
// case-ignoring one.

#include <string_view>

namespace rdb {

// Negative, zero or positive as a sorts before, with or after b.
int CompareKeys(std::string_view a, std::string_view b, bool caseSensitive);
// The same order, always asking the collator; CompareKeys takes a shorter
// way for keys of printable ASCII.
int CompareKeysByCollator(std::string_view a, std::string_view b, bool caseSensitive);

// The byte with its letter case folded (to upper case) by the fixed table the
// case-ignoring rule uses.
unsigned char FoldKeyByte(unsigned char byte);

}  // namespace rdb
