/*
 * Builds the settings path, reads the three keys of section "Settings" with empty defaults, and
 * splits the host-rewrite setting into pairs for later use.
 */
#include "sites/programsettings.h"

#include "platform/inifile.h"

QString programSettingsPath(const QString &appPath) { return appPath + QStringLiteral("/corvanti.ini"); }

ProgramSettings readProgramSettings(const QString &appPath) {
  const TIniFile ini(programSettingsPath(appPath));
  const QString section = QStringLiteral("Settings");
  ProgramSettings settings;
  settings.UpdateServer = ini.ReadString(section, QStringLiteral("UpdateServer"), QString());
  settings.EngineRoot = ini.ReadString(section, QStringLiteral("EngineRoot"), QString());
  settings.ActionHostRewrites = ini.ReadString(section, QStringLiteral("ActionHostRewrites"), QString());
  return settings;
}

QList<HostRewrite> parseActionHostRewrites(const QString &setting) {
  QList<HostRewrite> pairs;
  for (const QString &item : setting.split(u',')) {
    // The split is at the first "=", so " a.example = b.example " gives {"a.example", "b.example"}
    // and any later "=" stays in the host; an item with no "=" is skipped.
    const qsizetype eq = item.indexOf(u'=');
    if (eq < 0) continue;
    HostRewrite pair{item.left(eq).trimmed(), item.mid(eq + 1).trimmed()};
    if (!pair.pageHost.isEmpty() && !pair.host.isEmpty()) pairs << pair;
  }
  return pairs;
}
