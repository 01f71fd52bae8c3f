/*
 * Wraps a POSIX file descriptor as a TStream: Read and Write move the descriptor's shared offset,
 * while ReadAt and WriteAt use pread and pwrite and leave it alone. Every transfer loop retries
 * after EINTR and continues after partial counts, stopping at end of file or a real error and
 * returning the count done. Writes, reservations and copies first ask the process-wide WriteFault
 * hook, so a test can make one file act as if its disk were full.
 */
#include "recorddb/engine/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "recorddb/engine/rdb_errors.h"

namespace rdb {

TFileStream::TFileStream(const std::string &name, TFileMode mode) : name_(name) {
  // O_CLOEXEC keeps the descriptor out of programs this process executes; the 0666 permissions
  // apply only when a file is created and are narrowed by the umask.
  int flags = O_CLOEXEC;
  switch (mode) {
    case TFileMode::OpenRead:
      flags |= O_RDONLY;
      break;
    case TFileMode::OpenReadWrite:
      flags |= O_RDWR;
      break;
    case TFileMode::Create:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case TFileMode::CreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  handle_ = ::open(name.c_str(), flags, 0666);
  if (handle_ < 0) {
    const bool creating = mode == TFileMode::Create || mode == TFileMode::CreateNew;
    // errno is passed on as the open left it; the message depends only on whether the mode
    // creates.
    throw EFileError(creating ? "Cannot create file %s" : "Cannot open file %s", errno, name);
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

std::size_t TFileStream::Read(void *buffer, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(handle_, static_cast<char *>(buffer) + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 is end of file; any other error also stops the loop, so the short count is the
    // only report.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::function<bool(const std::string &fileName)> &WriteFault() {
  // One hook for the whole process, empty until a test assigns it, so WriteFaulted is false by
  // default.
  static std::function<bool(const std::string &)> fault;
  return fault;
}

std::size_t TFileStream::ReadAt(std::int64_t position, void *buffer, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(handle_, static_cast<char *>(buffer) + done, n - done, position + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t TFileStream::WriteAt(std::int64_t position, const void *buffer, std::size_t n) {
  // A faulted file reports 0 bytes written without touching the file.
  if (WriteFaulted()) return 0;
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(handle_, static_cast<const char *>(buffer) + done, n - done, position + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

std::size_t TFileStream::Write(const void *buffer, std::size_t n) {
  if (WriteFaulted()) return 0;
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(handle_, static_cast<const char *>(buffer) + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(handle_, static_cast<off_t>(offset), whence);
  // lseek refuses a resulting position before the start, and that becomes EStreamError here.
  if (at < 0) throw EStreamError("Invalid stream position");
  return at;
}

std::int64_t TFileStream::Size() {
  struct stat st;
  if (::fstat(handle_, &st) != 0) throw EStreamError("Stream read error");
  return st.st_size;
}

void TFileStream::SetSize(std::int64_t size) {
  if (size < 0 || ::ftruncate(handle_, static_cast<off_t>(size)) != 0) throw EStreamError("Stream write error");
  // Keeps the TStream rule that a position past the new end moves to it.
  if (Position() > size) Seek(size, SeekOrigin::Begin);
}

TReserve TFileStream::Reserve(std::int64_t position, std::int64_t length) {
  if (WriteFaulted()) return TReserve::Refused;
  int result = 0;
  // FALLOC_FL_KEEP_SIZE allocates blocks without changing the file's size, so Size() sees no
  // difference.
  do result = ::fallocate(handle_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(position), static_cast<off_t>(length));
  while (result != 0 && errno == EINTR);
  if (result == 0) return TReserve::Done;
  // EOPNOTSUPP and ENOSYS mean the file system or kernel lacks the call; any other error, a full
  // disk included, is a refusal.
  return errno == EOPNOTSUPP || errno == ENOSYS ? TReserve::Unsupported : TReserve::Refused;
}

std::int64_t TFileStream::CopyFrom(TFileStream &source, std::int64_t n) {
  if (WriteFaulted()) throw EStreamError("Stream write error");
  std::int64_t done = 0;
  while (done < n) {
    // Null offsets make copy_file_range use and advance both descriptors' own offsets; a return of
    // 0 means the source has ended.
    const ssize_t copied =
        ::copy_file_range(source.handle_, nullptr, handle_, nullptr, static_cast<std::size_t>(n - done), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied == 0) break;
    if (copied < 0) {
      const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
      // -1 is returned only while no byte has moved; once both offsets have advanced, a failure
      // raises instead.
      if (done == 0 && unsupported) return -1;
      throw EStreamError("Stream write error");
    }
    done += copied;
  }
  return done;
}

void TFileStream::Close(bool sync) {
  if (handle_ < 0) return;
  const bool synced = !sync || ::fsync(handle_) == 0;
  // close runs even when fsync failed, and handle_ becomes -1 either way, so the destructor never
  // closes the descriptor a second time.
  const bool closed = ::close(handle_) == 0;
  handle_ = -1;
  if (!synced || !closed) throw EStreamError("Stream write error");
}

}  // namespace rdb
