/*
 * Holds the data part as written_ bytes in the file followed by pending_ bytes in memory, so
 * Length() is their sum and ReadAt and Overwrite split each request at written_. Append reserves
 * disk space first and then buffers, and Flush moves pending_ to the file at written_. Once the
 * file system reports that it cannot reserve space, writeThrough_ stays set and every append is
 * written at once.
 */
#include "recorddb/engine/data_file.h"

#include <algorithm>

namespace rdb {

TDataFile::TDataFile(const std::string &name)
    : file_(name, TFileMode::OpenReadWrite), written_(file_.Size()), reserved_(written_) {}

bool TDataFile::Append(std::span<const std::uint8_t> bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  // Reserving first means a refusal returns false with nothing added.
  if (file_.WriteFaulted() || !Reserve(Length() + size)) return false;
  try {
    // Example: 200 KiB pending plus a 100 KiB append exceeds kBlock, so the 200 KiB are written
    // and the 100 KiB start a new block.
    if (writeThrough_ || pending_.size() + bytes.size() > kBlock) Flush();
  } catch (const EStreamError &) {
    return false;
  }
  // pending_ is empty here, so the bytes go to the file at written_, which equals Length().
  if (writeThrough_ || bytes.size() >= kBlock) return WriteThrough(bytes);
  if (pending_.capacity() < kBlock) pending_.reserve(kBlock);
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  return true;
}

bool TDataFile::WriteThrough(std::span<const std::uint8_t> bytes) {
  // written_ stays put on a short write, so Length() leaves out the failed bytes.
  if (file_.WriteAt(written_, bytes.data(), bytes.size()) == bytes.size()) {
    written_ += static_cast<std::int64_t>(bytes.size());
    return true;
  }
  try {
    CutFile(written_);
  } catch (const EStreamError &) {
    // What was written of the bytes lies beyond Length() and is written over.
  }
  return false;
}

bool TDataFile::Reserve(std::int64_t end) {
  if (writeThrough_ || end <= reserved_) return true;
  // Far ahead, so that few appends pay for it; when the disk has less room
  // than that left, only what this append needs.
  for (const std::int64_t to : {end + std::max(kReserveStep, end / 8), end}) {
    // Example: end 16 MiB tries 18 MiB (end/8 beats the 1 MiB step), then exactly 16 MiB.
    switch (file_.Reserve(reserved_, to - reserved_)) {
      case TReserve::Done:
        reserved_ = to;
        return true;
      case TReserve::Unsupported:
        writeThrough_ = true;
        return true;
      case TReserve::Refused:
        break;
    }
  }
  return false;
}

bool TDataFile::Overwrite(std::int64_t position, std::span<const std::uint8_t> bytes) {
  if (file_.WriteFaulted()) return false;
  // Example: written_ 100, position 90, 20 bytes: 10 go to the file and 10 are copied to
  // pending_[0..9].
  const auto inFile = static_cast<std::size_t>(std::clamp<std::int64_t>(written_ - position, 0, bytes.size()));
  if (inFile > 0 && file_.WriteAt(position, bytes.data(), inFile) != inFile) return false;
  if (inFile < bytes.size())
    std::copy(bytes.begin() + inFile, bytes.end(), pending_.begin() + (position + inFile - written_));
  return true;
}

std::size_t TDataFile::ReadAt(std::int64_t position, void *buffer, std::size_t n) {
  auto *out = static_cast<std::uint8_t *>(buffer);
  const auto inFile = static_cast<std::size_t>(std::clamp<std::int64_t>(written_ - position, 0, n));
  if (inFile > 0) {
    const std::size_t got = file_.ReadAt(position, out, inFile);
    if (got != inFile) return got;
  }
  const std::int64_t from = position + static_cast<std::int64_t>(inFile) - written_;
  const auto inMemory = static_cast<std::size_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(pending_.size()) - from, 0, n - inFile));
  if (inMemory > 0) std::copy_n(pending_.begin() + from, inMemory, out + inFile);
  return inFile + inMemory;
}

void TDataFile::Cut(std::int64_t length) {
  if (length >= written_) {
    pending_.resize(std::min(pending_.size(), static_cast<std::size_t>(length - written_)));
    return;
  }
  pending_.clear();
  // Set before the file is cut, so Length() is right even when CutFile throws.
  written_ = length;
  CutFile(length);
}

void TDataFile::CutFile(std::int64_t length) {
  // Cutting the file may give back the space set aside beyond it.
  reserved_ = std::min(reserved_, length);
  file_.SetSize(length);
}

void TDataFile::Flush() {
  if (pending_.empty()) return;
  // A short write leaves written_ and pending_ unchanged.
  if (file_.WriteAt(written_, pending_.data(), pending_.size()) != pending_.size())
    throw EStreamError("Stream write error");
  written_ += static_cast<std::int64_t>(pending_.size());
  pending_.clear();
}

}  // namespace rdb
