#include "platform/inifile.h"

#include <algorithm>
#include <optional>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/text.h"

namespace {

// Section and key names match with ASCII case ignored; this is the form
// the indexes keep them in.
QString fold(const QString &name) { return text::asciiUpper(name); }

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

TIniFile::TIniFile(const QString &fileName, qint64 maxBytes) : fileName_(fileName) {
  const std::optional<QByteArray> bytes = readRegularFile(fileName, maxBytes);
  if (!bytes) return;
  const QStringList lines = text::splitLines(text::fromBytes(*bytes));
  std::vector<Section> &sections = content_.sections;
  for (const QString &raw : lines) {
    QString name;
    if (parseHeader(raw, &name)) {
      sections.push_back(Section{true, name, raw, {}, {}, 0});
      continue;
    }
    if (sections.empty()) sections.push_back(Section{false, {}, {}, {}, {}, 0});
    Line line;
    const qsizetype eq = raw.indexOf(u'=');
    if (eq >= 0) {
      line.isEntry = true;
      line.key = raw.left(eq);
      line.value = raw.mid(eq + 1);
    } else {
      line.raw = raw;
    }
    sections.back().lines.push_back(line);
  }
  for (Section &s : sections) indexKeys(s);
  indexSections();
}

void TIniFile::indexKeys(Section &section) {
  section.keys.clear();
  section.entriesEnd = 0;
  for (std::size_t i = 0; i < section.lines.size(); ++i) {
    const Line &l = section.lines[i];
    if (!l.isEntry) continue;
    const QString key = fold(l.key);
    if (!section.keys.contains(key)) section.keys.insert(key, i);
    section.entriesEnd = i + 1;
  }
}

void TIniFile::indexSections() {
  content_.index.clear();
  for (std::size_t i = 0; i < content_.sections.size(); ++i) {
    if (!content_.sections[i].hasHeader) continue;
    const QString name = fold(content_.sections[i].name);
    if (!content_.index.contains(name)) content_.index.insert(name, i);
  }
}

const TIniFile::Section *TIniFile::findSection(const QString &name) const {
  const auto it = content_.index.constFind(fold(name));
  return it == content_.index.cend() ? nullptr : &content_.sections[*it];
}

const TIniFile::Line *TIniFile::findEntry(const QString &section, const QString &key) const {
  const Section *s = findSection(section);
  if (!s) return nullptr;
  const auto it = s->keys.constFind(fold(key));
  return it == s->keys.cend() ? nullptr : &s->lines[*it];
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const {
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
  for (const Section &s : content_.sections)
    if (s.hasHeader) names << s.name;
  return names;
}

bool TIniFile::SectionExists(const QString &section) const { return findSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
  return findEntry(section, key) != nullptr;
}

// Every change runs inside a batch, the change's own when none is open, so
// a failed write always returns the object to what the file still holds.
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

  std::optional<Batch> own;
  if (!inBatch_) own.emplace(*this);
  std::vector<Section> &sections = content_.sections;
  const QString sectionName = fold(section);
  auto found = content_.index.constFind(sectionName);
  if (found == content_.index.cend()) {
    sections.push_back(Section{true, section, QLatin1Char('[') + section + QLatin1Char(']'), {}, {}, 0});
    found = content_.index.insert(sectionName, sections.size() - 1);
  }
  Section &s = sections[*found];
  const QString keyName = fold(key);
  const auto hit = s.keys.constFind(keyName);
  if (hit != s.keys.cend()) {
    s.lines[*hit].value = value;
  } else {
    // After the section's last entry, so blank lines that close it stay last.
    s.lines.insert(s.lines.begin() + qsizetype(s.entriesEnd), Line{true, key, value, {}});
    s.keys.insert(keyName, s.entriesEnd++);
  }
  batchChanged_ = true;
  if (own) own->Commit();
}

void TIniFile::EraseSection(const QString &section) {
  const QString name = fold(section);
  if (!content_.index.contains(name)) return;
  std::optional<Batch> own;
  if (!inBatch_) own.emplace(*this);
  std::erase_if(content_.sections, [&](const Section &s) { return s.hasHeader && fold(s.name) == name; });
  indexSections();
  batchChanged_ = true;
  if (own) own->Commit();
}

void TIniFile::DeleteKey(const QString &section, const QString &key) {
  const QString sectionName = fold(section);
  const QString keyName = fold(key);
  std::optional<Batch> own;
  if (!inBatch_) own.emplace(*this);
  for (Section &s : content_.sections) {
    if (!s.hasHeader || !s.keys.contains(keyName) || fold(s.name) != sectionName) continue;
    std::erase_if(s.lines, [&](const Line &l) { return l.isEntry && fold(l.key) == keyName; });
    indexKeys(s);
    batchChanged_ = true;
  }
  if (own) own->Commit();
}

void TIniFile::writeFile() const {
  QString out;
  const auto line = [&out](const QString &l) {
    out += l;
    out += QLatin1String("\r\n");
  };
  for (const Section &s : content_.sections) {
    if (s.hasHeader) line(s.headerLine);
    for (const Line &l : s.lines) {
      if (l.isEntry) {
        out += l.key;
        out += u'=';
        line(l.value);
      } else {
        line(l.raw);
      }
    }
  }
  writeFileAtomically(fileName_, text::toBytes(out));
}

TIniFile::Batch::Batch(TIniFile &file) : file_(file), before_(file.content_) {
  if (file_.inBatch_) throw AppError(QStringLiteral("Batches of one INI file do not nest"));
  file_.inBatch_ = true;
  file_.batchChanged_ = false;
}

TIniFile::Batch::~Batch() {
  if (done_) return;
  file_.inBatch_ = false;
  file_.content_ = std::move(before_);
}

void TIniFile::Batch::Commit() {
  file_.inBatch_ = false;
  if (file_.batchChanged_) file_.writeFile();  // on failure the destructor restores
  done_ = true;
}
