#pragma once
// Whole-file replacement that never leaves a half-written file: the bytes go
// to a fresh temporary file in the target's folder, which then takes the
// target's name in one rename. On failure the old file is untouched, the
// temporary file is gone and AppError "Unable to write to <path>: <reason>"
// is raised, the reason in the system's words. Folders are never created.
// A path that is a symbolic link is written through: the file it leads to
// is replaced and the link stays.

#include <QByteArray>
#include <QString>

#include <chrono>

//
// With `flush`, the bytes reach the disk before the rename, so a system
// crash leaves the old file or the new one. Without it a kill of the program
// still cannot tear the file, but a crash of the system soon after may leave
// it empty; it spares the wait for the disk where a file is cheap to lose.
void writeFileAtomically(const QString &path, const QByteArray &bytes, bool flush = true);

// A temporary file is named TemporaryFilePrefix + the target's name + "."
// and six characters; with it a file name may take at most this many bytes
// (the file system's limit being 255).
inline constexpr char TemporaryFilePrefix[] = ".corvanti-tmp-";
constexpr int MaxAtomicFileNameBytes = 255 - int(sizeof TemporaryFilePrefix - 1) - 7;

// A write takes moments; a temporary file this old was left by a write that
// was killed.
constexpr std::chrono::minutes StaleTemporaryFileAge{10};

// Removes the stale temporary files of atomic writes from the folder (not
// from folders below it). Anything it cannot remove stays.
void sweepStaleTemporaryFiles(const QString &folder);
