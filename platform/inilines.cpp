/*
 * Splits an INI file's bytes into typed line spans (header, entry, or a merged run of other lines)
 * with one pass to count and reserve and a second to build them, then indexes sections by name in
 * an open-addressing table. The key table is built only by the first findEntry and dropped
 * whenever erasing renumbers lines. Changes never edit bytes in place: new or rewritten lines are
 * appended to text_ and a span is pointed at them, so superseded bytes stay in text_. bytes()
 * joins the spans back into a file, ending every line, and every break inside a run, with CR LF.
 */
#include "platform/inilines.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Marks a free slot in either table; a slot otherwise holds a section or line number.
constexpr std::uint32_t Empty = 0xFFFFFFFF;

// ASCII letters only: 'q' (113) becomes 'Q' (81), while bytes outside 'a'..'z', those above 127
// included, stay as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Upper-casing never changes a byte count, so names of different sizes never match.
bool sameNoCase(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// FNV-1a over the upper-cased bytes, its bits then spread over the word so
// that neighbouring names do not fill neighbouring slots.
std::uint32_t hashNoCase(QByteArrayView bytes, std::uint32_t seed) {
  std::uint32_t h = 2166136261u ^ seed;
  for (const char c : bytes) {
    h ^= std::uint8_t(upper(c));
    h *= 16777619u;
  }
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

// The section number seeds the hash, so one key in two sections usually starts probing at
// different slots.
std::uint32_t keyHash(qsizetype section, QByteArrayView key) {
  return hashNoCase(key, std::uint32_t(section) * 0x9e3779b9u);
}

// A power of two that keeps the table at most three quarters full.
std::size_t tableSize(qsizetype entries) {
  // Six entries keep 8 slots (24 < 24 fails); seven need 16 (24 < 28).
  std::size_t size = 8;
  while (size * 3 < std::size_t(entries) * 4) size *= 2;
  return size;
}

// The slot a value goes into: the first empty one from the hash on.
std::size_t freeSlot(const std::vector<std::uint32_t> &table, std::uint32_t hash) {
  // The mask works because sizes are powers of two, and the loop ends because every table is kept
  // at most three quarters full.
  const std::size_t mask = table.size() - 1;
  std::size_t i = hash & mask;
  while (table[i] != Empty) i = (i + 1) & mask;
  return i;
}

// The span of a header's name: after the "[" that follows the blanks, up to
// the last "]".
QByteArrayView headerName(QByteArrayView line) {
  // The line must be a header, so the blanks end at "[" and a "]" follows. "  [Main] ;x" gives
  // open 2 and last "]" at 7, a slice of 4 bytes from 3: "Main".
  qsizetype open = 0;
  while (line[open] == ' ' || line[open] == '\t') ++open;
  return line.sliced(open + 1, line.lastIndexOf(']') - open - 1);
}

bool isHeader(const char *line, qsizetype size) {
  qsizetype i = 0;
  while (i < size && (line[i] == ' ' || line[i] == '\t')) ++i;
  // A "[" with no "]" after it makes no header, so the line reads as an entry or a kept line.
  return i < size && line[i] == '[' && std::memchr(line + i + 1, ']', size_t(size - i - 1)) != nullptr;
}

}  // namespace

IniLines::IniLines(QByteArray bytes) : text_(std::move(bytes)) {
  if (text_.size() > MaxBytes) throw std::length_error("INI file over its size limit");
  const char *p = text_.constData();
  const qsizetype n = text_.size();
  // Room for every line and every header first, so neither vector moves
  // while it fills and leaves its old copies behind in the heap; a run of
  // comments and blanks leaves its slots untouched.
  qsizetype lines = 0, headers = 0;
  bool opening = true;  // no more than blanks since the line began
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '\n' || c == '\r') {
      // A line is counted at its LF, or at a CR that no LF follows: "a\r\nb" counts one here and
      // one more below, two lines.
      if (c == '\n' || i + 1 == n || p[i + 1] != '\n') ++lines;
      opening = true;
    } else if (opening && c != ' ' && c != '\t') {
      headers += c == '[';
      opening = false;
    }
  }
  if (n > 0 && p[n - 1] != '\n' && p[n - 1] != '\r') ++lines;
  lines_.reserve(std::size_t(lines));
  // One more for the headerless section that lines before the first header form.
  sections_.reserve(std::size_t(headers) + 1);

  for (qsizetype at = 0; at < n;) {
    qsizetype end = at;
    while (end < n && p[end] != '\r' && p[end] != '\n') ++end;
    pushLine(at, end);
    // CR LF is skipped as one break, so only a second break yields a blank line: pushLine(at, at)
    // with size 0.
    at = end + (end + 1 < n && p[end] == '\r' && p[end + 1] == '\n' ? 2 : 1);
  }
  reindex();
}

