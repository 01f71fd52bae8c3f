#pragma once
// INI file kept in memory. Every change rewrites the whole file atomically, so
// the file on disk always equals what the object holds. Section and key names
// match with ASCII case ignored; a value is everything after the first "=" of
// its line and reads back exactly as written. A new key goes to the end of
// its section, a new section to the end of the file. Lines that are neither
// headers nor "key=value" (comments, blanks) are kept where they stand.
// File bytes are Latin-1; lines are written with CR LF.

#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
 public:
  // Reads the file; a missing or unreadable file is an empty one.
  explicit TIniFile(const QString &fileName);

  const QString &FileName() const { return fileName_; }

  QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
  QStringList ReadSection(const QString &section) const;
  QStringList ReadSections() const;
  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &key) const;

  // Each raises AppError "Unable to write to <file>" when the file cannot be
  // written; the object then keeps its previous contents.
  void WriteString(const QString &section, const QString &key, const QString &value);
  void EraseSection(const QString &section);
  void DeleteKey(const QString &section, const QString &key);

 private:
  struct Line {
    bool isEntry = false;  // "key=value"; otherwise kept verbatim in `raw`
    QString key;
    QString value;
    QString raw;
  };
  struct Section {
    bool hasHeader = true;  // false only for lines before the first header
    QString name;
    QString headerLine;
    std::vector<Line> lines;
  };

  const Section *findSection(const QString &name) const;
  const Line *findEntry(const QString &section, const QString &key) const;
  void commit(std::vector<Section> changed);

  QString fileName_;
  std::vector<Section> sections_;
};
