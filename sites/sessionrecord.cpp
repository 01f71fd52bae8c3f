/*
 * Maps a session record to its INI file. A key-name table indexed by SessionKey names the keys for
 * reading, for writing and for the byte image of a new file. Paths pass through filePath, which
 * throws before any file is opened.
 */
#include "sites/sessionrecord.h"

#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/text.h"
#include "sites/sessionname.h"

namespace {

// Entry i must name SessionKey i; a key added to the enum needs its name at the same place here.
const std::array<const char *, SessionRecord::KeyCount> kKeyNames = {
    "url",  "title", "email", "description", "catagory", "name",  "last",  "company", "address1", "address2", "country",
    "city", "state", "phone", "fax",         "zip",      "key1",  "key2",  "key3",    "key4",     "key5",     "key6",
    "key7", "key8",  "key9",  "key10",       "key11",    "key12", "key13", "key14",   "key15",    "key16",
};

}  // namespace

QString SessionRecord::keyName(SessionKey k) { return QString::fromLatin1(kKeyNames[std::size_t(k)]); }

QString SessionRecord::filePath(const QString &appPath, const QString &name) {
  // Names come from the index too, which is a file anyone can edit.
  if (!isUsableSessionFileName(name))
    throw AppError(QStringLiteral("The session name \"%1\" cannot name a file").arg(name));
  return appPath + QStringLiteral("/data/session/") + indexedName(name) + QStringLiteral(".mvd");
}

TIniFile SessionRecord::openFile(const QString &appPath, const QString &name) {
  return TIniFile(filePath(appPath, name), MaxFileBytes);
}

SessionRecord SessionRecord::read(const TIniFile &file, const QString &name) {
  SessionRecord record;
  record.name = name;
  // Each key missing from the section reads as empty, so a section that is absent gives all 32
  // values empty.
  for (int i = 0; i < KeyCount; ++i) record.values[i] = file.ReadString(name, keyName(SessionKey(i)), QString());
  return record;
}

void SessionRecord::write(TIniFile &file) const {
  // All keys are written inside one batch, committed only after the last key.
  TIniFile::Batch batch(file);
  for (int i = 0; i < KeyCount; ++i) file.WriteString(name, keyName(SessionKey(i)), values[i]);
  batch.Commit();
}

std::optional<QByteArray> SessionRecord::newFileBytes() const {
  const auto storable = [](const QString &text) {
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(u'\0'));
  };
  if (!storable(name)) return std::nullopt;
  QByteArray bytes = '[' + text::toBytes(name) + "]\r\n";
  for (int i = 0; i < KeyCount; ++i) {
    if (!storable(values[i])) return std::nullopt;
    bytes += kKeyNames[std::size_t(i)] + ('=' + text::toBytes(values[i])) + "\r\n";
  }
  return bytes;
}
