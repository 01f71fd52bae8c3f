/*
 * libFuzzer target for CheckOpenFile; a reported fault aborts the run.
 */
#include "recorddb/fuzz/rdb_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  rdbfuzz::AbortOnFault(rdbfuzz::CheckOpenFile(data, size));
  return 0;
}
