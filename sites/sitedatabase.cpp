#include "sites/sitedatabase.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "codepage/cp1252.h"
#include "platform/pagesahead.h"
#include "platform/text.h"

namespace {

// ASCII letters fold to upper case; every other character weighs as its byte
// in the file, so the order is that of the stored bytes.
int weight(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c <= 0xFF) return c;
  const int byte = cp1252::fromUnicode(c);
  return byte < 0 ? c : byte;
}

bool lessNoCase(const QString &a, const QString &b) { return SiteDatabase::compareNoCase(a, b) < 0; }

// A line of a file being loaded, with the first sixteen bytes of its sort
// key as two numbers, which decide most comparisons alone (site names often
// share their first eight). The key is the line's bytes with ASCII letters
// folded: each byte then weighs as compareNoCase weighs the character it
// decodes to.
struct Span {
  const uchar *bytes;
  quint32 size;   // a data file holds less than 4 GB
  quint32 order;  // among all the lines given: the first of equal lines is kept
  quint64 prefix[2];
};

constexpr qsizetype kPrefixBytes = 16;

uchar folded(uchar c) { return c >= 'a' && c <= 'z' ? uchar(c - 32) : c; }

// Bytes from `from` on as one number, the first the most significant; a line
// holds no zero byte, so a shorter line sorts first.
quint64 prefixOf(const uchar *bytes, qsizetype size, qsizetype from) {
  quint64 prefix = 0;
  for (qsizetype i = from; i < from + 8; ++i) prefix = prefix << 8 | (i < size ? folded(bytes[i]) : 0);
  return prefix;
}

int compareSpans(const Span &a, const Span &b) {
  for (int k = 0; k < 2; ++k)
    if (a.prefix[k] != b.prefix[k]) return a.prefix[k] < b.prefix[k] ? -1 : 1;
  const qsizetype n = std::min(a.size, b.size);
  for (qsizetype i = kPrefixBytes; i < n; ++i) {
    const uchar x = folded(a.bytes[i]), y = folded(b.bytes[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
}

// A file's text: up to its first NUL.
QByteArrayView textOf(const QByteArray &file) {
  const qsizetype nul = file.indexOf('\0');
  return nul < 0 ? QByteArrayView(file) : QByteArrayView(file).first(nul);
}

// How many lines appendSpans finds: every LF ends one, and so does a CR not
// followed by LF, and the text after the last end is one more.
qsizetype lineCount(QByteArrayView text) {
  if (text.isEmpty()) return 0;
  const char *const begin = text.data();
  const char *const end = begin + text.size();
  qsizetype count = 0;
  for (const char *at = begin; (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)))); ++at)
    ++count;
  for (const char *at = begin; (at = static_cast<const char *>(std::memchr(at, '\r', size_t(end - at)))); ++at)
    count += at + 1 == end || at[1] != '\n';
  return count + (!text.isEmpty() && text.back() != '\n' && text.back() != '\r');
}

// The lines of one file's text, split as text::splitLines splits.
void appendSpans(QByteArrayView text, std::vector<Span> &spans) {
  const qsizetype n = text.size();
  const auto *bytes = reinterpret_cast<const uchar *>(text.data());
  const auto add = [&](qsizetype at, qsizetype size) {
    spans.push_back(Span{bytes + at, quint32(size), quint32(spans.size()),
                         {prefixOf(bytes + at, size, 0), prefixOf(bytes + at, size, 8)}});
  };
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const uchar c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    add(start, i - start);
    if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) add(start, n - start);
}

}  // namespace

