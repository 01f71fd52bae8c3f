/*
 * Advises the kernel on a buffer before it is filled: huge pages over the aligned 2 MB spans
 * inside it, then every whole page inside it mapped writable at once.
 */
#include "platform/pagesahead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

void mapPagesAhead(void *data, qsizetype size) {
  const auto within = [&](quintptr unit) {
    // Rounds the start up and the end down to the unit. With unit 4096, data at 5000 and size
    // 10000, from is 8192 and to is 12288, so 4096 bytes are advised.
    const quintptr from = (quintptr(data) + unit - 1) & ~(unit - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(unit - 1);
    return std::pair{reinterpret_cast<void *>(from), to > from ? size_t(to - from) : size_t(0)};
  };
#ifdef MADV_HUGEPAGE
  if (const auto [at, bytes] = within(quintptr(2) << 20); bytes > 0) ::madvise(at, bytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  if (const auto [at, bytes] = within(quintptr(sysconf(_SC_PAGESIZE))); bytes > 0)
    ::madvise(at, bytes, MADV_POPULATE_WRITE);
#endif
}
