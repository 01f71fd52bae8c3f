#pragma once
// The saved sessions of an application directory: a record file each and
// the index that lists their names. The order of the writes keeps a kill
// at any moment harmless: a record is whole on disk before its name is
// listed, and a name leaves the index before its record goes, so the index
// never lists a session without its whole record.

#include <QString>
#include <QStringList>

#include "sites/sessionindex.h"

struct SessionRecord;

class SessionStore {
 public:
  // Reads the index; AppError when it exists but cannot be read.
  explicit SessionStore(const QString &appPath);

  static QString indexPath(const QString &appPath);

  const NameList &names() const { return index_.names(); }
  bool contains(const QString &name) const { return index_.contains(name); }

  // Writes every key of the record into its file, then lists a name not
  // listed yet at the end of the index; true when it was listed now.
  // AppError when a write fails: after a failed record write nothing is
  // listed.
  bool save(const SessionRecord &record);

  // Takes the name at `row` out of the index, then removes its record file;
  // a record that is missing or cannot be removed is passed over. AppError
  // when the index cannot be written: the record then stays too.
  void removeAt(qsizetype row);

 private:
  QString appPath_;
  sessionindex::LoadedIndex index_;
};
