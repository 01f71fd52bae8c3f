#pragma once
// Where an unpacked entry may go, and writing it there without ever leaving
// the target folder: the entry's folders are made or entered one by one
// without following a symbolic link, and its bytes go to a fresh temporary
// file beside it that takes the entry's name only once it is complete. Stored
// owners and permissions are not applied; new files and folders get the
// process's defaults.

#include <QString>
#include <QStringList>
#include <optional>

// The folder and file names of a stored entry name, "\" and "/" both
// separating them; "." parts and empty parts are dropped. Nothing (refused)
// for an absolute name, a drive name ("C:"), a ".." part, a control
// character or a name with no part left.
std::optional<QStringList> entryPathParts(const QString &name);

// Makes the folders of `parts` under `targetDir`; false when one cannot be
// made or a part exists as something other than a folder.
bool makeEntryFolders(const QString &targetDir, const QStringList &parts);

class EntryFile {
 public:
  EntryFile() = default;
  ~EntryFile();  // an entry not committed leaves nothing behind, errno as it was
  EntryFile(const EntryFile &) = delete;
  EntryFile &operator=(const EntryFile &) = delete;

  // Makes the folders of all but the last part and creates the temporary
  // file for the last one. Each call that fails leaves the system's reason
  // in errno.
  bool open(const QString &targetDir, const QStringList &parts);
  bool write(const char *data, qsizetype size);
  // Puts the complete file in place of any file of its name.
  bool commit();

 private:
  void discard();

  int dir_ = -1;
  int fd_ = -1;
  QByteArray tempName_;
  QByteArray name_;
};
