#pragma once
// The journal of one install: which files of a staging folder go into the
// application directory, which of them replace a file there (the replaced
// file is kept in the staging folder until the install is through) and which
// folders the install makes. It is written before the first file moves and
// again, marked installed, once the last one is in place, each time in one
// atomic step. So whatever ends the program in between, the journal tells
// how to put every replaced file back (undo); once it is marked, only the
// staging folder and the journal itself remain to go (finish).

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct InstallJournal {
  static const QString FileName;  // "/.install-journal", after AppPath

  struct File {
    QString path;  // relative to the application directory, "/" between folders
    bool replaces = false;
  };

  QString staging;      // the staging folder's name in the application directory
  QStringList folders;  // made by the install, parents first
  QList<File> files;
  bool installed = false;

  // Where a file's new bytes wait, and where the file it replaces is kept.
  QString newFile(const QString &appPath, const QString &path) const;
  QString oldFile(const QString &appPath, const QString &path) const;

  // Raises AppError "Unable to write to <path>: <reason>".
  void write(const QString &appPath) const;
  // The journal left in the application directory; nothing when there is
  // none or it cannot be read or names anything outside the directory.
  static std::optional<InstallJournal> read(const QString &appPath);

  // Puts every replaced file back and takes away every added file and made
  // folder, then the staging folder and the journal. When a replaced file
  // could not be put back, the journal and the staging folder are kept for
  // another try and the first such file is returned with the system's reason.
  std::optional<QString> undo(const QString &appPath) const;
  // Removes the staging folder and the journal.
  void finish(const QString &appPath) const;
};
