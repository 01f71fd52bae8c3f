#pragma once
// INI file kept in memory. Every change rewrites the whole file atomically, so
// the file on disk always equals what the object holds (outside a Batch). Section and key names
// match with ASCII case ignored; a value is everything after the first "=" of
// its line and reads back exactly as written. A new key goes to the end of
// its section, a new section to the end of the file. Lines that are neither
// headers nor "key=value" (comments, blanks) are kept where they stand.
// File bytes are in the program's code page (text.h); lines are written with
// CR LF. The object holds the file's bytes, not a string a line, so a large
// file costs a small multiple of its size (inilines.h).

#include <QString>
#include <QStringList>

#include "platform/inilines.h"
#include "platform/namelist.h"
#include "platform/regularfile.h"

class TIniFile {
 public:
  // Reads the file; a missing file is an empty one. A file that exists but
  // cannot be read, is no regular file or holds more than maxBytes raises
  // AppError naming it and the reason (so it is never taken for an empty
  // file and written over).
  explicit TIniFile(const QString &fileName, qint64 maxBytes = MaxDatabaseFileBytes);

  const QString &FileName() const { return fileName_; }

  QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
  QStringList ReadSection(const QString &section) const;
  // The same keys in a list that shares the file's bytes: a long section
  // costs eight bytes a key.
  NameList sectionKeys(const QString &section) const;
  QStringList ReadSections() const;
  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &key) const;

  // Each raises AppError "Unable to write to <file>: <reason>" when the file
  // cannot be written; the object then keeps its previous contents. WriteString also
  // refuses so, with nothing written, what would not read back as written: a
  // section, key or value holding CR, LF or NUL, or a key holding "=" or
  // opening with "[" or ";".
  void WriteString(const QString &section, const QString &key, const QString &value);
  void EraseSection(const QString &section);
  void DeleteKey(const QString &section, const QString &key);

  // Groups a run of changes into one write of the file: a record of many keys
  // or a rewritten list costs one write instead of one per key, and either
  // all of the run reaches the file or none of it. Commit() writes (raising
  // like any change); a batch left without Commit(), say by an exception,
  // returns the object to what it held when the batch began. Inside a batch
  // each change costs about as much as one look-up.
  class Batch;

 private:
  void writeFile();

  QString fileName_;
  IniLines content_;
  bool inBatch_ = false;
  bool batchChanged_ = false;
};

class TIniFile::Batch {
 public:
  explicit Batch(TIniFile &file);
  ~Batch();
  Batch(const Batch &) = delete;
  Batch &operator=(const Batch &) = delete;
  void Commit();

 private:
  TIniFile &file_;
  IniLines before_;
  bool done_ = false;
};
