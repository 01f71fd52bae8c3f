// Prints the ICU default locale of this process, then the sample keys sorted
// under the case-ignoring and the case rule, one hex-encoded key per line. The
// key order test runs it under several locale settings.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale>

#include <unicode/uloc.h>

#include "recorddb/engine/key_compare.h"
#include "tests/recorddb/key_order_keys.h"

namespace {

void PrintSorted(bool caseSensitive) {
  auto keys = KeyOrderSample();
  std::stable_sort(keys.begin(), keys.end(), [caseSensitive](const std::string &a, const std::string &b) {
    return rdb::CompareKeys(a, b, caseSensitive) < 0;
  });
  for (const auto &key : keys) {
    for (unsigned char c : key) std::printf("%02x", c);
    std::printf("\n");
  }
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  try {
    std::locale::global(std::locale(""));
  } catch (const std::exception &) {
    // A locale the system lacks still reaches ICU through the environment.
  }
  std::printf("%s\n", uloc_getDefault());
  PrintSorted(false);
  std::printf("--\n");
  PrintSorted(true);
  return 0;
}
