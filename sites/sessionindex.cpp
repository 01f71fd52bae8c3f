#include "sites/sessionindex.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstring>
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

// What write() makes of a list of `count` names begins with this head, then
// one line per name.
QByteArray countText(qsizetype count) { return QByteArray::number(count - 1); }
QByteArray head(qsizetype count) { return kOpening + countText(count) + kListHead; }

// Appends "i=name" and a line break.
void appendLine(QByteArray &out, qsizetype i, QByteArrayView name) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, i).ptr - digits);
  out.append('=').append(name).append("\r\n");
}

QByteArray line(qsizetype i, QByteArrayView name) {
  QByteArray out;
  appendLine(out, i, name);
  return out;
}

// What write() makes of the names, in one buffer: a list of a hundred
// thousand names is made in a few milliseconds.
QByteArray plainFile(const NameList &names) {
  QByteArray out = head(names.size());
  qsizetype size = out.size();
  for (qsizetype i = 0; i < names.size(); ++i) size += names.bytesAt(i).size() + 24;
  out.reserve(size);
  for (qsizetype i = 0; i < names.size(); ++i) appendLine(out, i, names.bytesAt(i));
  return out;
}

bool hasLineBreak(QByteArrayView text) { return text.contains('\r') || text.contains('\n'); }

// The length of "key=" when the text starts with it, else 0.
qsizetype keyPrefix(QByteArrayView text, qsizetype key) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, key).ptr;
  const qsizetype n = end - digits;
  return text.size() > n && text[n] == '=' && std::memcmp(text.data(), digits, size_t(n)) == 0 ? n + 1 : 0;
}

// What a save cut short leaves after the last line break: the start of the
// line for key `key`, at most with the CR of its line break.
bool isCutLine(QByteArrayView tail, qsizetype key) {
  const QByteArray start = QByteArray::number(key) + '=';
  if (!start.startsWith(tail.first(qMin(tail.size(), start.size())))) return false;
  QByteArrayView rest = tail;
  if (rest.endsWith('\r')) rest.chop(1);
  return !hasLineBreak(rest);
}

struct Plain {
  NameList names;
  qint64 size = 0;  // of the file up to the end of the last whole line
  qsizetype countSize = 0;
};

// The names of a file that is what write() makes of them, but for the value
// of Count and an unended last line that a cut-short append left; nothing
// for any other file, which is then read as an INI file. write() makes no
// such file of no names, so no append is made to one.
std::optional<Plain> readPlain(const QByteArray &bytes) {
  if (!bytes.startsWith(kOpening)) return std::nullopt;
  const qsizetype countEnd = bytes.indexOf("\r\n", kOpening.size());
  if (countEnd < 0 || bytes.mid(countEnd, kListHead.size()) != kListHead) return std::nullopt;
  bool ok = false;
  const QByteArray count = bytes.mid(kOpening.size(), countEnd - kOpening.size());
  const qsizetype last = count.toLongLong(&ok);
  if (!ok || last < 0 || count != QByteArray::number(last)) return std::nullopt;
  Plain plain{NameList::within(bytes), 0, count.size()};
  plain.names.reserve(bytes.count('\n'));
  qsizetype at = countEnd + kListHead.size();
  for (qsizetype end; (end = bytes.indexOf("\r\n", at)) >= 0; at = end + 2) {
    const QByteArrayView text(bytes.constData() + at, end - at);
    const qsizetype key = keyPrefix(text, plain.names.size());
    if (key == 0 || hasLineBreak(text)) return std::nullopt;
    plain.names.appendFound(text.sliced(key));
  }
  if (plain.names.isEmpty()) return std::nullopt;
  if (at < bytes.size() && !isCutLine(QByteArrayView(bytes).sliced(at), plain.names.size())) return std::nullopt;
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
NameList read(QByteArray bytes) {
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
  const auto value = [&](const Entry &e) { return QByteArrayView(data + e.value, e.valueSize); };

  // Key i on line i, as the program writes it: no key is listed twice, each
  // line is its own name.
  NameList names = NameList::within(bytes);
  names.reserve(bytes.count('\n') + bytes.count('\r'));
  bool inOrder = true;
  scan([&](const Entry &e) {
    inOrder = keyPrefix(QByteArrayView(data + e.key, e.keySize + 1), names.size()) == e.keySize + 1;
    if (inOrder) names.appendFound(value(e));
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
  names = NameList::within(bytes);
  names.reserve(count);
  for (qsizetype i = 0; i < count; ++i) {
    const auto it = first.constFind(QByteArray::number(i));
    names.appendFound(it == first.cend() ? QByteArrayView() : value(entries[*it]));
  }
  return names;
}

NameList readFile(const QString &path) {
  std::optional<QByteArray> bytes = readRegularFile(path, MaxDatabaseFileBytes);
  return bytes ? read(*std::move(bytes)) : NameList();
}

void write(TIniFile &file, const NameList &names) {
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
  std::optional<QByteArray> bytes = readRegularFile(path, MaxDatabaseFileBytes);
  if (!bytes) return;
  if (std::optional<Plain> plain = readPlain(*bytes)) {
    names_ = std::move(plain->names);
    size_ = plain->size;
    countSize_ = plain->countSize;
    plain_ = true;
  } else {
    names_ = read(*std::move(bytes));
  }
}

void LoadedIndex::append(const QString &name) {
  names_.append(name);
  try {
    // Count's new value must fit where the old one stands.
    if (plain_ && countText(names_.size()).size() == countSize_ && !hasLineBreak(text::toBytes(name)) &&
        !name.contains(QChar(u'\0')))
      appendInPlace();
    else
      save();
  } catch (...) {
    names_.removeAt(names_.size() - 1);
    throw;
  }
}

// A line after the last line break is cut off first, so what a kill at any
// point leaves after the whole lines is at most the start of one line.
void LoadedIndex::appendInPlace() {
  const QByteArray added = line(names_.size() - 1, names_.bytesAt(names_.size() - 1));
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
  if (error != 0) {
    if (fd >= 0) ::close(fd);
    throw AppError(QStringLiteral("Unable to write to %1: %2").arg(path_, systemErrorText(error)));
  }
  // The whole line names the session now, whatever becomes of Count; a
  // Count not set has the file written whole at the next change.
  size_ += added.size();
  writeAt(countText(names_.size()), kOpening.size());
  if (::close(fd) != 0 || error != 0) plain_ = false;
}

void LoadedIndex::removeAt(qsizetype row) {
  NameList before = names_;
  names_.removeAt(row);
  try {
    save();
  } catch (...) {
    names_ = std::move(before);
    throw;
  }
}

void LoadedIndex::save() {
  const QByteArray plainBytes = names_.isEmpty() ? QByteArray() : plainFile(names_);
  if (plain_ && !names_.isEmpty()) {
    writeFileAtomically(path_, plainBytes);
  } else {
    TIniFile file(path_);
    write(file, names_);
    const std::optional<QByteArray> bytes = readRegularFile(path_, MaxDatabaseFileBytes);
    plain_ = bytes && !names_.isEmpty() && *bytes == plainBytes;
  }
  size_ = plain_ ? plainBytes.size() : 0;
  countSize_ = plain_ ? countText(names_.size()).size() : 0;
}

}  // namespace sessionindex
