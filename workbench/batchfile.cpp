/*
 * Reads batch submission settings from an INI-style file in the program's data folder, loads a
 * batch's page list, and builds the form body posted to one batch site. BatchFile reads the count,
 * the batchlist and batchsites sections, and one site's keys; batchBody pairs each variable name
 * the site stores with the session's value for that role.
 */
#include "batchfile.h"

#include "categorymap.h"
#include "errors.h"
#include "packedlist.h"
#include "requestbody.h"
#include "sessionname.h"
#include "sessionrecord.h"

namespace {

// Each pair starts with "&", so a non-empty body begins with one. A site with no name for a role
// sends nothing for it.
void addPair(QString &body, const QString &name, const QString &value) {
  if (name.isEmpty()) return;
  body += u'&' + name + u'=' + QString::fromLatin1(requestbody::formEncode(value));
}

bool isPlainFileName(const QString &name) {
  return !name.isEmpty() && !hasBadNameChar(name) && name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace

BatchFile::BatchFile(const QString &appPath) : file_(appPath + QStringLiteral("/data/batch.mvd")) {}

int BatchFile::count() const {
  return batchCountValue(file_.ReadString(QStringLiteral("count"), QStringLiteral("count"), QStringLiteral("0")));
}

QStringList BatchFile::batchList() const { return file_.ReadSection(QStringLiteral("batchlist")); }

QStringList BatchFile::batchSites() const { return file_.ReadSection(QStringLiteral("batchsites")); }

BatchSite BatchFile::site(const QString &name) const {
  auto key = [&](const char *k) { return file_.ReadString(name, QLatin1String(k), QString()); };
  BatchSite s;
  s.name = name;
  s.count = batchCountValue(file_.ReadString(name, QStringLiteral("count"), QStringLiteral("0")));
  s.site = key("site");
  s.parse = key("parse");
  s.title = key("title");
  s.url = key("url");
  s.email = key("email");
  s.catagory = key("catagory");
  s.cattype = key("cattype");
  s.description = key("description");
  s.pagename = key("pagename");
  s.cgiur = key("cgiur");
  return s;
}

// Text that is not a whole number after trimming, such as "" or "3a", counts as 0.
int batchCountValue(const QString &value) {
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  return ok ? n : 0;
}

QStringList loadBatchPages(const QString &appPath, const QString &name) {
  const QString path = appPath + QStringLiteral("/data/") + name + QStringLiteral(".mvc");
  // The path is built first only for the error text. A name that is empty, ".", ".." or has a bad
  // character is refused before any file is read.
  if (!isPlainFileName(name)) throw AppError(QStringLiteral("Not a batch page list: ") + path);
  QStringList pages;
  LoadPackedList(path, pages, packedlist::StartKey);
  return pages;
}

QString batchBody(const BatchSite &site, const SessionRecord &session, const TIniFile &categoryMap) {
  QString body;
  addPair(body, site.title, session[SessionKey::title]);
  addPair(body, site.url, session[SessionKey::url]);
  addPair(body, site.catagory, categorymap::siteCategory(categoryMap, site.cattype, session[SessionKey::catagory]));
  addPair(body, site.email, session[SessionKey::email]);
  addPair(body, site.description, session[SessionKey::description]);
  // Here the name is fixed and the site's own value is sent, so this check, not addPair's, is what
  // leaves the pair out.
  if (!site.pagename.isEmpty()) addPair(body, QStringLiteral("pagename"), site.pagename);
  return body;
}
