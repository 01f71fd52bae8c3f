#pragma once
// The batch file: an INI file the program only reads. Section "count" holds
// the number of pages of all batches, "batchlist" the patterns of pages a
// batch already covers, "batchsites" the batch sites in processing order,
// and each batch site has a section of its own. A batch site's pages are a
// packed line list in the data folder named after the site's section.

#include <QString>
#include <QStringList>

#include <optional>

#include "platform/inifile.h"

struct SessionRecord;

struct BatchSite {
  QString name;  // its section, and the name of its page list
  int count = 0;
  QString site;  // the batch's address; its host names the batch
  QString parse;
  QString title;  // names of the batch form's variables
  QString url;
  QString email;
  QString catagory;
  QString cattype;  // looked up in the category map as "Sub" + cattype
  QString description;
  QString pagename;  // sent as "pagename" when not empty
  QString cgiur;     // action URL of the POST
};

// The most pages a count may give, one batch's or all batches' together; so
// counts added to the database's sites cannot overflow.
constexpr int MaxBatchPages = 1000000;

class BatchFile {
 public:
  // appPath + "/data/batch.mvd"; a missing file reads as empty, one that
  // cannot be read raises AppError.
  explicit BatchFile(const QString &appPath);

  // Section "count", key count. AppError naming the file when it is out of
  // range (batchCountValue).
  int count() const;
  QStringList batchList() const;
  QStringList batchSites() const;
  // AppError naming the batch site when its count is out of range.
  BatchSite site(const QString &name) const;

 private:
  TIniFile file_;
};

// A count key as a number: a missing key or one that is not a whole number
// counts 0, so a damaged file cannot strand a run half-way. Nothing for a
// whole number outside 0 to MaxBatchPages.
std::optional<int> batchCountValue(const QString &value);

// The pages of one batch site, read from appPath + "/data/" + name + ".mvc".
// AppError when the name is not a plain file name or the list cannot be read.
QStringList loadBatchPages(const QString &appPath, const QString &name);

// The POST body for one batch site: "&name=value" for each variable the site
// names, in the order title, url, category, email, description, then
// "&pagename=" with the site's page name when it has one. Values are
// form-encoded.
QString batchBody(const BatchSite &site, const SessionRecord &session, const TIniFile &categoryMap);
