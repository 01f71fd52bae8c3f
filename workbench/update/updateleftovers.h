#pragma once
// What an update that the program did not live through left in the
// application directory.

#include <QString>

// Finishes or undoes, by its journal, an install that was cut short, so the
// databases are all old or all new; then removes staging folders and the
// downloaded archive. Meant for start-up, before any database is read.
// Raises AppError, after the sweep, when a replaced file could not be put
// back, or when the journal cannot be read while staging folders are left:
// the journal and those folders are kept for the next start, and the message
// names each folder with the replaced files it keeps.
void clearUpdateLeftovers(const QString &appPath);
