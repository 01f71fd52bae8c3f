#include "recorddb/engine/key_compare.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "codepage/cp1252.h"

namespace rdb {
namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
  for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<unsigned char>(b - 0x20);
  for (int b = 0xE0; b <= 0xFE; ++b)
    if (b != 0xF7) t[b] = static_cast<unsigned char>(b - 0x20);  // 0xF7 is the division sign
  t[0x9A] = 0x8A;                                                // s caron
  t[0x9C] = 0x8C;                                                // oe
  t[0x9E] = 0x8E;                                                // z caron
  t[0xFF] = 0x9F;                                                // y diaeresis
  return t;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

UCollator *OpenCollator(UColAttributeValue strength) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator *collator = ucol_open("en_US", &status);
  // Every attribute is set, so no tailoring default or later ICU default can
  // change the order written into files.
  const std::pair<UColAttribute, UColAttributeValue> attributes[] = {
      {UCOL_FRENCH_COLLATION, UCOL_OFF},  {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
      {UCOL_CASE_FIRST, UCOL_OFF},        {UCOL_CASE_LEVEL, UCOL_OFF},
      {UCOL_NORMALIZATION_MODE, UCOL_ON}, {UCOL_NUMERIC_COLLATION, UCOL_OFF},
      {UCOL_STRENGTH, strength}};
  for (const auto &[attribute, value] : attributes) ucol_setAttribute(collator, attribute, value, &status);
  ucol_setReorderCodes(collator, nullptr, 0, &status);
  if (U_FAILURE(status)) {
    ucol_close(collator);
    throw std::runtime_error(std::string("Key collation unavailable: ") + u_errorName(status));
  }
  return collator;
}

struct Collators {
  UCollator *secondary = OpenCollator(UCOL_SECONDARY);
  UCollator *tertiary = OpenCollator(UCOL_TERTIARY);
  ~Collators() {
    ucol_close(secondary);
    ucol_close(tertiary);
  }
};

const Collators &TheCollators() {
  static const Collators collators;
  return collators;
}

// A key decoded to UTF-16; keys are short, so the usual case stays on the stack.
class DecodedKey {
 public:
  explicit DecodedKey(std::string_view key) {
    UChar *out = key.size() <= small_.size() ? small_.data() : (large_.resize(key.size()), large_.data());
    for (std::size_t i = 0; i < key.size(); ++i) {
      const auto byte = static_cast<unsigned char>(key[i]);
      out[i] = cp1252::toUnicode(byte);
    }
    data_ = out;
    length_ = static_cast<int32_t>(key.size());
  }
  const UChar *data() const { return data_; }
  int32_t length() const { return length_; }

 private:
  std::array<UChar, 256> small_;
  std::u16string large_;
  const UChar *data_ = nullptr;
  int32_t length_ = 0;
};

int Collate(const UCollator *collator, const DecodedKey &a, const DecodedKey &b) {
  return ucol_strcoll(collator, a.data(), a.length(), b.data(), b.length());
}

int CompareBytes(std::string_view a, std::string_view b, bool fold) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (fold) {
      x = kFold[x];
      y = kFold[y];
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Printable ASCII in the order the secondary collator gives it, a capital
// letter right after its small one, with which it ties. Kept here rather than
// asked of the collator, so that keys of printable ASCII never open it: that
// costs a millisecond or two, much of what building a small database takes.
// A test holds the table against the collator.
constexpr std::string_view kAsciiOrder =
    " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789"
    "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ";

constexpr std::array<std::uint8_t, 256> MakeAsciiRanks() {
  std::array<std::uint8_t, 256> rank{};
  std::uint8_t next = 0;
  for (const char c : kAsciiOrder) {
    const auto byte = static_cast<unsigned char>(c);
    rank[byte] = c >= 'A' && c <= 'Z' ? rank[byte + 0x20] : ++next;
  }
  return rank;
}
// Every printable character is there, once.
static_assert(kAsciiOrder.size() == 0x7F - 0x20 && [] {
  const auto rank = MakeAsciiRanks();
  return std::all_of(rank.begin() + 0x20, rank.begin() + 0x7F, [](std::uint8_t r) { return r != 0; });
}());

// Keys of printable ASCII, the usual case, are compared by a table of ranks.
// Each of those characters has one primary weight of its own (a letter shares
// it with its other case), none is ignorable and none forms a contraction, so
// at secondary strength two such keys stand in the order of their rank
// sequences, shorter first.
class AsciiRanks {
 public:
  // Secondary-strength order of a and b; false when either holds another byte.
  bool Compare(std::string_view a, std::string_view b, int &order) const {
    // One pass up to the first difference, then the rest of both keys is
    // checked for bytes without a rank.
    const std::size_t n = std::min(a.size(), b.size());
    order = 0;
    std::size_t i = 0;
    while (i < n) {
      const int x = RankOf(a[i]);
      const int y = RankOf(b[i++]);
      if (x == 0 || y == 0) return false;
      if (x != y) {
        order = x < y ? -1 : 1;
        break;
      }
    }
    for (const std::string_view key : {a, b})
      for (std::size_t j = i; j < key.size(); ++j)
        if (RankOf(key[j]) == 0) return false;
    if (order == 0) order = a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return true;
  }

 private:
  int RankOf(char c) const { return rank_[static_cast<unsigned char>(c)]; }

  std::array<std::uint8_t, 256> rank_ = MakeAsciiRanks();
};

const AsciiRanks &TheAsciiRanks() {
  static const AsciiRanks ranks;
  return ranks;
}

// After the secondary strength: the folded bytes, then, with the case rule,
// tertiary strength and the raw bytes.
int CompareBeyondSecondary(std::string_view a, std::string_view b, bool caseSensitive) {
  if (int c = CompareBytes(a, b, true); c != 0 || !caseSensitive) return c;
  if (int c = Collate(TheCollators().tertiary, DecodedKey(a), DecodedKey(b))) return c;
  return CompareBytes(a, b, false);
}

}  // namespace

unsigned char FoldKeyByte(unsigned char byte) { return kFold[byte]; }

int CompareKeys(std::string_view a, std::string_view b, bool caseSensitive) {
  if (a == b) return 0;
  int secondary = 0;
  if (!TheAsciiRanks().Compare(a, b, secondary)) return CompareKeysByCollator(a, b, caseSensitive);
  return secondary != 0 ? secondary : CompareBeyondSecondary(a, b, caseSensitive);
}

int CompareKeysByCollator(std::string_view a, std::string_view b, bool caseSensitive) {
  if (a == b) return 0;
  if (int c = Collate(TheCollators().secondary, DecodedKey(a), DecodedKey(b))) return c;
  return CompareBeyondSecondary(a, b, caseSensitive);
}

}  // namespace rdb
