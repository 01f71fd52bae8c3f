#pragma once
// The program's own settings, those its data files do not hold: where the
// database update is fetched from, the search engine the crawler queries, and
// host rewrites for relative form actions. They live in "corvanti.ini" in the
// application directory, section "Settings"; a missing file or key reads as
// empty.

#include <QList>
#include <QString>

struct ProgramSettings {
  // Scheme and host of the update server, e.g. "http://127.0.0.1:8741".
  QString UpdateServer;
  // "http://" and the search engine's host (and path), without a final "/".
  QString EngineRoot;
  // Pairs of page host and replacement host for relative form actions,
  // written "pagehost=replacementhost" and separated by ",", e.g.
  // "ffa.example=ffa.example.net,www.ffa.example=www.ffa.example.net".
  // Empty by default.
  QString ActionHostRewrites;
};

// One pair of ActionHostRewrites: a form on a page of pageHost (matched
// exactly, case and all) posts to host instead.
struct HostRewrite {
  QString pageHost;
  QString host;
  bool operator==(const HostRewrite &) const = default;
};

// The pairs in the order written. Spaces around hosts are dropped; a pair
// without "=" or with an empty side is passed over.
QList<HostRewrite> parseActionHostRewrites(const QString &setting);

QString programSettingsPath(const QString &appPath);
ProgramSettings readProgramSettings(const QString &appPath);
