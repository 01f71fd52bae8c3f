/*
 * libFuzzer target that runs CheckExpand on each input and aborts, printing the fault, when one is
 * reported.
 */
#include <cstdio>
#include <cstdlib>

#include "rdb_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = rdbfuzz::CheckExpand(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
