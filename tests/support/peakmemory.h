#pragma once
// How far the resident memory of this process rose above where it stood
// while a piece of work ran: the kernel's high-water mark is reset just
// before the work (/proc/self/clear_refs) and read just after it. The
// allocator first gives back the free memory it holds, so pages freed
// earlier cannot hide what the work takes.
//
// A sanitizer's allocator keeps freed memory aside on purpose, so in such a
// build the figure says nothing about the code: tests skip it there.

#include <QByteArray>
#include <QFile>

#include <functional>

#include <malloc.h>

namespace peakmemory {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool measurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool measurable = false;
#else
inline constexpr bool measurable = true;
#endif
#else
inline constexpr bool measurable = true;
#endif

// A "Vm...:" line of /proc/self/status, in bytes; -1 when it cannot be read.
inline qint64 statusBytes(const QByteArray &field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
  return -1;
}

// The rise in bytes; -1 when the kernel does not let it be measured.
inline qint64 riseDuring(const std::function<void()> &work) {
  ::malloc_trim(0);
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return -1;
  reset.close();
  const qint64 before = statusBytes("VmRSS");
  work();
  const qint64 peak = statusBytes("VmHWM");
  return before < 0 || peak < 0 ? -1 : peak - before;
}

}  // namespace peakmemory
