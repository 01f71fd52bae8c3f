#pragma once
// A throw-away application directory with the program's folders, removed when
// the object goes. Paths given to its helpers are relative to the directory,
// written with "/" as the program writes them ("data/session/session.mvd").

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TempAppDir {
 public:
  TempAppDir();

  bool isValid() const { return dir_.isValid(); }
  // The application directory, without a trailing "/".
  QString path() const { return dir_.path(); }
  QString filePath(const QString &relative) const;

  // Writes exactly these bytes, making missing parent folders.
  void writeFile(const QString &relative, const QByteArray &bytes) const;
  // The file's bytes; a null QByteArray when it cannot be read.
  QByteArray readFile(const QString &relative) const;
  // Names in a folder, hidden ones included, sorted; shows leftovers such as
  // temporary files.
  QStringList entries(const QString &relativeFolder = {}) const;

 private:
  QTemporaryDir dir_;
};
