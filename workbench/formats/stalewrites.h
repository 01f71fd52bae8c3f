#pragma once
// Temporary files that killed writes left in the application directory.

#include <QString>

// Sweeps the folders of the application directory that the program writes
// its files into (data and its sub-folders, reports) of stale temporary
// files; meant for start-up, before anything is written.
void sweepStaleWrites(const QString &appPath);
