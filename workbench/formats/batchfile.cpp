/*
 * Reads the batch INI file and turns its batch sites into page lists and POST bodies. BatchFile
 * wraps one TIniFile at data/batch.mvd. count() and site() pass each count key through
 * batchCountValue and checkedCount, so a bad number becomes an AppError that names the file or the
 * site. loadBatchPages reads a site's packed page list under the site's own name. batchBody pairs
 * the site's variable names with a session's values and skips every variable the site leaves
 * unnamed.
 */
#include "workbench/formats/batchfile.h"

#include <QRegularExpression>

#include "platform/errors.h"
#include "sites/categorymap.h"
#include "sites/packedlist.h"
#include "sites/sessionname.h"
#include "sites/sessionrecord.h"
#include "workbench/formats/requestbody.h"

namespace {

// A pair with no name is dropped, so a site that leaves a variable unnamed sends nothing for it.
// Each kept pair starts with "&", so a non-empty body always begins with "&".
void addPair(QString &body, const QString &name, const QString &value) {
  if (name.isEmpty()) return;
  body += u'&' + name + u'=' + QString::fromLatin1(requestbody::formEncode(value));
}

bool isPlainFileName(const QString &name) {
  return !name.isEmpty() && !hasBadNameChar(name) && name != QLatin1String(".") && name != QLatin1String("..");
}

// A count as batchCountValue takes it; AppError naming where it stands when
// it is out of range.
int checkedCount(const QString &value, const QString &where) {
  // A nullopt here means a whole number outside 0 to MaxBatchPages; text that is not a number
  // already came back as 0.
  const std::optional<int> n = batchCountValue(value);
  if (!n)
    throw AppError(QStringLiteral("%1 has a page count out of range: \"%2\" (from 0 to %3)")
                       .arg(where, value.trimmed())
                       .arg(MaxBatchPages));
  return *n;
}

}  // namespace

BatchFile::BatchFile(const QString &appPath) : file_(appPath + QStringLiteral("/data/batch.mvd")) {}

int BatchFile::count() const {
  return checkedCount(file_.ReadString(QStringLiteral("count"), QStringLiteral("count"), QStringLiteral("0")),
                      QStringLiteral("The batch file \"%1\"").arg(file_.FileName()));
}

QStringList BatchFile::batchList() const { return file_.ReadSection(QStringLiteral("batchlist")); }

QStringList BatchFile::batchSites() const { return file_.ReadSection(QStringLiteral("batchsites")); }

BatchSite BatchFile::site(const QString &name) const {
  // A missing key reads as an empty string, which batchBody's addPair then treats as an unnamed
  // variable.
  auto key = [&](const char *k) { return file_.ReadString(name, QLatin1String(k), QString()); };
  BatchSite s;
  s.name = name;
  s.count = checkedCount(file_.ReadString(name, QStringLiteral("count"), QStringLiteral("0")),
                         QStringLiteral("The batch site \"%1\"").arg(name));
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

std::optional<int> batchCountValue(const QString &value) {
  static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
  const QString trimmed = value.trimmed();
  // Text that is not a whole number, empty text included, gives 0 rather than nothing. For example
  // "abc" gives 0, while " 12 " trims to "12" and gives 12.
  if (!wholeNumber.match(trimmed).hasMatch()) return 0;
  bool ok = false;
  const qlonglong n = trimmed.toLongLong(&ok);
  // Three cases give nothing: a number that fits the pattern but not toLongLong (too many digits),
  // a negative number, or one above MaxBatchPages. "-3" and "1000001" both end here, and
  // checkedCount turns that into an AppError.
  if (!ok || n < 0 || n > MaxBatchPages) return std::nullopt;
  return int(n);
}

QStringList loadBatchPages(const QString &appPath, const QString &name) {
  // The path is built before the name check so that the error can name it.
  const QString path = appPath + QStringLiteral("/data/") + name + QStringLiteral(".mvc");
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
  // addPair is handed the fixed name "pagename", which is never empty, so this test is what leaves
  // out an empty page name. Without it the body would end in "&pagename=".
  if (!site.pagename.isEmpty()) addPair(body, QStringLiteral("pagename"), site.pagename);
  return body;
}
