/*
 * Reads FFA submission forms out of a page's HTML into a site definition. scanFormBlocks cuts the
 * page into blocks that start at "<FORM" and marks those naming a URL input. analyseForm walks one
 * block tag by tag through TagReader, filling in variable names, action, method and hidden pairs,
 * then gathers option texts to find a category type. The workbench takes the first qualifying form
 * and names its type from the caller's list; the crawler copies the result into fixed rows.
 * Matching runs on an upper-cased copy whose positions are used on the original text.
 */
#include "formanalyser.h"

#include "categorysets.h"
#include "fieldroletable.h"
#include "formaction.h"
#include "formvariabletable.h"
#include "sitenaming.h"
#include "text.h"

namespace formanalyser {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Values holding "|", CR, LF or a NUL are never written; each setter below checks this and leaves
// the field as it was.
bool storable(const QString &value) {
  return !value.contains(u'|') && !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

// "NAME=X" or "NAME=\"X": an attribute that begins with X, quoted or not.
bool hasAttribute(const QString &upperTag, const QString &marker, const QString &start) {
  // The start is a prefix: with marker TYPE= and start HIDDEN, both TYPE=HIDDEN and TYPE="HIDDEN
  // match, and so does TYPE=HIDDENX.
  return upperTag.contains(marker + start) || upperTag.contains(marker + u'"' + start);
}

// Roles other than these five are ignored. A later tag with the same role replaces the earlier
// name, so the last match in the form wins.
void assignRole(SiteDefinition &def, const QString &role, const QString &name) {
  if (!storable(name)) return;
  if (role == QLatin1String("url"))
    def[SiteField::Url_Name] = name;
  else if (role == QLatin1String("title"))
    def[SiteField::Title_Name] = name;
  else if (role == QLatin1String("email"))
    def[SiteField::Email_Name] = name;
  else if (role == QLatin1String("name"))
    def[SiteField::Your_Name] = name;
  else if (role == QLatin1String("description"))
    def[SiteField::Desc_Name] = name;
}

// One tag of the walk; every test below runs on every tag.
class TagReader {
 public:
  // Holds references to the analysis, its definition, the URL and the context, so it must not
  // outlive them.
  TagReader(FormAnalysis &out, const QString &pageUrl, const Context &context)
      : out_(out), def_(out.definition), pageUrl_(pageUrl), context_(context) {}

  void read(const QString &tag, const QString &up) {
    methodAndAction(tag, up);
    namedInput(tag, up);
    hiddenPair(tag, up);
    textArea(tag, up);
    select(tag, up);
    // The value is read at the first "ALUE=" of the tag. These values precede the select texts
    // that analyseForm appends later.
    if (up.contains(QLatin1String("OPTION VALUE=")))
      out_.optionList << attributeValue(tag, up, QStringLiteral("ALUE="));
  }

 private:
  void methodAndAction(const QString &tag, const QString &up) {
    // Each tag with both markers overwrites action and method. An empty or unstorable action
    // leaves both as they were.
    if (!up.contains(QLatin1String("METHOD=")) || !up.contains(QLatin1String("ACTION="))) return;
    const QString action = attributeValue(tag, up, QStringLiteral("ACTION="));
    if (action.isEmpty()) return;
    const QString resolved = resolveAction(action, pageUrl_, context_.actionHostRewrites);
    if (!storable(resolved)) return;
    def_.setPost(hasAttribute(up, QStringLiteral("METHOD="), QStringLiteral("POST")));
    def_[SiteField::cgi_url] = resolved;
  }

  // The role patterns are beginnings of names here: "URL" takes URLNAME too.
  void namedInput(const QString &tag, const QString &up) {
    // The test is on the whole tag text, so any tag mentioning HIDDEN is skipped; hidden inputs
    // are handled by hiddenPair.
    if (!up.contains(QLatin1String("INPUT")) || up.contains(QLatin1String("HIDDEN"))) return;
    const bool submit = hasAttribute(up, QStringLiteral("TYPE="), QStringLiteral("SUBMIT"));
    const QString name = attributeValue(tag, up, QStringLiteral("NAME="));
    // Each matching row assigns its own role, so a name that begins several patterns fills each of
    // those roles. Submit buttons get none.
    for (const FieldRoleRow &row : fieldRoleTable())
      if (!submit && hasAttribute(up, QStringLiteral("NAME="), row.pattern)) assignRole(def_, row.role, name);
  }

  void hiddenPair(const QString &tag, const QString &up) {
    if (!hasAttribute(up, QStringLiteral("TYPE="), QStringLiteral("HIDDEN"))) return;
    if (!up.contains(QLatin1String("NAME=")) || !up.contains(QLatin1String("ALUE="))) return;
    const QString name = attributeValue(tag, up, QStringLiteral("NAME="));
    const QString value = attributeValue(tag, up, QStringLiteral("ALUE="));
    // Example: <input type=hidden name=id value=7> appends "&id=7", unencoded, after the pairs of
    // earlier tags.
    if (storable(name) && storable(value)) def_[SiteField::Hidden] += u'&' + name + u'=' + value;
  }

  void textArea(const QString &tag, const QString &up) {
    if (!up.contains(QLatin1String("TEXTAREA"))) return;
    const QString name = attributeValue(tag, up, QStringLiteral("NAME="));
    const QString upperName = text::asciiUpper(name);
    // The whole name must equal the pattern here: with pattern URL, a textarea named url matches
    // but urlname does not.
    for (const FieldRoleRow &row : fieldRoleTable())
      if (row.pattern == upperName) assignRole(def_, row.role, name);
  }

  // Only "SELECT NAME=" with one space: a select with another attribute
  // first is not taken for the category list.
  void select(const QString &tag, const QString &up) {
    if (!up.contains(QLatin1String("SELECT NAME="))) return;
    const QString name = attributeValue(tag, up, QStringLiteral("NAME="));
    const QString upperName = text::asciiUpper(name);
    for (const FieldRoleRow &row : fieldRoleTable())
      if (row.pattern == upperName && row.role == QLatin1String("catagory") && storable(name))
        def_[SiteField::Catagory_Name] = name;
  }

  FormAnalysis &out_;
  SiteDefinition &def_;
  const QString &pageUrl_;
  const Context &context_;
};

// Where the next "<OPTION>" lies in an upper-cased block at or after a
// position; searched again only once the position has passed it.
class NextOption {
 public:
  explicit NextOption(const QString &upperBlock) : upper_(upperBlock) {}
  bool remainsFrom(qsizetype at) {
    if (next_ != -1 && next_ < at) next_ = -2;
    // Once a search finds nothing, next_ stays -1 and every later call returns false. No
    // "<OPTION>" can lie past a position from which none was found.
    if (next_ == -2) next_ = upper_.indexOf(QLatin1String("<OPTION>"), at);
    return next_ >= 0;
  }

 private:
  const QString &upper_;
  qsizetype next_ = -2;  // -2: not searched yet
};

// The texts of the options of one select block: every text between a ">"
// and the next "<" from the select tag on, for as long as a plain "<OPTION>"
// is left after it, without what follows "&nbsp;" and without a leading
// space, CR and LF; then the texts after every "<OPTION SELECTED>" as they
// stand.
void selectOptionTexts(const QString &block, QStringList &out) {
  const QString up = text::asciiUpper(block);
  NextOption option(up);
  qsizetype at = 0;
  // Trace of "<SELECT><OPTION>a<OPTION>b</SELECT": the empty text after "<SELECT>" is skipped, and
  // "a" is taken. At 17 the search finds the second "<OPTION>" and "b" is taken. At 26 none is
  // left and the loop ends. Text between any two tags counts, not only option text.
  while (option.remainsFrom(at)) {
    at = block.indexOf(u'>', at) + 1;
    const qsizetype lt = block.indexOf(u'<', at);
    QString item = block.mid(at, lt < 0 ? -1 : lt - at);
    const qsizetype nbsp = item.indexOf(QLatin1String("&nbsp;"));
    if (nbsp >= 0) item.truncate(nbsp);
    if (!item.isEmpty() && item != QLatin1String(" ") && item != QLatin1String("\r") && item != QLatin1String("\n") &&
        item != LineBreak) {
      if (item.startsWith(u' ')) item.remove(0, 1);
      if (item.startsWith(u'\r')) item.remove(0, 1);
      // One space, then one CR, then one LF are removed in that order: " \r\nx" becomes "x", but
      // "\n x" keeps " x".
      if (item.startsWith(u'\n')) item.remove(0, 1);
      out << item;
    }
    if (lt < 0) break;
    at = lt;
  }
  const QString selected = QStringLiteral("<OPTION SELECTED>");
  at = 0;
  // Selected options are added again with their text unfiltered, so such a text can appear twice
  // in the list.
  for (qsizetype tag; (tag = up.indexOf(selected, at)) >= 0;) {
    at = tag + selected.size();
    const qsizetype lt = block.indexOf(u'<', at);
    out << block.mid(at, lt < 0 ? -1 : lt - at);
    if (lt < 0) break;
    at = lt;
  }
}

// Each select block of the buffer runs from its "<SELECT" through the "T"
// of the next "</SELECT", or to the end of the buffer.
void optionTexts(const QString &buffer, QStringList &out) {
  const QString up = text::asciiUpper(buffer);
  qsizetype from = 0;
  for (qsizetype start; (start = up.indexOf(QLatin1String("<SELECT"), from)) >= 0;) {
    const qsizetype close = up.indexOf(QLatin1String("</SELECT"), start);
    const qsizetype end = close < 0 ? buffer.size() : close + 8;
    selectOptionTexts(buffer.mid(start, end - start), out);
    // Blocks never overlap. A "<SELECT" without a close takes the rest of the text and ends the
    // scan.
    from = end;
  }
}

}  // namespace

QStringList formPatterns(Variant variant) {
  // Patterns match anywhere in the upper-cased block, so NAME=URLX also qualifies.
  QStringList patterns = {QStringLiteral("NAME=URL"), QStringLiteral("NAME=\"URL")};
  if (variant == Variant::Crawler) patterns << QStringLiteral("NAME=NEWURL") << QStringLiteral("NAME=\"NEWURL");
  return patterns;
}

void scanFormBlocks(const QString &page, const QStringList &patterns,
                    const std::function<bool(const FormBlock &)> &visit) {
  const QString up = text::asciiUpper(page);
  const qsizetype last = page.size() - 1;
  qsizetype at = 0;
  // Positions found in up are used on page, so both must have the same length. A form with no
  // closing tag takes the rest of the page and is the last block visited.
  while (at < last) {
    at = up.indexOf(QLatin1String("<FORM"), at);
    if (at < 0 || at >= last) return;
    qsizetype close = up.indexOf(QLatin1String("</FOR"), at);
    if (close < 0) close = last;
    FormBlock block;
    block.start = at;
    block.text = page.mid(at, close - 1 - at);
    const QStringView upperBlock = QStringView(up).mid(at, close - 1 - at);
    for (const QString &pattern : patterns)
      if (upperBlock.contains(pattern)) block.qualifies = true;
    // FindSubmitForm returns false here to stop at the first qualifying form. Otherwise the search
    // goes on from the closing tag.
    if (!visit(block)) return;
    at = close;
  }
}

// Example: <input name="Url" size=30> with marker NAME= is found at 7; one quote is skipped, and
// Url is read in its own case up to the next quote. An unquoted value ends at a space or ">", and
// a missing marker gives "".
QString attributeValue(const QString &tag, const QString &upperTag, const QString &marker) {
  const qsizetype found = upperTag.indexOf(marker);
  if (found < 0) return QString();
  qsizetype from = found + marker.size();
  if (from < tag.size() && tag.at(from) == u'"') ++from;
  qsizetype to = from;
  while (to < tag.size() && tag.at(to) != u'"' && tag.at(to) != u' ' && tag.at(to) != u'>') ++to;
  return tag.mid(from, to - from);
}

FormAnalysis analyseForm(const QString &formText, const QString &pageUrl, const Context &context, Variant variant,
                         QString &secondPass) {
  QString form = formText;
  // Removing line breaks first lets a tag split over lines be read whole.
  form.remove(u'\r');
  form.remove(u'\n');
  // secondPass belongs to the caller. When one string is passed for several forms, the selects of
  // earlier forms also count toward this form's category type.
  secondPass += form + LineBreak;

  FormAnalysis out;
  SiteDefinition &def = out.definition;
  def.name = sitenaming::numberedSiteName(sitenaming::baseSiteName(pageUrl), context.siteNames);
  def[SiteField::Site_Url] = pageUrl;

  const QString up = text::asciiUpper(form);
  TagReader reader(out, pageUrl, context);
  for (qsizetype at = 0, lt; (lt = form.indexOf(u'<', at)) >= 0;) {
    const qsizetype gt = form.indexOf(u'>', lt);
    const qsizetype end = gt < 0 ? form.size() : gt + 1;
    reader.read(form.mid(lt, end - lt), up.mid(lt, end - lt));
    // For "<a x=<b>", the workbench reads only the whole tag, while the crawler also reads "<b>"
    // from its own "<".
    at = variant == Variant::Crawler ? lt + 1 : end;
  }

  optionTexts(secondPass, out.optionList);
  // The tag walk's option values come first, then the select texts. The type is used only when it
  // is above 0.
  out.categoryType = categorysets::categoryType(out.optionList.join(u'\n'));
  return out;
}

WorkbenchAnalysis AnalyseSubmitForm(const QString &formText, const QString &pageUrl, const Context &context,
                                    const QStringList &categoryTypes) {
  QString secondPass;
  const FormAnalysis analysis = analyseForm(formText, pageUrl, context, Variant::Workbench, secondPass);
  WorkbenchAnalysis result;
  result.formFound = true;
  result.definition = analysis.definition;
  result.categoryType = analysis.categoryType;
  result.optionList = analysis.optionList;
  // Types count from 1: type 2 takes categoryTypes[1], and a type past the list's end gives an
  // empty Cat_Type.
  if (analysis.categoryType > 0)
    result.definition[SiteField::Cat_Type] = categoryTypes.value(analysis.categoryType - 1);
  return result;
}

WorkbenchAnalysis FindSubmitForm(const QByteArray &page, const QString &pageUrl, const Context &context,
                                 const QStringList &categoryTypes) {
  WorkbenchAnalysis result;
  // Only a block holding a URL-named input is analysed, and formFound is set only when one is.
  scanFormBlocks(text::fromBytes(page), formPatterns(Variant::Workbench), [&](const FormBlock &block) {
    if (!block.qualifies) return true;
    result = AnalyseSubmitForm(block.text, pageUrl, context, categoryTypes);
    return false;
  });
  return result;
}

FormAnalysis parseFormRows(const QString &formText, const QString &pageUrl, const Context &context, QString &formStream,
                           QStringList &rows) {
  using namespace formvariables;
  using F = SiteField;
  while (rows.size() < RowCount) rows << QString();
  const FormAnalysis analysis = analyseForm(formText, pageUrl, context, Variant::Crawler, formStream);
  const SiteDefinition &def = analysis.definition;
  rows[SiteNameRow] = def.name;
  rows[SiteUrlRow] = def[F::Site_Url];
  // The action and method rows change only when Method is set.
  if (!def[F::Method].isEmpty()) {
    rows[CgiUrlRow] = def[F::cgi_url];
    rows[MethodRow] = def[F::Method];
  }
  const std::pair<Row, F> variables[] = {{NameRow, F::Your_Name},        {EmailRow, F::Email_Name},
                                         {UrlRow, F::Url_Name},          {TitleRow, F::Title_Name},
                                         {DescriptionRow, F::Desc_Name}, {CatagoryRow, F::Catagory_Name}};
  for (const auto &[row, field] : variables)
    if (!def[field].isEmpty()) rows[row] = def[field];
  if (analysis.categoryType > 0) rows[CatTypeRow] = categorysets::crawlerTypeName(analysis.categoryType);
  // Appended rather than replaced: each call adds this form's "&name=value" pairs after the row's
  // earlier text.
  rows[HiddenRow] += def[F::Hidden];
  return analysis;
}

}  // namespace formanalyser
