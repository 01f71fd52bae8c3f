#pragma once
// The crawler's open site list in memory: SiteDefinition lines in ascending
// order with ASCII case ignored, a line equal to one held but for case being
// dropped. It is read and written as a custom site database, so the
// workbench opens what the crawler saved.

#include <QString>
#include <QStringList>

#include "sites/sitedatabase.h"

class SavedFfaList {
 public:
  // Replaces the lines with the file's, sorted and without case repeats.
  // AppError, with the lines unchanged, when the file cannot be read.
  void load(const QString &fileName);
  // Every line with CR LF after it, replacing the file in one step. AppError
  // "Unable to write to <file>", with the old file byte for byte as it was,
  // when it cannot be written; a read-only file is not replaced either.
  void save(const QString &fileName) const;

  void clear() { lines_.assign({}); }
  // False when a line equal to it but for case is held.
  bool add(const QString &line) { return lines_.add(line).has_value(); }

  QStringList lines() const { return lines_.lines(); }
  qsizetype size() const { return lines_.size(); }
  // The text before each line's first "=", in list order; empty for a line
  // without one.
  NameList names() const { return lines_.nameList(); }
  // The text after "name=" of the first line named so, case ignored; empty
  // when there is none. A line without "=" has no name.
  QString record(const QString &name) const;

 private:
  SiteDatabase lines_;
};
