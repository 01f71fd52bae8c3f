/*
 * Reads the program's three settings from its INI file, each empty when absent.
 */
#include "programsettings.h"

#include "inifile.h"

// appPath is joined with a "/", so a trailing separator in it is doubled.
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
