#include "inifile.h"

#include <QFile>

#include <algorithm>

#include "atomicfile.h"
#include "errors.h"
#include "text.h"

namespace {

bool sameName(const QString &a, const QString &b) {
  return a.size() == b.size() && text::asciiUpper(a) == text::asciiUpper(b);
}

// "[name]" with optional blanks before it; the name runs to the last "]", so
// a name holding "]" still reads back whole.
bool parseHeader(const QString &line, QString *name) {
  qsizetype start = 0;
  while (start < line.size() && (line.at(start) == u' ' || line.at(start) == u'\t')) ++start;
  if (start >= line.size() || line.at(start) != u'[') return false;
  const qsizetype close = line.lastIndexOf(u']');
  if (close < start) return false;
  *name = line.mid(start + 1, close - start - 1);
  return true;
}

bool hasLineBreakOrNul(const QString &text) {
  return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

// Whether a line "key=..." would read back as this key: a line break or NUL
// would split the line, an "=" would end the key early, and a key opening
// with "[" (blanks before it included) or ";" would read as a header or a
// comment.
bool keyReadsBack(const QString &key) {
  if (hasLineBreakOrNul(key) || key.contains(u'=')) return false;
  const QString opening = key.trimmed();
  return !opening.startsWith(u'[') && !opening.startsWith(u';');
}

}  // namespace

TIniFile::TIniFile(const QString &fileName) : fileName_(fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QStringList lines = text::splitLines(text::fromBytes(file.readAll()));
  for (const QString &raw : lines) {
    QString name;
    if (parseHeader(raw, &name)) {
      sections_.push_back(Section{true, name, raw, {}});
      continue;
    }
    if (sections_.empty()) sections_.push_back(Section{false, {}, {}, {}});
    Line line;
    const qsizetype eq = raw.indexOf(u'=');
    if (eq >= 0) {
      line.isEntry = true;
      line.key = raw.left(eq);
      line.value = raw.mid(eq + 1);
    } else {
      line.raw = raw;
    }
    sections_.back().lines.push_back(line);
  }
}

const TIniFile::Section *TIniFile::findSection(const QString &name) const {
  for (const Section &s : sections_)
    if (s.hasHeader && sameName(s.name, name)) return &s;
  return nullptr;
}

const TIniFile::Line *TIniFile::findEntry(const QString &section, const QString &key) const {
  const Section *s = findSection(section);
  if (!s) return nullptr;
  for (const Line &l : s->lines)
    if (l.isEntry && sameName(l.key, key)) return &l;
  return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const {
  const Line *l = findEntry(section, key);
  return l ? l->value : defaultValue;
}

QStringList TIniFile::ReadSection(const QString &section) const {
  QStringList keys;
  if (const Section *s = findSection(section))
    for (const Line &l : s->lines)
      if (l.isEntry) keys << l.key;
  return keys;
}

QStringList TIniFile::ReadSections() const {
  QStringList names;
  for (const Section &s : sections_)
    if (s.hasHeader) names << s.name;
  return names;
}

bool TIniFile::SectionExists(const QString &section) const { return findSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
  return findEntry(section, key) != nullptr;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
  // Refused rather than written, so the file never holds what reads back
  // differently (a cut value, a stray key, a lost section).
  QString refusal;
  if (hasLineBreakOrNul(section))
    refusal = QStringLiteral("a section name holds a line break or NUL");
  else if (!keyReadsBack(key))
    refusal = QStringLiteral("the key \"%1\" cannot be stored").arg(key.simplified());
  else if (hasLineBreakOrNul(value))
    refusal = QStringLiteral("the value of \"%1\" holds a line break or NUL").arg(key);
  if (!refusal.isEmpty()) throw AppError(QStringLiteral("Unable to write to %1: %2").arg(fileName_, refusal));
  std::vector<Section> changed = sections_;
  auto s = std::find_if(changed.begin(), changed.end(),
                        [&](const Section &x) { return x.hasHeader && sameName(x.name, section); });
  if (s == changed.end()) {
    changed.push_back(Section{true, section, QLatin1Char('[') + section + QLatin1Char(']'), {}});
    s = changed.end() - 1;
  }
  auto &lines = s->lines;
  auto hit = std::find_if(lines.begin(), lines.end(),
                          [&](const Line &l) { return l.isEntry && sameName(l.key, key); });
  if (hit != lines.end()) {
    hit->value = value;
  } else {
    // After the section's last entry, so blank lines that close it stay last.
    auto after = lines.begin();
    for (auto it = lines.begin(); it != lines.end(); ++it)
      if (it->isEntry) after = it + 1;
    lines.insert(after, Line{true, key, value, {}});
  }
  commit(std::move(changed));
}

void TIniFile::EraseSection(const QString &section) {
  std::vector<Section> changed = sections_;
  const auto removed = std::erase_if(
      changed, [&](const Section &s) { return s.hasHeader && sameName(s.name, section); });
  if (removed) commit(std::move(changed));
}

void TIniFile::DeleteKey(const QString &section, const QString &key) {
  std::vector<Section> changed = sections_;
  std::size_t removed = 0;
  for (Section &s : changed)
    if (s.hasHeader && sameName(s.name, section))
      removed += std::erase_if(s.lines, [&](const Line &l) { return l.isEntry && sameName(l.key, key); });
  if (removed) commit(std::move(changed));
}

void TIniFile::commit(std::vector<Section> changed) {
  if (inBatch_) {
    sections_ = std::move(changed);
    batchChanged_ = true;
    return;
  }
  QStringList lines;
  for (const Section &s : changed) {
    if (s.hasHeader) lines << s.headerLine;
    for (const Line &l : s.lines) lines << (l.isEntry ? l.key + QLatin1Char('=') + l.value : l.raw);
  }
  writeFileAtomically(fileName_, text::toBytes(text::joinCrLf(lines)));
  sections_ = std::move(changed);
}

TIniFile::Batch::Batch(TIniFile &file) : file_(file), before_(file.sections_) {
  if (file_.inBatch_) throw AppError(QStringLiteral("Batches of one INI file do not nest"));
  file_.inBatch_ = true;
  file_.batchChanged_ = false;
}

TIniFile::Batch::~Batch() {
  if (done_) return;
  file_.inBatch_ = false;
  file_.sections_ = std::move(before_);
}

void TIniFile::Batch::Commit() {
  file_.inBatch_ = false;
  done_ = true;
  if (!file_.batchChanged_) return;
  std::vector<Section> changed = std::move(file_.sections_);
  file_.sections_ = std::move(before_);
  file_.commit(std::move(changed));
}
