#pragma once
// The program's one code page for 8-bit text: Windows-1252, with the five
// bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the C1
// control of the same number. So every byte has exactly one character and
// every such character one byte: files, fetched pages and record keys
// round-trip whole. Standard C++ only, shared by the Qt layers and the record
// database engine.

#include <array>

namespace cp1252 {

// Bytes 0x80 to 0x9F; every other byte is the code point of its own value.
inline constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t toUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t(byte);
}

// The byte of a character, or -1 when the code page has none for it.
constexpr int fromUnicode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace cp1252
