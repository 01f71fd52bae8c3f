#pragma once
// An ordered list of names kept in an INI file: section "List" with the keys
// "0" to "n-1", and section "Session" with the key "Count", which each
// rewrite sets to every index in turn (so it ends at n-1 and stays as it was
// for an empty list). The saved sessions and the meta tag sets keep their
// indexes this way. No reader trusts Count: every line of the list names
// one entry.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/namelist.h"

class TIniFile;

namespace sessionindex {

// As many names as section "List" has lines; name i is the value of key i.
QStringList read(const TIniFile &file);

// The same from the bytes of an index file, read in one pass; the names stay
// in those bytes.
NameList read(QByteArray bytes);

// The same from the file; no names when it is missing. AppError as TIniFile
// raises when it exists but cannot be read.
NameList readFile(const QString &path);

// Erases section "List" and writes it anew; AppError when the file cannot be
// written.
void write(TIniFile &file, const NameList &names);

// An index held in memory by the one owner that changes it, so that a list
// of a hundred thousand names is not read or written whole for every new
// name.
//
// A file that is what write() makes of its names, but for the value of
// Count, takes a new name in place: the name's line is written after the
// last line, and then Count is set to the new last index where it stands.
// A save cut short leaves at most the start of that line after the last line
// break: an unended last line is no name, and the next save writes over it.
// When Count would need another digit, and for every other change or any
// other file, the file is written whole and atomically (through its INI file
// when it holds more than the names, so that is kept).
class LoadedIndex {
 public:
  // Reads the index; AppError as TIniFile raises when it exists but cannot
  // be read.
  explicit LoadedIndex(const QString &path);

  const NameList &names() const { return names_; }
  // Compares with every name in turn: a few milliseconds for a hundred
  // thousand, and no table of them to build or keep.
  bool contains(const QString &name) const { return names_.contains(name); }

  // Each writes the file and raises AppError when it cannot be written, the
  // names then being as they were.
  void append(const QString &name);
  void removeAt(qsizetype row);

 private:
  void appendInPlace();
  void save();

  QString path_;
  NameList names_;
  // Whether the file is what write() makes of names_ but for Count, whose
  // text stands `countSize_` bytes long, up to bytes after `size_` that a
  // cut-short save left.
  bool plain_ = false;
  qint64 size_ = 0;
  qsizetype countSize_ = 0;
};

}  // namespace sessionindex
