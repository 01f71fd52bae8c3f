#pragma once
// The program's own settings, those its data files do not hold: where the
// database update is fetched from, the search engine the crawler queries, and
// host rewrites for relative form actions. They live in "corvanti.ini" in the
// application directory, section "Settings"; a missing file or key reads as
// empty.

#include <QString>

struct ProgramSettings {
  // Scheme and host of the update server, e.g. "http://127.0.0.1:8741".
  QString UpdateServer;
  // "http://" and the search engine's host (and path), without a final "/".
  QString EngineRoot;
  // Pairs of page host and replacement host for relative form actions.
  QString ActionHostRewrites;
};

QString programSettingsPath(const QString &appPath);
ProgramSettings readProgramSettings(const QString &appPath);
