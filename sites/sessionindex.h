#pragma once
// An ordered list of names kept in an INI file: section "List" with the keys
// "0" to "n-1", and section "Session" with the key "Count", which each
// rewrite sets to every index in turn (so it ends at n-1 and stays as it was
// for an empty list). The saved sessions and the meta tag sets keep their
// indexes this way.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TIniFile;

namespace sessionindex {

// As many names as section "List" has lines; name i is the value of key i.
QStringList read(const TIniFile &file);

// The same from the bytes of an index file, read in one pass with a few
// bytes of memory per line besides the names.
QStringList read(const QByteArray &bytes);

// Erases section "List" and writes it anew; AppError when the file cannot be
// written.
void write(TIniFile &file, const QStringList &names);

// An index held in memory by the one owner that changes it, so that a list
// of a hundred thousand names is not read or written whole for every new
// name.
//
// A file that is exactly what write() makes of its names takes a new name
// in place: the name's line is written after the last line, and then Count
// is set to the new last index. Count is what makes the new line count: a
// line beyond it is a save that was cut short, read as no line and written
// over by the next one. When Count would need another digit, and for every
// other change or any other file, the file is written whole and atomically
// (through its INI file when it holds more than the names, so that is kept).
class LoadedIndex {
 public:
  // Reads the index; AppError as TIniFile raises when it exists but cannot
  // be read.
  explicit LoadedIndex(const QString &path);

  const QStringList &names() const { return names_; }
  bool contains(const QString &name) const;

  // Each writes the file and raises AppError when it cannot be written, the
  // names then being as they were.
  void append(const QString &name);
  void removeAt(qsizetype row);

 private:
  void appendInPlace(const QString &name);
  void save();
  void count(const QString &name, int change);

  QString path_;
  QStringList names_;
  // How often each name is listed (a hand-edited index may list one twice),
  // counted at the first look-up: start-up only lists the names.
  mutable QHash<QString, int> listed_;
  mutable bool counted_ = false;
  // Whether the file is what write() makes of names_, up to bytes after
  // `size_` that a cut-short save left.
  bool plain_ = false;
  qint64 size_ = 0;
};

}  // namespace sessionindex
