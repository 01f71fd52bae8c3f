#pragma once
// The loaded site database: SiteDefinition lines in ascending order of the
// whole line with ASCII case ignored; a line equal to one held (case ignored)
// is not added. names() is aligned with lines() entry for entry, so a window
// that mirrors the names in its lists applies the index each change reports.
// Lines loaded from files stay the bytes they were read as and are decoded
// each time one is asked for: a hundred thousand sites load without making a
// hundred thousand strings, and the window reads a few sites at a time.
// Copies share the loaded bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

#include "platform/namelist.h"
#include "sites/sitedefinition.h"

class SiteDatabase {
 public:
  // <0, 0, >0 comparing with ASCII letters folded to upper case; other
  // characters compare as their bytes in the file.
  static int compareNoCase(const QString &a, const QString &b);

  QStringList lines() const;
  qsizetype size() const { return lines_.size(); }
  bool isEmpty() const { return lines_.isEmpty(); }
  QString at(qsizetype i) const;

  // The name of every line in order; a line without "=" gives an empty name.
  QStringList names() const;
  // The same in a list that shares the bytes of the file read first.
  NameList nameList() const;

  // Replaces the content with these lines, sorted; of lines equal but for
  // case only the first given is kept.
  void assign(const QStringList &lines);
  // The same for the lines of these line files, one after the other, each
  // split and ended as linefile.h reads them. A database of a hundred
  // thousand sites loads in one pass: lines are sorted as spans of the
  // bytes on keys taken once. The files are kept, not copied.
  void assignFiles(std::initializer_list<QByteArray> files);

  // Index at which the line was inserted; nothing when an equal line (case
  // ignored) is already held.
  std::optional<qsizetype> add(const QString &line);

  // Puts the line at i and sorts again; returns where it ends up. The other
  // lines keep their order, so a mirror moves its entry i to that index.
  qsizetype replace(qsizetype i, const QString &line);

  void removeAt(qsizetype i) { lines_.removeAt(i); }

  // The first line, in list order, whose name equals name with case
  // ignored; a line without "=" has no name here. -1 when none. A binary
  // search: the cost does not grow with the database.
  qsizetype indexOfName(const QString &name) const;

  // Definition of indexOfName(name), the empty definition when none.
  SiteDefinition lookup(const QString &name) const;

 private:
  // A line of a loaded file as its bytes, or, when bytes is null, a line
  // given as text.
  struct Line {
    const char *bytes = nullptr;
    qsizetype size = 0;
    QString text;
  };

  qsizetype lowerBound(const QString &line) const;

  QList<QByteArray> files_;
  QList<Line> lines_;
};
