#pragma once
// The lines of an INI file held as spans of the file's own bytes, so that a
// large file costs little more memory than its size: eight bytes a line, and
// a few more for each section and key in the indexes that find the first
// section of a name and the first entry of a key in its section. The keys'
// index is made at the first look-up of a key: a file that is only listed,
// such as a long category list, never pays for it. (So, like the strings it
// holds, one object is used by one thread at a time.)
//
// A header is "[name]" after optional blanks, its name running to the last
// "]"; an entry is "key=value", its key running to the first "="; names
// match with ASCII case ignored. Other lines (comments, blank lines) are
// kept as they stand, a run of them as one line here. Lines end at CR LF,
// lone CR or lone LF; a final line break ends the last line.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

class IniLines {
 public:
  static constexpr qsizetype None = -1;
  // Positions and sizes are kept in 32 bits.
  static constexpr qsizetype MaxBytes = (qsizetype(1) << 30) - 1;

  IniLines() = default;
  // At most MaxBytes bytes.
  explicit IniLines(QByteArray bytes);

  qsizetype sectionCount() const { return qsizetype(sections_.size()); }
  // Lines before the first header form a section without one.
  bool hasHeader(qsizetype section) const { return kindOf(lines_[sections_[section]]) == Header; }
  QByteArrayView sectionName(qsizetype section) const;
  // The first section with a header of this name; None when none.
  qsizetype findSection(QByteArrayView name) const;

  // The entries of a section in file order, as line numbers.
  template <typename Visit>
  void forEachEntry(qsizetype section, Visit visit) const {
    for (qsizetype l = sections_[section], end = sectionEnd(section); l < end; ++l)
      if (kindOf(lines_[l]) == Entry) visit(l);
  }
  // The first entry of this key in a section with a header; None when none.
  qsizetype findEntry(qsizetype section, QByteArrayView key) const;
  QByteArrayView key(qsizetype line) const;
  QByteArrayView value(qsizetype line) const;

  // "[name]" as the file's last line; returns the new section. Each change
  // keeps the indexes up to date.
  qsizetype addSection(QByteArrayView name);
  // After the section's last entry, or its header when it has none, so the
  // blank lines that close a section stay last; the key must not be there.
  void addEntry(qsizetype section, QByteArrayView key, QByteArrayView value);
  // The key keeps its spelling.
  void setValue(qsizetype line, QByteArrayView value);
  // Every section of this name; false when there is none.
  bool eraseSections(QByteArrayView name);
  // Every entry of the key in every section of that name; false when none.
  bool eraseEntries(QByteArrayView section, QByteArrayView key);

  // The whole file, every line ended by CR LF.
  QByteArray bytes() const;
  // The bytes that every key and value above lies in.
  const QByteArray &text() const { return text_; }

 private:
  enum Kind : std::uint32_t { Entry = 0, Header = 1, Verbatim = 2 };
  struct Line {
    std::uint32_t at;
    std::uint32_t sizeAndKind;  // the size in the low 30 bits, the kind above
  };
  static Kind kindOf(const Line &line) { return Kind(line.sizeAndKind >> 30); }
  static std::uint32_t sizeOf(const Line &line) { return line.sizeAndKind & MaxBytes; }
  static Line makeLine(std::uint32_t at, qsizetype size, Kind kind) {
    return {at, std::uint32_t(size) | (std::uint32_t(kind) << 30)};
  }

  QByteArrayView span(const Line &line) const { return {text_.constData() + line.at, sizeOf(line)}; }
  qsizetype sectionEnd(qsizetype section) const {
    return section + 1 < sectionCount() ? qsizetype(sections_[section + 1]) : qsizetype(lines_.size());
  }
  void pushLine(qsizetype at, qsizetype end);
  std::uint32_t append(QByteArrayView a, QByteArrayView b, QByteArrayView c);

  // Open addressing with linear probing over section or line numbers. The
  // sections are indexed at once, the keys when first looked up.
  void reindex();
  void indexKeys(qsizetype extraKeys) const;
  void indexSection(qsizetype section);
  void indexKey(qsizetype section, qsizetype line) const;

  QByteArray text_;  // the bytes the lines were read from, then those of lines made since
  std::vector<Line> lines_;
  std::vector<std::uint32_t> sections_;  // the first line of each section
  std::vector<std::uint32_t> sectionSlots_;
  mutable std::vector<std::uint32_t> keySlots_;  // empty until the first look-up of a key
  qsizetype sectionsIndexed_ = 0;
  mutable qsizetype keysIndexed_ = 0;
};