void IniLines::pushLine(qsizetype at, qsizetype end) {
  const char *line = text_.constData() + at;
  const qsizetype size = end - at;
  if (isHeader(line, size)) {
    sections_.push_back(std::uint32_t(lines_.size()));
    lines_.push_back(makeLine(std::uint32_t(at), size, Header));
    return;
  }
  if (sections_.empty()) sections_.push_back(0);
  if (std::memchr(line, '=', size_t(size))) {
    lines_.push_back(makeLine(std::uint32_t(at), size, Entry));
  } else if (!lines_.empty() && kindOf(lines_.back()) == Verbatim) {
    Line &run = lines_.back();
    // The run now spans from its first line to this line's end, with the breaks between; bytes()
    // rewrites those breaks.
    run = makeLine(run.at, end - run.at, Verbatim);
  } else {
    lines_.push_back(makeLine(std::uint32_t(at), size, Verbatim));
  }
}

QByteArrayView IniLines::sectionName(qsizetype section) const { return headerName(span(lines_[sections_[section]])); }

qsizetype IniLines::findSection(QByteArrayView name) const {
  if (sectionSlots_.empty()) return None;
  const std::size_t mask = sectionSlots_.size() - 1;
  // Only the first section of each name is ever indexed, so a later duplicate header is never
  // returned.
  for (std::size_t i = hashNoCase(name, 0) & mask; sectionSlots_[i] != Empty; i = (i + 1) & mask)
    if (sameNoCase(sectionName(sectionSlots_[i]), name)) return sectionSlots_[i];
  return None;
}

qsizetype IniLines::findEntry(qsizetype section, QByteArrayView key) const {
  // Building calls findEntry again, but by then the table holds at least 8 slots.
  if (keySlots_.empty()) indexKeys(0);
  const qsizetype first = sections_[section], end = sectionEnd(section);
  const std::size_t mask = keySlots_.size() - 1;
  for (std::size_t i = keyHash(section, key) & mask; keySlots_[i] != Empty; i = (i + 1) & mask) {
    const qsizetype line = keySlots_[i];
    // The table holds lines of every section, so a hit counts only if it lies inside this one.
    if (line > first && line < end && sameNoCase(this->key(line), key)) return line;
  }
  return None;
}

QByteArrayView IniLines::key(qsizetype line) const {
  const QByteArrayView whole = span(lines_[line]);
  // The line must be an entry: "a=b=c" has key "a" and value "b=c".
  return whole.first(whole.indexOf('='));
}

QByteArrayView IniLines::value(qsizetype line) const {
  const QByteArrayView whole = span(lines_[line]);
  return whole.sliced(whole.indexOf('=') + 1);
}

std::uint32_t IniLines::append(QByteArrayView a, QByteArrayView b, QByteArrayView c) {
  const qsizetype at = text_.size();
  // Checked before appending, so a refusal leaves text_ as it was; the end must fit 32 bits and
  // the size the 30 bits of a line.
  if (at + a.size() + b.size() + c.size() > qsizetype(Empty) || a.size() + b.size() + c.size() > MaxBytes)
    throw std::length_error("INI file over its size limit");
  text_.append(a).append(b).append(c);
  return std::uint32_t(at);
}

qsizetype IniLines::addSection(QByteArrayView name) {
  const std::uint32_t at = append("[", name, "]");
  sections_.push_back(std::uint32_t(lines_.size()));
  lines_.push_back(makeLine(at, name.size() + 2, Header));
  const qsizetype section = sectionCount() - 1;
  // A second header of a name already present stays unindexed, so look-ups keep finding the first.
  if (findSection(name) == None) indexSection(section);
  return section;
}

void IniLines::addEntry(qsizetype section, QByteArrayView key, QByteArrayView value) {
  const std::uint32_t at = append(key, "=", value);
  qsizetype where = sectionEnd(section);
  while (where > qsizetype(sections_[section]) && kindOf(lines_[where - 1]) == Verbatim) --where;
  if (where == qsizetype(sections_[section]) && hasHeader(section)) ++where;
  lines_.insert(lines_.begin() + where, makeLine(at, key.size() + 1 + value.size(), Entry));
  // Lines of the sections below move down by one.
  if (section + 1 < sectionCount()) {
    for (std::size_t s = std::size_t(section) + 1; s < sections_.size(); ++s) ++sections_[s];
    for (std::uint32_t &slot : keySlots_)
      if (slot != Empty && slot >= std::uint32_t(where)) ++slot;
  }
  // Without a key table the next findEntry builds one that includes this line.
  if (hasHeader(section) && !keySlots_.empty()) indexKey(section, where);
}

void IniLines::setValue(qsizetype line, QByteArrayView value) {
  // Copied first: appending may move the bytes the key is a view of.
  const QByteArray keyBytes = key(line).toByteArray();
  const std::uint32_t at = append(keyBytes, "=", value);
  // The line number stays, so the key slot stays valid; the old bytes remain in text_.
  lines_[line] = makeLine(at, keyBytes.size() + 1 + value.size(), Entry);
}