int SiteDatabase::compareNoCase(const QString &a, const QString &b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int ca = weight(a.at(i).unicode());
    const int cb = weight(b.at(i).unicode());
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QStringList SiteDatabase::lines() const {
  QStringList out;
  out.reserve(lines_.size());
  for (qsizetype i = 0; i < lines_.size(); ++i) out << at(i);
  return out;
}

QString SiteDatabase::at(qsizetype i) const {
  const Line &line = lines_.at(i);
  return line.bytes ? text::fromBytes(QByteArrayView(line.bytes, line.size)) : line.text;
}

QStringList SiteDatabase::names() const { return nameList().toStringList(); }

NameList SiteDatabase::nameList() const {
  NameList names = files_.isEmpty() ? NameList() : NameList::within(files_.first());
  names.reserve(lines_.size());
  const QByteArrayView first = files_.isEmpty() ? QByteArrayView() : QByteArrayView(files_.first());
  for (const Line &line : lines_) {
    if (!line.bytes) {
      names.append(SiteDefinition::nameOf(line.text));
      continue;
    }
    const QByteArrayView bytes(line.bytes, line.size);
    const QByteArrayView name = bytes.first(qMax(bytes.indexOf('='), qsizetype(0)));
    const std::less<const char *> before;
    if (!before(line.bytes, first.data()) && before(line.bytes, first.data() + first.size()))
      names.appendFound(name);
    else
      names.append(text::fromBytes(name));
  }
  return names;
}

void SiteDatabase::assign(const QStringList &lines) {
  QStringList sorted = lines;
  std::stable_sort(sorted.begin(), sorted.end(), lessNoCase);
  const auto same = [](const QString &a, const QString &b) { return compareNoCase(a, b) == 0; };
  sorted.erase(std::unique(sorted.begin(), sorted.end(), same), sorted.end());
  QList<Line> kept;
  kept.reserve(sorted.size());
  for (const QString &line : sorted) kept.append(Line{nullptr, 0, line});
  files_.clear();
  lines_ = std::move(kept);
}

// Memory is taken once for all the lines and mapped ahead (see
// pagesahead.h), and the sort needs none of its own: in a fresh process a
// page fault for each page the lines fill cost more than finding and
// sorting them.
void SiteDatabase::assignFiles(std::initializer_list<QByteArray> files) {
  qsizetype count = 0;
  for (const QByteArray &file : files) count += lineCount(textOf(file));
  std::vector<Span> spans;
  spans.reserve(size_t(count));
  mapPagesAhead(spans.data(), count * qsizetype(sizeof(Span)));
  for (const QByteArray &file : files) appendSpans(textOf(file), spans);
  std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
    const int c = compareSpans(a, b);
    return c < 0 || (c == 0 && a.order < b.order);
  });
  spans.erase(
      std::unique(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return compareSpans(a, b) == 0; }),
      spans.end());
  QList<Line> kept;
  kept.reserve(qsizetype(spans.size()));
  mapPagesAhead(kept.data(), kept.capacity() * qsizetype(sizeof(Line)));
  for (const Span &span : spans) kept.append(Line{reinterpret_cast<const char *>(span.bytes), span.size, {}});
  files_ = QList<QByteArray>(files);
  lines_ = std::move(kept);
}

qsizetype SiteDatabase::lowerBound(const QString &line) const {
  qsizetype low = 0, high = lines_.size();
  while (low < high) {
    const qsizetype mid = low + (high - low) / 2;
    if (compareNoCase(at(mid), line) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

std::optional<qsizetype> SiteDatabase::add(const QString &line) {
  const qsizetype at = lowerBound(line);
  if (at < lines_.size() && compareNoCase(this->at(at), line) == 0) return std::nullopt;
  lines_.insert(at, Line{nullptr, 0, line});
  return at;
}

qsizetype SiteDatabase::replace(qsizetype i, const QString &line) {
  lines_.removeAt(i);
  // A stable sort would leave the new line after the equal lines that stood
  // before position i and ahead of those after it.
  qsizetype at = lowerBound(line);
  while (at < i && at < lines_.size() && compareNoCase(this->at(at), line) == 0) ++at;
  lines_.insert(at, Line{nullptr, 0, line});
  return at;
}

// The lines, sorted when the database loads and kept sorted through every
// change, are the index: all lines of one name start with name + "=" and so
// lie together, the first of them in list order where name + "=" would go.
// A launch looks its site up by name; a scan from the top cost each launch
// more the further down the database it ran.
qsizetype SiteDatabase::indexOfName(const QString &name) const {
  const qsizetype at = lowerBound(name + u'=');
  if (at == lines_.size()) return -1;
  const QString line = this->at(at);
  const qsizetype eq = line.indexOf(u'=');
  return eq == name.size() && compareNoCase(line.left(eq), name) == 0 ? at : -1;
}

SiteDefinition SiteDatabase::lookup(const QString &name) const {
  const qsizetype i = indexOfName(name);
  return i < 0 ? SiteDefinition() : SiteDefinition::parse(at(i));
}
