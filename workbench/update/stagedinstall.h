#pragma once
// Puts the files an update unpacked into a staging folder in place under the
// application directory, all of them or none. The staging folder (named like
// ".update-XXXXXX", in the application directory) holds the unpacked entries
// under new/; the files they replace are kept under old/ until every new file
// is in place. An install journal (installjournal.h) records each step
// before it is taken, so a failure puts every replaced file back at once
// and an install that a kill cut short is finished or undone at the next
// start (updateleftovers.h).

#include <QString>
#include <functional>

// The folder inside the staging folder that the entries are unpacked into.
inline constexpr char StagedEntriesFolder[] = "/new";

// False, with nothing changed and the staging folder removed, when it holds
// no file. On success the staging folder is gone. On failure every file is
// as it was and AppError "Unable to write to <path>: <reason>" is raised.
// `stepDone` is called after each step that changes the application
// directory.
bool installStagedFiles(const QString &appPath, const QString &stagingName, const std::function<void()> &stepDone = {});