bool IniLines::eraseSections(QByteArrayView name) {
  std::vector<Line> lines;
  std::vector<std::uint32_t> sections;
  bool erased = false;
  for (qsizetype s = 0; s < sectionCount(); ++s) {
    if (hasHeader(s) && sameNoCase(sectionName(s), name)) {
      erased = true;
      continue;
    }
    sections.push_back(std::uint32_t(lines.size()));
    // A headerless section never matches and is always kept.
    lines.insert(lines.end(), lines_.begin() + sections_[s], lines_.begin() + sectionEnd(s));
  }
  // Nothing is renumbered or reindexed when no section matched.
  if (!erased) return false;
  lines_ = std::move(lines);
  sections_ = std::move(sections);
  reindex();
  return true;
}

bool IniLines::eraseEntries(QByteArrayView section, QByteArrayView key) {
  std::vector<Line> lines;
  std::vector<std::uint32_t> sections;
  bool erased = false;
  for (qsizetype s = 0; s < sectionCount(); ++s) {
    const bool named = hasHeader(s) && sameNoCase(sectionName(s), section);
    sections.push_back(std::uint32_t(lines.size()));
    for (qsizetype l = sections_[s], end = sectionEnd(s); l < end; ++l) {
      // Every entry of the key goes, duplicates included, while the header and kept lines stay.
      if (named && kindOf(lines_[l]) == Entry && sameNoCase(this->key(l), key)) {
        erased = true;
        continue;
      }
      lines.push_back(lines_[l]);
    }
  }
  if (!erased) return false;
  lines_ = std::move(lines);
  sections_ = std::move(sections);
  reindex();
  return true;
}

QByteArray IniLines::bytes() const {
  qsizetype size = 0;
  // Two bytes per line for the CR LF appended after it.
  for (const Line &line : lines_) size += sizeOf(line) + 2;
  QByteArray out;
  out.reserve(size);
  for (const Line &line : lines_) {
    const QByteArrayView text = span(line);
    if (kindOf(line) != Verbatim) {
      out.append(text);
    } else {
      for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
          out.append("\r\n");
          // CR LF counts as one break, so "; a\n\n; b" becomes "; a\r\n\r\n; b" plus the line's
          // own CR LF.
          if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
          out.append(text[i]);
        }
      }
    }
    out.append("\r\n");
  }
  return out;
}

void IniLines::reindex() {
  qsizetype headers = 0;
  for (qsizetype s = 0; s < sectionCount(); ++s) headers += hasHeader(s);
  sectionSlots_.assign(tableSize(headers), Empty);
  sectionsIndexed_ = 0;
  for (qsizetype s = 0; s < sectionCount(); ++s)
    if (hasHeader(s) && findSection(sectionName(s)) == None) indexSection(s);
  // Line numbers have changed, so the key table is dropped and rebuilt at the next key look-up.
  keySlots_ = {};
  keysIndexed_ = 0;
}

void IniLines::indexKeys(qsizetype extraKeys) const {
  qsizetype entries = 0;
  for (qsizetype s = 0; s < sectionCount(); ++s)
    if (hasHeader(s)) forEachEntry(s, [&](qsizetype) { ++entries; });
  // extraKeys reserves room for a line being added, so indexKey's rebuild never fills the new
  // table.
  keySlots_.assign(tableSize(entries + extraKeys), Empty);
  keysIndexed_ = 0;
  for (qsizetype s = 0; s < sectionCount(); ++s) {
    if (!hasHeader(s)) continue;
    forEachEntry(s, [&](qsizetype line) {
      // Only a key's first entry in each section is indexed, matching findEntry's rule.
      if (findEntry(s, key(line)) == None) indexKey(s, line);
    });
  }
}

void IniLines::indexSection(qsizetype section) {
  if (std::size_t(sectionsIndexed_ + 1) * 4 > sectionSlots_.size() * 3) {
    // Section slots hash only the name, so each can be moved straight into the larger table.
    std::vector<std::uint32_t> grown(std::max<std::size_t>(8, sectionSlots_.size() * 2), Empty);
    for (const std::uint32_t s : sectionSlots_)
      if (s != Empty) grown[freeSlot(grown, hashNoCase(sectionName(s), 0))] = s;
    sectionSlots_ = std::move(grown);
  }
  sectionSlots_[freeSlot(sectionSlots_, hashNoCase(sectionName(section), 0))] = std::uint32_t(section);
  ++sectionsIndexed_;
}

// A full table is built anew twice as large: a slot does not tell which
// section its line is in, so the lines are indexed again section by section.
void IniLines::indexKey(qsizetype section, qsizetype line) const {
  if (std::size_t(keysIndexed_ + 1) * 4 > keySlots_.size() * 3) {
    // The line is already in lines_, so the rebuild indexes it too.
    indexKeys(keysIndexed_ + 1);
    return;
  }
  keySlots_[freeSlot(keySlots_, keyHash(section, key(line)))] = std::uint32_t(line);
  ++keysIndexed_;
}
