#include "sites/sessionindex.h"

#include <optional>

#include "platform/atomicfile.h"
#include "platform/inifile.h"
#include "platform/regularfile.h"
#include "platform/text.h"

namespace sessionindex {

namespace {
const QString kList = QStringLiteral("List");

// What write() makes of a list of `count` names: this head, then one line
// per name.
QByteArray head(qsizetype count) { return "[Session]\r\nCount=" + QByteArray::number(count - 1) + "\r\n[List]\r\n"; }

QByteArray line(qsizetype i, const QString &name) { return QByteArray::number(i) + '=' + text::toBytes(name) + "\r\n"; }

QByteArray listLines(const QStringList &names) {
  QByteArray out;
  for (qsizetype i = 0; i < names.size(); ++i) out += line(i, names.at(i));
  return out;
}

// The names of a file that is exactly what write() makes of them; nothing
// for any other file, which is then read as an INI file.
std::optional<QStringList> readPlain(const QByteArray &bytes) {
  const QByteArray opening = "[Session]\r\nCount=";
  if (!bytes.startsWith(opening)) return std::nullopt;
  const qsizetype countEnd = bytes.indexOf("\r\n", opening.size());
  if (countEnd < 0) return std::nullopt;
  const QByteArray listHead = "\r\n[List]\r\n";
  if (bytes.mid(countEnd, listHead.size()) != listHead) return std::nullopt;
  QStringList names;
  for (qsizetype at = countEnd + listHead.size(); at < bytes.size();) {
    const qsizetype end = bytes.indexOf("\r\n", at);
    if (end < 0) return std::nullopt;
    const QByteArray key = QByteArray::number(names.size()) + '=';
    const QByteArrayView text(bytes.constData() + at, end - at);
    if (!text.startsWith(key) || text.contains('\r') || text.contains('\n')) return std::nullopt;
    names << text::fromBytes(text.sliced(key.size()));
    at = end + 2;
  }
  if (names.isEmpty() || bytes.mid(opening.size(), countEnd - opening.size()) != QByteArray::number(names.size() - 1))
    return std::nullopt;
  return names;
}

}  // namespace

QStringList read(const TIniFile &file) {
  const qsizetype count = file.ReadSection(kList).size();
  QStringList names;
  names.reserve(count);
  for (qsizetype i = 0; i < count; ++i) names << file.ReadString(kList, QString::number(i), QString());
  return names;
}

void write(TIniFile &file, const QStringList &names) {
  TIniFile::Batch batch(file);
  file.EraseSection(kList);
  // Count takes every index in turn and so ends at the last; only that last
  // value is ever seen, so it is written once. It comes before the list, as
  // a new "Session" section then stands before "List" in the file.
  if (!names.isEmpty())
    file.WriteString(QStringLiteral("Session"), QStringLiteral("Count"), QString::number(names.size() - 1));
  for (qsizetype i = 0; i < names.size(); ++i) file.WriteString(kList, QString::number(i), names.at(i));
  batch.Commit();
}

LoadedIndex::LoadedIndex(const QString &path) : path_(path) {
  const std::optional<QByteArray> bytes = readRegularFile(path, MaxDatabaseFileBytes);
  std::optional<QStringList> plain = bytes ? readPlain(*bytes) : std::nullopt;
  if (plain) {
    names_ = *std::move(plain);
    lines_ = bytes->sliced(head(names_.size()).size());
    plain_ = true;
  } else {
    names_ = read(TIniFile(path));
  }
  listed_.reserve(names_.size());
  for (const QString &name : names_) count(name, 1);
}

// A new name is one more line at the end of a plain file: the lines held are
// written as they are, behind the head with the new count.
void LoadedIndex::append(const QString &name) {
  names_ << name;
  try {
    if (plain_) {
      const QByteArray added = line(names_.size() - 1, name);
      writeFileAtomically(path_, head(names_.size()) + lines_ + added);
      lines_ += added;
    } else {
      save();
    }
  } catch (...) {
    names_.removeLast();
    throw;
  }
  count(name, 1);
}

void LoadedIndex::removeAt(qsizetype row) {
  const QString name = names_.takeAt(row);
  try {
    save();
  } catch (...) {
    names_.insert(row, name);
    throw;
  }
  count(name, -1);
}

void LoadedIndex::save() {
  if (plain_ && !names_.isEmpty()) {
    QByteArray lines = listLines(names_);
    writeFileAtomically(path_, head(names_.size()) + lines);
    lines_ = std::move(lines);
    return;
  }
  TIniFile file(path_);
  write(file, names_);
  const std::optional<QByteArray> bytes = readRegularFile(path_, MaxDatabaseFileBytes);
  lines_ = listLines(names_);
  plain_ = bytes && !names_.isEmpty() && *bytes == head(names_.size()) + lines_;
}

void LoadedIndex::count(const QString &name, int change) {
  int &n = listed_[name];
  n += change;
  if (n <= 0) listed_.remove(name);
}

}  // namespace sessionindex
