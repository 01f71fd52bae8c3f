#pragma once
// A tag set: the entries of the meta tag creator kept under a name, one INI
// file "data/meta/<name>.tag" holding one section named like the tag. Values
// are stored exactly as typed. The comment's lines go under comment0,
// comment1, ... and comcount holds the number of lines minus one, so "-1"
// for no comment; comment keys of an earlier, longer comment may stay in the
// file and are never read.
//
// The list of tag set names is "data/meta/meta.mvd", kept like the session
// index (sessionindex.h).

#include <QString>
#include <QStringList>

#include <array>

class TIniFile;

// In the order a save writes them.
enum class TagKey : int {
  url,
  title,
  author,
  description,
  copyright,
  creator,
  publisher,
  distribution,
  rating,
  revisit,
  day,
  date,
  month,
  year,
  charset,
  key1,
  owner,
  language,
  robots,
};

struct TagSet {
  static constexpr int KeyCount = 19;

  std::array<QString, KeyCount> values;
  QStringList comment;

  QString &operator[](TagKey k) { return values[std::size_t(k)]; }
  const QString &operator[](TagKey k) const { return values[std::size_t(k)]; }

  static QString keyName(TagKey k);

  // appPath + "/data/meta/" + name + ".tag".
  static QString filePath(const QString &appPath, const QString &name);
  // appPath + "/data/meta/meta.mvd".
  static QString indexPath(const QString &appPath);

  // The values of the named section; missing keys read as empty. The
  // comment is not read: see readComment.
  static TagSet read(const TIniFile &file, const QString &name);
  // The comment's lines, comcount + 1 of them ("0" when comcount is
  // missing, so a missing file gives one empty line). AppError when
  // comcount is not a whole number.
  static QStringList readComment(const TIniFile &file, const QString &name);

  // Every key in order, then the comment lines and comcount, into the
  // section `name`, as one write of the file; AppError when it fails.
  void write(TIniFile &file, const QString &name) const;
};
