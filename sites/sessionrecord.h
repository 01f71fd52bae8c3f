#pragma once
// A saved session: one INI section named after the session, holding the
// page to promote and its owner's contact details. Every key is written on
// every save; a missing file, section or key reads as empty text.

#include <QString>

#include <array>
#include <optional>

#include "platform/inifile.h"

enum class SessionKey : int {
  url,
  title,
  email,
  description,
  catagory,
  name,
  last,
  company,
  address1,
  address2,
  country,
  city,
  state,
  phone,
  fax,
  zip,
  key1,
  key2,
  key3,
  key4,
  key5,
  key6,
  key7,
  key8,
  key9,
  key10,
  key11,
  key12,
  key13,
  key14,
  key15,
  key16,
};

struct SessionRecord {
  static constexpr int KeyCount = 32;

  QString name;
  std::array<QString, KeyCount> values;

  QString &operator[](SessionKey k) { return values[std::size_t(k)]; }
  const QString &operator[](SessionKey k) const { return values[std::size_t(k)]; }

  // The key's name in the file; keys come in the order a save writes them.
  static QString keyName(SessionKey k);
  // Keyword n, 1 to 16.
  static SessionKey keywordKey(int n) { return SessionKey(int(SessionKey::key1) + n - 1); }

  // A record file is a few hundred bytes; one past this is no record.
  static constexpr qint64 MaxFileBytes = qint64(1) << 20;

  // appPath + "/data/session/" + name + ".mvd", the name as the index holds
  // it (indexedName). AppError when the name cannot name the session's files
  // (isUsableSessionFileName), so no name read from the index leads outside
  // the folder or to a hidden file.
  static QString filePath(const QString &appPath, const QString &name);

  // The record file of the name, read (at most MaxFileBytes).
  static TIniFile openFile(const QString &appPath, const QString &name);

  // Reads the keys of the named section.
  static SessionRecord read(const TIniFile &file, const QString &name);

  // Writes every key in order into the section named by `name`; AppError
  // when the file cannot be written.
  void write(TIniFile &file) const;

  // What write() makes of a file that did not exist: the section and every
  // key in order. Nothing when a text holds CR, LF or NUL, which the file
  // cannot hold.
  std::optional<QByteArray> newFileBytes() const;
};
