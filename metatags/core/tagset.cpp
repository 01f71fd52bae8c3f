/*
 * Stores a tag set as one INI section. keyName maps each TagKey to its stored key, read fills
 * every value, readComment rebuilds the comment from comcount and its numbered keys, and write
 * stores all of it within one batch of the file.
 */
#include "metatags/core/tagset.h"

#include "platform/errors.h"
#include "platform/inifile.h"

namespace {

// Entry i is the key of TagKey(i), so this order must follow the enum.
const std::array<const char *, TagSet::KeyCount> kKeyNames = {
    "url", "title", "author", "description", "copyright", "creator", "publisher", "distribution", "rating", "revisit",
    "day", "date",  "month",  "year",        "charset",   "key1",    "owner",     "language",     "robots",
};

const QString kComCount = QStringLiteral("comcount");

QString commentKey(qsizetype i) { return QStringLiteral("comment") + QString::number(i); }

}  // namespace

QString TagSet::keyName(TagKey k) { return QString::fromLatin1(kKeyNames[std::size_t(k)]); }

QString TagSet::filePath(const QString &appPath, const QString &name) {
  return appPath + QStringLiteral("/data/meta/") + name + QStringLiteral(".tag");
}

QString TagSet::indexPath(const QString &appPath) { return appPath + QStringLiteral("/data/meta/meta.mvd"); }

TagSet TagSet::read(const TIniFile &file, const QString &name) {
  TagSet set;
  for (int i = 0; i < KeyCount; ++i) set.values[i] = file.ReadString(name, keyName(TagKey(i)), QString());
  return set;
}

QStringList TagSet::readComment(const TIniFile &file, const QString &name) {
  const QString count = file.ReadString(name, kComCount, QStringLiteral("0"));
  bool ok = false;
  const int last = count.toInt(&ok);
  if (!ok) throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(count));
  QStringList lines;
  // comcount 2 reads comment0 to comment2; -1, or anything lower, reads no line.
  for (qint64 i = 0; i <= last; ++i) lines << file.ReadString(name, commentKey(i), QString());
  return lines;
}

void TagSet::write(TIniFile &file, const QString &name) const {
  TIniFile::Batch batch(file);
  for (int i = 0; i < KeyCount; ++i) file.WriteString(name, keyName(TagKey(i)), values[i]);
  for (qsizetype i = 0; i < comment.size(); ++i) file.WriteString(name, commentKey(i), comment.at(i));
  // No comment writes -1 and one line writes 0, which readComment reads back as the same count.
  file.WriteString(name, kComCount, QString::number(comment.size() - 1));
  batch.Commit();
}
