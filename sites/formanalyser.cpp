/*
 * Finds the forms of a page and turns one into site-definition fields. FormReader walks tags from
 * html::TagStream. It opens a block at a form tag and closes it at the next form end tag, and
 * marks the block qualifying when a tag's name starts with a watched prefix. readForms drives it
 * over a whole page and FormEndWatch over arriving bytes. analyseForm walks the form's text once,
 * giving each tag to TagReader, which fills the definition, and to OptionTextReader, which adds
 * option texts to the caller's second pass before the category type is decided.
 */
#include "sites/formanalyser.h"

#include "platform/htmlreferences.h"
#include "platform/text.h"
#include "platform/webaddress.h"
#include "sites/fieldroletable.h"
#include "sites/formaction.h"
#include "sites/formvariabletable.h"
#include "sites/sitenaming.h"

namespace formanalyser {

namespace {

// A site definition line cannot hold these characters, so names, values and actions containing any
// of them are skipped.
bool storable(const QString &value) {
  return !value.contains(u'|') && !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

// A method written as "Post " counts as "post": surrounding spaces are trimmed and case is
// ignored.
bool sameWord(const QString &value, QStringView word) {
  return value.trimmed().compare(word, Qt::CaseInsensitive) == 0;
}

// Roles not listed here, such as "catagory", are ignored; select() sets the category variable
// itself. Each call overwrites, so the last matching row or tag wins.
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

// An option's text as a browser shows it: references decoded, white space
// collapsed; what follows a "&nbsp;" is left out, as lists pad their
// entries with it.
QString optionText(QStringView text) {
  // For "Travel&nbsp;&nbsp;(12)" only "Travel" is kept.
  const qsizetype nbsp = text.indexOf(QLatin1String("&nbsp;"), 0, Qt::CaseInsensitive);
  if (nbsp >= 0) text = text.left(nbsp);
  return html::decodeReferences(text, html::ReferenceContext::Text).simplified();
}

// One tag of the walk; every test below runs on every tag.
class TagReader {
 public:
  TagReader(FormAnalysis &out, const QString &base, const Context &context)
      : out_(out), def_(out.definition), base_(base), context_(context) {}

  void read(const html::Tag &tag) {
    if (tag.endTag) return;
    // The form's own tag; a form tag nested in it is ignored.
    if (tag.is(u"form") && !formSeen_) {
      formSeen_ = true;
      methodAndAction(tag);
    }
    namedInput(tag);
    hiddenPair(tag);
    textArea(tag);
    select(tag);
    if (tag.is(u"option") && tag.has(u"value")) out_.optionValues << tag.value(u"value");
  }

 private:
  void methodAndAction(const html::Tag &tag) {
    if (!tag.has(u"method") || !tag.has(u"action")) return;
    const QString action = tag.value(u"action").trimmed();
    if (action.isEmpty()) return;
    // Resolves against base_, which is the page's base address when the caller found one, after
    // the context's host rewrites.
    const QString resolved = resolveAction(action, base_, context_.actionHostRewrites);
    // When the action does not resolve, neither the method nor cgi_url is set, so Method stays
    // empty for callers to test.
    if (resolved.isEmpty() || !storable(resolved)) return;
    def_.setPost(sameWord(tag.value(u"method"), u"post"));
    def_[SiteField::cgi_url] = resolved;
  }

  // The role patterns are beginnings of names here: "URL" takes URLNAME too.
  void namedInput(const html::Tag &tag) {
    if (!tag.is(u"input")) return;
    const QString type = tag.value(u"type");
    // Hidden inputs are handled by hiddenPair; submit inputs are never given a role.
    if (sameWord(type, u"hidden") || sameWord(type, u"submit")) return;
    const QString name = tag.value(u"name");
    const QString upperName = text::asciiUpper(name);
    for (const FieldRoleRow &row : fieldRoleTable())
      if (!name.isEmpty() && upperName.startsWith(row.pattern)) assignRole(def_, row.role, name);
  }

  // Stored form-encoded, as the request body encodes every other pair, so
  // the site sends the value the page wrote.
  void hiddenPair(const html::Tag &tag) {
    if (!tag.is(u"input") || !sameWord(tag.value(u"type"), u"hidden")) return;
    if (!tag.has(u"name") || !tag.has(u"value")) return;
    const QString name = tag.value(u"name");
    const QString value = tag.value(u"value");
    if (storable(name) && storable(value))
      def_[SiteField::Hidden] += u'&' + webaddress::formEncode(name) + u'=' + webaddress::formEncode(value);
  }

  void textArea(const html::Tag &tag) {
    if (!tag.is(u"textarea")) return;
    const QString name = tag.value(u"name");
    const QString upperName = text::asciiUpper(name);
    for (const FieldRoleRow &row : fieldRoleTable())
      if (row.pattern == upperName) assignRole(def_, row.role, name);
  }

  void select(const html::Tag &tag) {
    if (!tag.is(u"select")) return;
    const QString name = tag.value(u"name");
    const QString upperName = text::asciiUpper(name);
    for (const FieldRoleRow &row : fieldRoleTable())
      if (row.pattern == upperName && row.role == QLatin1String("catagory") && storable(name))
        def_[SiteField::Catagory_Name] = name;
  }

  FormAnalysis &out_;
  SiteDefinition &def_;
  const QString &base_;
  const Context &context_;
  bool formSeen_ = false;
};

// The texts of the options inside the selects of a form: each runs from its
// option tag to the next tag, or to the end of the form.
class OptionTextReader {
 public:
  explicit OptionTextReader(SecondPass &out) : out_(out) {}

  void read(const html::Tag &tag, const QString &textBefore) {
    // The text between an option tag and the next tag is the option's label, so it is taken when
    // the following tag arrives.
    if (option_) take(textBefore);
    // Options outside a select are not collected.
    option_ = inSelect_ && tag.is(u"option");
    // Compares the name directly, so the end tag </select> clears the flag just as the start tag
    // sets it.
    if (tag.name == QLatin1String("select")) inSelect_ = !tag.endTag;
  }
  void end(QStringView rest) {
    // An option still open when the form text ends takes the text that remains.
    if (option_) take(rest);
  }

 private:
  void take(QStringView text) {
    option_ = false;
    const QString item = optionText(text);
    if (item.isEmpty()) return;
    out_.optionTexts << item;
    out_.names.add(item);
  }

  SecondPass &out_;
  bool inSelect_ = false;
  bool option_ = false;
};

}  // namespace

FormReader::FormReader(Variant variant) : prefixes_{QStringLiteral("URL")} {
  if (variant == Variant::Crawler) prefixes_ << QStringLiteral("NEWURL");
}

std::optional<FormBlock> FormReader::next() {
  // State is kept across calls, so more text can be appended and next() picks up where it stopped.
  while (const std::optional<html::Tag> tag = tags_.next()) {
    // Only the first base tag with an href counts, even outside any form.
    if (tag->is(u"base") && tag->has(u"href") && !baseSeen_) {
      baseSeen_ = true;
      baseHref_ = tag->value(u"href");
    }
    // A form tag inside an open form neither restarts it nor resets qualifies_.
    if (tag->is(u"form") && open_ < 0) {
      open_ = tag->start;
      qualifies_ = false;
    }
    // Outside a form, tags matter only for the base address.
    if (open_ < 0) continue;
    if (tag->endTag && tag->name == QLatin1String("form")) {
      const FormBlock block{open_, tag->start, qualifies_};
      open_ = -1;
      return block;
    }
    const QString name = text::asciiUpper(tag->value(u"name"));
    // name="urlsubmit" becomes "URLSUBMIT" and qualifies the form; for the crawler, "newURL"
    // qualifies too.
    for (const QString &prefix : prefixes_)
      if (!tag->endTag && name.startsWith(prefix)) qualifies_ = true;
  }
  return std::nullopt;
}

std::optional<FormBlock> FormReader::unclosed(qsizetype pageEnd) const {
  if (open_ < 0) return std::nullopt;
  return FormBlock{open_, pageEnd, qualifies_};
}

PageForms readForms(const QString &page, const QString &pageUrl, Variant variant) {
  PageForms forms;
  FormReader reader(variant);
  reader.append(page);
  while (const std::optional<FormBlock> block = reader.next()) forms.blocks << *block;
  // A form left open at the end of the page runs to page.size().
  if (const std::optional<FormBlock> block = reader.unclosed(page.size())) forms.blocks << *block;
  forms.base = webaddress::documentBase(pageUrl, reader.baseHref());
  return forms;
}

bool FormEndWatch::feed(QByteArrayView bytes) {
  reader_.append(text::fromBytes(bytes));
  // Stops at the first form that ends the watch. Later feeds only append text, and ended_ stays
  // true.
  while (!ended_)
    if (const std::optional<FormBlock> block = reader_.next())
      ended_ = variant_ == Variant::Crawler || block->qualifies;
    else
      break;
  return ended_;
}

FormAnalysis analyseForm(const QString &formText, const QString &pageUrl, const Context &context,
                         SecondPass &secondPass) {
  FormAnalysis out;
  SiteDefinition &def = out.definition;
  // The name comes from the page URL and is numbered against context.siteNames.
  def.name = sitenaming::numberedSiteName(sitenaming::baseSiteName(pageUrl), context.siteNames);
  def[SiteField::Site_Url] = pageUrl;

  // context.base, which FindSubmitForm sets from the page, is used before pageUrl when the action
  // is joined.
  const QString base = context.base.isEmpty() ? pageUrl : context.base;
  TagReader reader(out, base, context);
  OptionTextReader options(secondPass);
  html::TagStream tags;
  tags.append(formText);
  // Both readers see every tag in order; OptionTextReader also needs the text before each tag.
  while (const std::optional<html::Tag> tag = tags.next()) {
    reader.read(*tag);
    options.read(*tag, tags.textBefore());
  }
  options.end(tags.textAtEnd());

  // Starts from the names of the whole second pass, so the option texts of earlier forms count.
  // This form's option values are then added here only and stay out of secondPass.
  out.names = secondPass.names;
  for (const QString &value : out.optionValues) out.names.add(value);
  // Option texts that hold all 7 names of set 1 but not "Health" give type 1.
  out.categoryType = out.names.categoryType();
  return out;
}

WorkbenchAnalysis AnalyseSubmitForm(const QString &formText, const QString &pageUrl, const Context &context,
                                    const QStringList &categoryTypes) {
  SecondPass secondPass;
  const FormAnalysis analysis = analyseForm(formText, pageUrl, context, secondPass);
  WorkbenchAnalysis result;
  // True whenever a form's text was analysed; FindSubmitForm's default result leaves it false.
  result.formFound = true;
  result.definition = analysis.definition;
  result.categoryType = analysis.categoryType;
  result.optionList = analysis.optionValues + secondPass.optionTexts;
  if (analysis.categoryType > 0)
    result.definition[SiteField::Cat_Type] = categoryTypes.value(analysis.categoryType - 1);
  return result;
}

WorkbenchAnalysis FindSubmitForm(const QByteArray &page, const QString &pageUrl, const Context &context,
                                 const QStringList &categoryTypes, const QString &answerUrl) {
  const QString text = text::fromBytes(page);
  // Actions are joined against answerUrl when it is given, while the site itself stays pageUrl.
  const PageForms forms = readForms(text, answerUrl.isEmpty() ? pageUrl : answerUrl, Variant::Workbench);
  for (const FormBlock &block : forms.blocks) {
    if (!block.qualifies) continue;
    Context withBase = context;
    withBase.base = forms.base;
    // Only the first qualifying block is analysed. Its start and end are offsets into text, so the
    // form's end tag is left out.
    return AnalyseSubmitForm(text.mid(block.start, block.end - block.start), pageUrl, withBase, categoryTypes);
  }
  return {};
}

FormAnalysis parseFormRows(const QString &formText, const QString &pageUrl, const Context &context,
                           SecondPass &formStream, QStringList &rows) {
  using namespace formvariables;
  using F = SiteField;
  while (rows.size() < RowCount) rows << QString();
  const FormAnalysis analysis = analyseForm(formText, pageUrl, context, formStream);
  const SiteDefinition &def = analysis.definition;
  rows[SiteNameRow] = def.name;
  rows[SiteUrlRow] = def[F::Site_Url];
  // Action and method are written only when the form yielded an action; otherwise those rows stay
  // as they were.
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
  // Appended after whatever the Hidden row already holds.
  rows[HiddenRow] += def[F::Hidden];
  return analysis;
}

}  // namespace formanalyser
