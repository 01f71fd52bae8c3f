#include "sites/sessionindex.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/regularfile.h"
#include "platform/text.h"

namespace sessionindex {

namespace {
const QString kList = QStringLiteral("List");
const QByteArray kOpening = "[Session]\r\nCount=";
const QByteArray kListHead = "\r\n[List]\r\n";

// What write() makes of a list of `count` names: this head, then one line
// per name.
QByteArray head(qsizetype count) { return kOpening + QByteArray::number(count - 1) + kListHead; }

QByteArray line(qsizetype i, const QString &name) { return QByteArray::number(i) + '=' + text::toBytes(name) + "\r\n"; }

QByteArray listLines(const QStringList &names) {
  QByteArray out;
  for (qsizetype i = 0; i < names.size(); ++i) out += line(i, names.at(i));
  return out;
}

bool hasLineBreak(QByteArrayView text) { return text.contains('\r') || text.contains('\n'); }

// What a save cut short leaves after the last whole line: the start of the
// line for key `key`, at most with its line break.
bool isCutLine(QByteArrayView tail, qsizetype key) {
  const QByteArray start = QByteArray::number(key) + '=';
  if (!start.startsWith(tail.first(qMin(tail.size(), start.size())))) return false;
  QByteArrayView rest = tail;
  if (rest.endsWith("\r\n"))
    rest.chop(2);
  else if (rest.endsWith('\r'))
    rest.chop(1);
  return !hasLineBreak(rest);
}

struct Plain {
  QStringList names;
  qint64 size = 0;  // of the file up to the end of the last counted line
};

// The names of a file that is exactly what write() makes of them, save for
// a line beyond Count that a cut-short append left; nothing for any other
// file, which is then read as an INI file.
std::optional<Plain> readPlain(const QByteArray &bytes) {
  if (!bytes.startsWith(kOpening)) return std::nullopt;
  const qsizetype countEnd = bytes.indexOf("\r\n", kOpening.size());
  if (countEnd < 0 || bytes.mid(countEnd, kListHead.size()) != kListHead) return std::nullopt;
  bool ok = false;
  const QByteArray countText = bytes.mid(kOpening.size(), countEnd - kOpening.size());
  const qsizetype last = countText.toLongLong(&ok);
  if (!ok || last < 0 || countText != QByteArray::number(last)) return std::nullopt;
  Plain plain;
  qsizetype at = countEnd + kListHead.size();
  for (qsizetype i = 0; i <= last; ++i) {
    const qsizetype end = bytes.indexOf("\r\n", at);
    if (end < 0) return std::nullopt;
    const QByteArray key = QByteArray::number(i) + '=';
    const QByteArrayView text(bytes.constData() + at, end - at);
    if (!text.startsWith(key) || hasLineBreak(text)) return std::nullopt;
    plain.names << text::fromBytes(text.sliced(key.size()));
    at = end + 2;
  }
  if (at < bytes.size() && !isCutLine(QByteArrayView(bytes).sliced(at), last + 1)) return std::nullopt;
  plain.size = at;
  return plain;
}

// Section and key names match with ASCII case ignored.
bool isListHeader(QByteArrayView name) {
  static const char upper[] = "LIST";
  if (name.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

QByteArray foldKey(QByteArrayView key) {
  QByteArray out = key.toByteArray();
  for (char &c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace

QStringList read(const TIniFile &file) {
  const qsizetype count = file.ReadSection(kList).size();
  QStringList names;
  names.reserve(count);
  for (qsizetype i = 0; i < count; ++i) names << file.ReadString(kList, QString::number(i), QString());
  return names;
}

// The lines are read as TIniFile reads them (a line ends at CR LF, CR or LF;
// "[name]" after blanks is a header; a line holding "=" is an entry; the
// first section of a name counts), keeping only where each entry of the
// first "List" lies.
QStringList read(const QByteArray &bytes) {
  struct Entry {
    qsizetype key, keySize, value, valueSize;
  };
  const char *const data = bytes.constData();
  const qsizetype size = bytes.size();
  // Calls take(entry) for each entry of the first "List" until it returns
  // false.
  const auto scan = [&](const auto &take) {
    bool inList = false;
    for (qsizetype at = 0; at < size;) {
      qsizetype end = at;
      while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
      const QByteArrayView text(data + at, end - at);
      at = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);

      qsizetype start = 0;
      while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
      const qsizetype close = text.lastIndexOf(']');
      if (start < text.size() && text[start] == '[' && close > start) {
        if (inList) return;
        inList = isListHeader(text.sliced(start + 1, close - start - 1));
        continue;
      }
      if (!inList) continue;
      const qsizetype eq = text.indexOf('=');
      if (eq >= 0 && !take(Entry{text.data() - data, eq, text.data() - data + eq + 1, text.size() - eq - 1})) return;
    }
  };
  const auto key = [&](const Entry &e) { return QByteArrayView(data + e.key, e.keySize); };
  const auto value = [&](const Entry &e) { return text::fromBytes(QByteArrayView(data + e.value, e.valueSize)); };

  // Key i on line i, as the program writes it: no key is listed twice, each
  // line is its own name, read straight into the list.
  QStringList names;
  bool inOrder = true;
  scan([&](const Entry &e) {
    inOrder = key(e) == QByteArray::number(names.size());
    if (inOrder) names << value(e);
    return inOrder;
  });
  if (inOrder) return names;

  // A key listed twice reads as its first line, as TIniFile reads it.
  std::vector<Entry> entries;
  scan([&](const Entry &e) {
    entries.push_back(e);
    return true;
  });
  const qsizetype count = qsizetype(entries.size());
  QHash<QByteArray, qsizetype> first;
  first.reserve(count);
  for (qsizetype i = count - 1; i >= 0; --i) first.insert(foldKey(key(entries[i])), i);
  names.clear();
  names.reserve(count);
  for (qsizetype i = 0; i < count; ++i) {
    const auto it = first.constFind(QByteArray::number(i));
    names << (it == first.cend() ? QString() : value(entries[*it]));
  }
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
  if (bytes) {
    if (std::optional<Plain> plain = readPlain(*bytes)) {
      names_ = std::move(plain->names);
      size_ = plain->size;
      plain_ = true;
    } else {
      names_ = read(*bytes);
    }
  }
}

bool LoadedIndex::contains(const QString &name) const {
  if (!counted_) {
    listed_.reserve(names_.size());
    for (const QString &n : names_) ++listed_[n];
    counted_ = true;
  }
  return listed_.contains(name);
}

void LoadedIndex::append(const QString &name) {
  names_ << name;
  try {
    // Count's new value must fit where the old one stands.
    const qsizetype last = names_.size() - 1;
    if (plain_ && QByteArray::number(last).size() == QByteArray::number(last - 1).size() &&
        !hasLineBreak(text::toBytes(name)) && !name.contains(QChar(u'\0')))
      appendInPlace(name);
    else
      save();
  } catch (...) {
    names_.removeLast();
    throw;
  }
  count(name, 1);
}

// A line beyond Count is cut off first, so what a kill at any point leaves
// after the counted lines is at most the start of one line.
void LoadedIndex::appendInPlace(const QString &name) {
  const qsizetype last = names_.size() - 1;
  const QByteArray added = line(last, name);
  const QByteArray countText = QByteArray::number(last);
  const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  const auto writeAt = [&](const QByteArray &bytes, qint64 offset) {
    for (qsizetype done = 0; error == 0 && done < bytes.size();) {
      const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
      if (n < 0 && errno != EINTR) error = errno;
      if (n > 0) done += n;
    }
  };
  struct stat st{};
  if (error == 0 && ::fstat(fd, &st) != 0) error = errno;
  if (error == 0 && !S_ISREG(st.st_mode)) error = EINVAL;
  if (error == 0 && st.st_size != size_ && ::ftruncate(fd, off_t(size_)) != 0) error = errno;
  writeAt(added, size_);
  writeAt(countText, kOpening.size());
  if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw AppError(QStringLiteral("Unable to write to %1: %2").arg(path_, systemErrorText(error)));
  size_ += added.size();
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
    const QByteArray bytes = head(names_.size()) + listLines(names_);
    writeFileAtomically(path_, bytes);
    size_ = bytes.size();
    return;
  }
  TIniFile file(path_);
  write(file, names_);
  const std::optional<QByteArray> bytes = readRegularFile(path_, MaxDatabaseFileBytes);
  plain_ = bytes && !names_.isEmpty() && *bytes == head(names_.size()) + listLines(names_);
  size_ = plain_ ? bytes->size() : 0;
}

void LoadedIndex::count(const QString &name, int change) {
  if (!counted_) return;
  int &n = listed_[name];
  n += change;
  if (n <= 0) listed_.remove(name);
}

}  // namespace sessionindex
