#pragma once

// The properties the fuzz targets check, kept apart from libFuzzer so that the
// seed corpora can replay them in an ordinary test. Each check returns an empty
// text when the engine behaved and a description of the fault otherwise;
// memory errors are left to the sanitizers of the fuzz build.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace rdbfuzz {

// Any bytes, taken both as one LZRW1-KH chunk and as a stored compressed item:
// expanding them either succeeds within the limits or is refused as damaged.
std::string CheckExpand(const std::uint8_t *data, std::size_t size);

// The item RoundTripItem makes of the input compresses into well-formed chunk
// records and expands back to the same bytes.
std::string CheckCompressRoundTrip(const std::uint8_t *data, std::size_t size);

// Any bytes as a database file, opened with the password "pw" at hand: it is
// refused with an engine error (unchanged, no temporary file left) or opened
// with every item findable, closed without a temporary file left, and what the
// close wrote opens again.
std::string CheckOpenFile(const std::uint8_t *data, std::size_t size);

// Byte 0: bit 0 case-sensitive, bit 1 whole words; byte 1: the pattern's
// length n; then n bytes of pattern; the rest is the text. The matcher and the
// reference evaluator agree.
std::string CheckGrepMatch(const std::uint8_t *data, std::size_t size);
bool ReferenceGrepMatch(std::string_view text, std::string_view pattern, bool caseSensitive, bool wholeWord);

// Byte 0 mod 10 is a number of fields, the rest an item loaded into them:
// either refused with every field empty, or the fields' stored form is the
// start of the item.
std::string CheckFetchFields(const std::uint8_t *data, std::size_t size);

// First byte even: the item is the remaining bytes. Odd: the remaining bytes
// are (count, byte) pairs, each standing for count * count / 2 + 1 copies of
// byte, which reaches long runs and chunk boundaries from short inputs; the
// pairs stop once the item passes five chunks.
std::vector<std::uint8_t> RoundTripItem(const std::uint8_t *data, std::size_t size);

// What a fuzz target does with a check's verdict: a fault stops the run, so
// libFuzzer keeps the input that caused it.
inline void AbortOnFault(const std::string &fault) {
  if (fault.empty()) return;
  std::fprintf(stderr, "%s\n", fault.c_str());
  std::abort();
}

}  // namespace rdbfuzz
