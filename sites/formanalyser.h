#pragma once
// The form analyser: turns the submission form of a free-for-all link page
// into the parts of a site definition (action, method, the variables for
// URL, title, e-mail, name, description and category, the fixed hidden pairs
// and the kind of category list). It knows no site: variables are known by
// their names (fieldroletable.h), the category list by the names it offers
// (categorysets.h).
//
// Tags are read as a browser reads them (htmltags.h): attributes in any
// quoting, names in any case, references decoded, values taken whole. The
// form's action is joined to the page's address as a browser joins it
// (formaction.h). When a field is matched twice, the later match wins.
// Names, values and actions that a site definition line could not hold
// ("|", CR, LF, NUL) are passed over.
//
// Two callers run it: the auto extractor on the first qualifying form of a
// page (the workbench variant) and the crawler on every qualifying form of
// every page it crawls. An analysis keeps nothing between calls.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "sites/programsettings.h"
#include "sites/sitedefinition.h"

namespace formanalyser {

enum class Variant {
  Workbench,
  // Also qualifies forms by "NAME=NEWURL", and walks a "<" inside a tag once
  // more as a tag of its own up to the same ">".
  Crawler,
};

// Texts that show, in a page's upper-cased bytes, that a form with a URL
// input has most likely arrived: "NAME=URL" and "NAME=\"URL", for the
// crawler also "NAME=NEWURL" and "NAME=\"NEWURL".
QStringList formPatterns(Variant variant);

struct FormBlock {
  qsizetype start = 0;  // the "<" of "<FORM"
  QString text;
  bool qualifies = false;
};

// Calls visit with every block of the page in document order until it
// returns false. A block runs from a "<FORM" (any case) to two characters
// before the next "</FOR", or to two characters before the end of the page
// when none follows; the scan goes on at that "</FOR". A block qualifies
// when one of its tags has a name beginning with "URL" (for the crawler
// also "NEWURL"), case ignored.
void scanFormBlocks(const QString &page, Variant variant, const std::function<bool(const FormBlock &)> &visit);

struct Context {
  QStringList siteNames;  // the site list a new name is numbered against
  QList<HostRewrite> actionHostRewrites;
};

struct FormAnalysis {
  // name, Site_Url (the page URL), cgi_url and Method (both only when the
  // form yields an action; Method empty otherwise), Url_Name, Title_Name,
  // Email_Name, Your_Name, Desc_Name, Catagory_Name, and Hidden as
  // "&name=value" pairs. Cat_Type is left to the caller.
  SiteDefinition definition;
  int categoryType = 0;  // 3, 2, 1, or 0 when no set matched
  // The values of the option tags, then the option texts of every select
  // in the second-pass buffer.
  QStringList optionList;
};

// The analysis both variants share, of one form's text for a page URL. The
// form text and one line break are appended to secondPass, over which the
// option texts are then read.
FormAnalysis analyseForm(const QString &formText, const QString &pageUrl, const Context &context, Variant variant,
                         QString &secondPass);

// The workbench's result: what the site-definition editor shows afterwards.
struct WorkbenchAnalysis {
  bool formFound = false;
  // As FormAnalysis::definition, with Cat_Type the category type's entry of
  // the category types (the category map's "CatType" keys) when a set
  // matched. An empty Method leaves the editor's method as it was.
  SiteDefinition definition;
  int categoryType = 0;
  QStringList optionList;  // for the window's hidden mirror of it
};

// One form, the second pass over its own text.
WorkbenchAnalysis AnalyseSubmitForm(const QString &formText, const QString &pageUrl, const Context &context,
                                    const QStringList &categoryTypes);

// The first qualifying form of the page's bytes; nothing found when none
// qualifies.
WorkbenchAnalysis FindSubmitForm(const QByteArray &page, const QString &pageUrl, const Context &context,
                                 const QStringList &categoryTypes);

// The crawler variant of one qualifying form, written to the rows of a form
// variable table (formvariabletable.h) that its caller emptied first: the
// site name and page URL, the action and method when the form yields an
// action, the variable rows that matched, "Cat3", "Cat2" or "Cat1" when a
// category set matched, and the hidden pairs appended to the Hidden row.
// formStream is the page's buffer of the second pass: the texts of the
// page's forms analysed so far, so a later form's category type also sees
// the option texts of the earlier forms. The analysis is returned for the
// crawler's own category rule.
FormAnalysis parseFormRows(const QString &formText, const QString &pageUrl, const Context &context, QString &formStream,
                           QStringList &rows);

}  // namespace formanalyser
