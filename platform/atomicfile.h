#pragma once
// Whole-file replacement that never leaves a half-written file: the bytes go
// to a fresh temporary file in the target's folder, which then takes the
// target's name in one rename. On failure the old file is untouched, the
// temporary file is gone and AppError "Unable to write to <path>" is raised.
// Folders are never created.

#include <QByteArray>
#include <QString>

void writeFileAtomically(const QString &path, const QByteArray &bytes);
