#pragma once
// The form analyser: turns the submission form of a free-for-all link page
// into the parts of a site definition (action, method, the variables for
// URL, title, e-mail, name, description and category, the fixed hidden pairs
// and the kind of category list). It knows no site: variables are known by
// their names (fieldroletable.h), the category list by the names it offers
// (categorysets.h).
//
// Pages are read as a browser reads them (platform/htmltags.h): forms and
// their controls come from the one tag reader, so comments, scripts,
// styles, text areas, titles and the other elements whose content is text
// hold no markup, tags are read whole however long, and a form tag inside an
// open form is ignored. Attributes may be written in any quoting, names in
// any case, references are decoded and values taken whole. The form's
// action is joined to the page's base address as a browser joins it
// (formaction.h). When a field is matched twice, the later match wins.
// Names, values and actions that a site definition line could not hold
// ("|", CR, LF, NUL) are passed over; hidden pairs are stored
// form-encoded, ready to send.
//
// Two callers run it: the auto extractor on the first qualifying form of a
// page (the workbench variant) and the crawler on every qualifying form of
// every page it crawls. An analysis keeps nothing between calls but the
// caller's second pass.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/htmltags.h"
#include "sites/categorysets.h"
#include "sites/programsettings.h"
#include "sites/sitedefinition.h"

namespace formanalyser {

enum class Variant {
  Workbench,
  // Also qualifies forms by a variable named NEWURL...
  Crawler,
};

// A form of a page: from its form tag up to its end tag, or to the end of
// the page when none follows.
struct FormBlock {
  qsizetype start = 0;  // the "<" of its form tag
  qsizetype end = 0;    // the "<" of its end tag, or the end of the page
  // One of its tags names a variable beginning with "URL" (for the crawler
  // also "NEWURL"), case ignored.
  bool qualifies = false;
};

// Reads the forms of a page as it arrives. A form tag opens a form when none
// is open; the next form end tag closes it.
class FormReader {
 public:
  explicit FormReader(Variant variant);

  void append(QStringView text) { tags_.append(text); }
  // The next form whose end tag has come, in page order.
  std::optional<FormBlock> next();
  // The form still open at the end of the page, running to pageEnd.
  std::optional<FormBlock> unclosed(qsizetype pageEnd) const;
  // The href of the page's first <base> that has one; empty while none was
  // read.
  const QString &baseHref() const { return baseHref_; }

 private:
  html::TagStream tags_;
  QStringList prefixes_;
  qsizetype open_ = -1;
  bool qualifies_ = false;
  bool baseSeen_ = false;
  QString baseHref_;
};

struct PageForms {
  QString base;  // the address the page's actions are joined to
  QList<FormBlock> blocks;
};

// Every form of a whole page, with the page's base address.
PageForms readForms(const QString &page, const QString &pageUrl, Variant variant);

// Follows a page as it arrives and tells when the form that matters has
// come whole: for the auto extractor a qualifying form, for the crawler any
// form.
class FormEndWatch {
 public:
  explicit FormEndWatch(Variant variant) : reader_(variant), variant_(variant) {}
  // Takes the next bytes of the page; true once such a form has ended.
  bool feed(QByteArrayView bytes);

 private:
  FormReader reader_;
  Variant variant_;
  bool ended_ = false;
};

struct Context {
  QStringList siteNames;  // the site list a new name is numbered against
  QList<HostRewrite> actionHostRewrites;
  QString base = {};  // the page's base address; the page URL when empty
};

// The second pass of a page: the option texts of the selects of the forms
// analysed so far (the crawler's per-page buffer; the workbench's holds its
// one form). Each form is read once.
struct SecondPass {
  QStringList optionTexts;
  categorysets::NamesSeen names;  // of the option texts
};

struct FormAnalysis {
  // name, Site_Url (the page URL), cgi_url and Method (both only when the
  // form yields an action; Method empty otherwise), Url_Name, Title_Name,
  // Email_Name, Your_Name, Desc_Name, Catagory_Name, and Hidden as
  // "&name=value" pairs. Cat_Type is left to the caller.
  SiteDefinition definition;
  int categoryType = 0;       // 3, 2, 1, or 0 when no set matched
  QStringList optionValues;   // the values of the form's option tags
  categorysets::NamesSeen names;  // of the option values and the second pass
};

// The analysis both variants share, of one form's text for a page URL. The
// form's option texts join secondPass, over which the category type is then
// decided.
FormAnalysis analyseForm(const QString &formText, const QString &pageUrl, const Context &context,
                         SecondPass &secondPass);

// The workbench's result: what the site-definition editor shows afterwards.
struct WorkbenchAnalysis {
  bool formFound = false;
  // As FormAnalysis::definition, with Cat_Type the category type's entry of
  // the category types (the category map's "CatType" keys) when a set
  // matched. An empty Method leaves the editor's method as it was.
  SiteDefinition definition;
  int categoryType = 0;
  QStringList optionList;  // the option values, then the option texts
};

// One form, the second pass over its own text.
WorkbenchAnalysis AnalyseSubmitForm(const QString &formText, const QString &pageUrl, const Context &context,
                                    const QStringList &categoryTypes);

// The first qualifying form of the page's bytes; nothing found when none
// qualifies. The site is the page URL; the form's action is joined to the
// address the page was read from (answerUrl, where redirects led; the page
// URL when empty).
WorkbenchAnalysis FindSubmitForm(const QByteArray &page, const QString &pageUrl, const Context &context,
                                 const QStringList &categoryTypes, const QString &answerUrl = {});

// The crawler variant of one qualifying form, written to the rows of a form
// variable table (formvariabletable.h) that its caller emptied first: the
// site name and page URL, the action and method when the form yields an
// action, the variable rows that matched, "Cat3", "Cat2" or "Cat1" when a
// category set matched, and the hidden pairs appended to the Hidden row.
// formStream is the page's second pass, so a later form's category type
// also sees the option texts of the earlier forms. The analysis is returned
// for the crawler's own category rule.
FormAnalysis parseFormRows(const QString &formText, const QString &pageUrl, const Context &context,
                           SecondPass &formStream, QStringList &rows);

}  // namespace formanalyser
