/*
 * Keeps the crawler's open site list and the form table shown for it, and mirrors every change to
 * the window through signals. Open and Create replace the file, the lines and the names, then
 * reset the selection. Selecting a name shows that record's rows, and StoreFormRecord turns the
 * rows back into a line, which addName then names.
 */
#include "crawler/core/crawlersitelist.h"

#include <QDir>
#include <QFileInfo>

#include "crawler/core/formrecord.h"
#include "sites/formvariabletable.h"
#include "sites/sitedatabase.h"

const QString CrawlerSiteList::InUseText = QStringLiteral("The database you have selected is in use by the oakhorn.");
const QString CrawlerSiteList::InUseCaption = QStringLiteral("Database in use");

namespace {

QString canonicalPath(const QString &path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  // A file that does not exist yet has no canonical path, so its cleaned absolute path is
  // compared.
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Two spellings of one file (a relative path, "..", a link) are the same file.
bool sameFile(const QString &a, const QString &b) {
  // Empty paths never match, so an empty workbenchFile never blocks a file.
  return !a.isEmpty() && !b.isEmpty() && canonicalPath(a) == canonicalPath(b);
}

}  // namespace

CrawlerSiteList::CrawlerSiteList(QObject *parent) : QObject(parent), rows_(formrecord::emptyRows()) {}

CrawlerSiteList::Result CrawlerSiteList::Open(const QString &fileName, const QString &workbenchFile) {
  if (sameFile(fileName, workbenchFile)) return Result::InUse;
  // The file is loaded into a local list first, so a load that raises leaves the open list, its
  // name and its selection as they were.
  SavedFfaList read;
  read.load(fileName);
  SavedFfaList_ = read;
  unsaved_ = false;
  Loaded_ = fileName;
  KeyList_ = SavedFfaList_.names();
  selected_ = -1;
  emit loadedChanged(Loaded_);
  emit keyListReset();
  emit selectionChanged(selected_);
  // The table is cleared before the first site is shown, so a list with no sites keeps only the
  // method row.
  ClearFormVars();
  if (!KeyList_.isEmpty()) {
    select(0);
    ShowSelectedRecord();
  }
  return Result::Done;
}

QString CrawlerSiteList::newListName(const QString &chosen) {
  return chosen.contains(QLatin1String(".mvd")) ? chosen : chosen + QStringLiteral(".mvd");
}

CrawlerSiteList::Result CrawlerSiteList::Create(const QString &chosen, const QString &workbenchFile,
                                                const AskReplace &askReplace) {
  const QString fileName = newListName(chosen);
  if (sameFile(fileName, workbenchFile)) return Result::InUse;
  // An empty askReplace counts as a refusal.
  if (QFileInfo::exists(fileName) && !(askReplace && askReplace(fileName))) return Result::NotReplaced;
  // The new file is written before the open list is dropped, so a failure
  // leaves the list open and saved to its own file.
  SavedFfaList().save(fileName);
  SavedFfaList_.clear();
  unsaved_ = false;
  Loaded_ = fileName;
  KeyList_ = NameList();
  selected_ = -1;
  emit loadedChanged(Loaded_);
  emit keyListReset();
  emit selectionChanged(selected_);
  ShowSelectedRecord();
  return Result::Done;
}

bool CrawlerSiteList::Save() {
  if (!isOpen()) return false;
  SavedFfaList_.save(Loaded_);
  unsaved_ = false;
  return true;
}

void CrawlerSiteList::select(qsizetype index) {
  // Any index outside KeyList becomes -1, so ShowSelectedRecord never reads past the list.
  selected_ = index >= 0 && index < KeyList_.size() ? index : -1;
  emit selectionChanged(selected_);
}

void CrawlerSiteList::KeyListClick(qsizetype index) {
  select(index);
  ShowSelectedRecord();
}

qsizetype CrawlerSiteList::selectName(const QString &name) {
  qsizetype found = -1;
  for (qsizetype i = 0; i < KeyList_.size() && found < 0; ++i)
    if (SiteDatabase::compareNoCase(KeyList_.at(i), name) == 0) found = i;
  select(found);
  return found;
}

void CrawlerSiteList::ShowSelectedRecord() {
  if (selected_ >= 0) ShowFormRecord(KeyList_.at(selected_));
}

void CrawlerSiteList::ShowFormRecord(const QString &name) {
  setRows(formrecord::recordRows(name, SavedFfaList_.record(name)));
}

void CrawlerSiteList::ClearFormVars() {
  QStringList rows = formrecord::emptyRows();
  // The method row survives the clearing; value() gives an empty string if rows_ is shorter.
  rows[formvariables::MethodRow] = rows_.value(formvariables::MethodRow);
  setRows(rows);
}

void CrawlerSiteList::setRows(const QStringList &rows) {
  rows_ = rows;
  // Padding with empty strings, or dropping extras, keeps exactly RowCount rows for the fixed row
  // indexes.
  rows_.resize(formvariables::RowCount);
  emit rowsChanged(rows_);
}

bool CrawlerSiteList::StoreFormRecord() {
  if (!formrecord::isStorable(rows_) || !SavedFfaList_.add(formrecord::recordLine(rows_))) return false;
  unsaved_ = true;
  return true;
}

void CrawlerSiteList::addName(const QString &name) {
  KeyList_.append(name);
  emit keyNameAdded(name);
  select(KeyList_.size() - 1);
}
