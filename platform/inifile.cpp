#include "platform/inifile.h"

#include <algorithm>
#include <optional>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/text.h"

namespace {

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
  std::optional<QByteArray> bytes = readRegularFile(fileName, std::min<qint64>(maxBytes, IniLines::MaxBytes));
  if (bytes) content_ = IniLines(*std::move(bytes));
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const {
  const qsizetype s = content_.findSection(text::toBytes(section));
  const qsizetype line = s == IniLines::None ? IniLines::None : content_.findEntry(s, text::toBytes(key));
  return line == IniLines::None ? defaultValue : text::fromBytes(content_.value(line));
}

QStringList TIniFile::ReadSection(const QString &section) const { return sectionKeys(section).toStringList(); }

NameList TIniFile::sectionKeys(const QString &section) const {
  NameList keys = NameList::within(content_.text());
  const qsizetype s = content_.findSection(text::toBytes(section));
  if (s == IniLines::None) return keys;
  qsizetype count = 0;
  content_.forEachEntry(s, [&](qsizetype) { ++count; });
  keys.reserve(count);
  content_.forEachEntry(s, [&](qsizetype line) { keys.appendFound(content_.key(line)); });
  return keys;
}

QStringList TIniFile::ReadSections() const {
  QStringList names;
  for (qsizetype s = 0; s < content_.sectionCount(); ++s)
    if (content_.hasHeader(s)) names << text::fromBytes(content_.sectionName(s));
  return names;
}

bool TIniFile::SectionExists(const QString &section) const {
  return content_.findSection(text::toBytes(section)) != IniLines::None;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
  const qsizetype s = content_.findSection(text::toBytes(section));
  return s != IniLines::None && content_.findEntry(s, text::toBytes(key)) != IniLines::None;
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
  const QByteArray sectionName = text::toBytes(section);
  qsizetype s = content_.findSection(sectionName);
  if (s == IniLines::None) s = content_.addSection(sectionName);
  const QByteArray keyName = text::toBytes(key);
  const qsizetype line = content_.findEntry(s, keyName);
  if (line != IniLines::None)
    content_.setValue(line, text::toBytes(value));
  else
    content_.addEntry(s, keyName, text::toBytes(value));
  batchChanged_ = true;
  if (own) own->Commit();
}

void TIniFile::EraseSection(const QString &section) {
  const QByteArray name = text::toBytes(section);
  if (content_.findSection(name) == IniLines::None) return;
  std::optional<Batch> own;
  if (!inBatch_) own.emplace(*this);
  batchChanged_ = content_.eraseSections(name) || batchChanged_;
  if (own) own->Commit();
}

void TIniFile::DeleteKey(const QString &section, const QString &key) {
  std::optional<Batch> own;
  if (!inBatch_) own.emplace(*this);
  batchChanged_ = content_.eraseEntries(text::toBytes(section), text::toBytes(key)) || batchChanged_;
  if (own) own->Commit();
}

// What was written is read back as the object's content, so the bytes of
// lines changed since the file was read do not pile up.
void TIniFile::writeFile() {
  QByteArray bytes = content_.bytes();
  writeFileAtomically(fileName_, bytes);
  content_ = IniLines(std::move(bytes));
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
