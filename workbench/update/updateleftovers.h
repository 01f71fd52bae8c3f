#pragma once
// What an update that the program did not live through left in the
// application directory.

#include <QString>

// Finishes or undoes, by its journal, an install that was cut short, so the
// databases are all old or all new; then removes staging folders and the
// downloaded archive. Meant for start-up, before any database is read.
// Raises AppError, after the sweep, when a replaced file could not be put
// back: its staging folder and the journal are kept for the next start.
void clearUpdateLeftovers(const QString &appPath);
