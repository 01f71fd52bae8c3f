#pragma once
// An ordered list of names kept in an INI file: section "List" with the keys
// "0" to "n-1", and section "Session" with the key "Count", which each
// rewrite sets to every index in turn (so it ends at n-1 and stays as it was
// for an empty list). No reader uses Count. The saved sessions and the meta
// tag sets keep their indexes this way.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TIniFile;

namespace sessionindex {

// As many names as section "List" has lines; name i is the value of key i.
QStringList read(const TIniFile &file);

// Erases section "List" and writes it anew; AppError when the file cannot be
// written.
void write(TIniFile &file, const QStringList &names);

// An index held in memory by the one page that changes it, so that a list of
// a hundred thousand names is not read again for every change. The file is
// the names as write() leaves them; it is written in one pass from the names
// when it holds nothing else, and otherwise through its INI file, so that
// whatever else a hand-edited index holds is kept.
class LoadedIndex {
 public:
  // Reads the index; AppError as TIniFile raises when it exists but cannot
  // be read.
  explicit LoadedIndex(const QString &path);

  const QStringList &names() const { return names_; }
  bool contains(const QString &name) const { return listed_.contains(name); }

  // Each writes the file and raises AppError when it cannot be written, the
  // names then being as they were.
  void append(const QString &name);
  void removeAt(qsizetype row);

 private:
  void save();
  void count(const QString &name, int change);

  QString path_;
  QStringList names_;
  // How often each name is listed: a hand-edited index may list one twice.
  QHash<QString, int> listed_;
  // Whether the file is exactly what write() makes of names_; its lines
  // after the head, when it is.
  bool plain_ = false;
  QByteArray lines_;
};

}  // namespace sessionindex
