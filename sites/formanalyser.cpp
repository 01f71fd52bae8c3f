#include "sites/formanalyser.h"

#include "platform/htmlreferences.h"
#include "platform/htmltags.h"
#include "platform/text.h"
#include "sites/categorysets.h"
#include "sites/fieldroletable.h"
#include "sites/formaction.h"
#include "sites/formvariabletable.h"
#include "sites/sitenaming.h"

namespace formanalyser {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

bool storable(const QString &value) {
  return !value.contains(u'|') && !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

bool sameWord(const QString &value, QStringView word) {
  return value.trimmed().compare(word, Qt::CaseInsensitive) == 0;
}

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
  TagReader(FormAnalysis &out, const QString &pageUrl, const Context &context)
      : out_(out), def_(out.definition), pageUrl_(pageUrl), context_(context) {}

  void read(const html::Tag &tag) {
    if (tag.endTag) return;
    methodAndAction(tag);
    namedInput(tag);
    hiddenPair(tag);
    textArea(tag);
    select(tag);
    if (tag.is(u"option") && tag.has(u"value")) out_.optionList << tag.value(u"value");
  }

 private:
  void methodAndAction(const html::Tag &tag) {
    if (!tag.has(u"method") || !tag.has(u"action")) return;
    const QString action = tag.value(u"action").trimmed();
    if (action.isEmpty()) return;
    const QString resolved = resolveAction(action, pageUrl_, context_.actionHostRewrites);
    if (resolved.isEmpty() || !storable(resolved)) return;
    def_.setPost(sameWord(tag.value(u"method"), u"post"));
    def_[SiteField::cgi_url] = resolved;
  }

  // The role patterns are beginnings of names here: "URL" takes URLNAME too.
  void namedInput(const html::Tag &tag) {
    if (!tag.is(u"input")) return;
    const QString type = tag.value(u"type");
    if (sameWord(type, u"hidden") || sameWord(type, u"submit")) return;
    const QString name = tag.value(u"name");
    const QString upperName = text::asciiUpper(name);
    for (const FieldRoleRow &row : fieldRoleTable())
      if (!name.isEmpty() && upperName.startsWith(row.pattern)) assignRole(def_, row.role, name);
  }

  void hiddenPair(const html::Tag &tag) {
    if (!tag.is(u"input") || !sameWord(tag.value(u"type"), u"hidden")) return;
    if (!tag.has(u"name") || !tag.has(u"value")) return;
    const QString name = tag.value(u"name");
    const QString value = tag.value(u"value");
    if (storable(name) && storable(value)) def_[SiteField::Hidden] += u'&' + name + u'=' + value;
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
  const QString &pageUrl_;
  const Context &context_;
};

// An option's text as a browser shows it: up to the next tag, references
// decoded, white space collapsed; what follows a "&nbsp;" is left out, as
// lists pad their entries with it.
QString optionText(QStringView text) {
  const qsizetype nbsp = text.indexOf(QLatin1String("&nbsp;"), 0, Qt::CaseInsensitive);
  if (nbsp >= 0) text = text.left(nbsp);
  return html::decodeReferences(text, html::ReferenceContext::Text).simplified();
}

// The texts of the option tags of one select block, with or without
// attributes.
void selectOptionTexts(QStringView block, QStringList &out) {
  for (qsizetype lt = 0; (lt = block.indexOf(u'<', lt)) >= 0;) {
    const html::Tag tag = html::readTag(block, lt);
    if (!tag.complete()) return;
    lt = tag.end;
    if (!tag.is(u"option")) continue;
    const qsizetype next = block.indexOf(u'<', tag.end);
    const QString item = optionText(block.mid(tag.end, next < 0 ? -1 : next - tag.end));
    if (!item.isEmpty()) out << item;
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
    selectOptionTexts(QStringView(buffer).mid(start, end - start), out);
    from = end;
  }
}

// A tag of the block names a variable that begins with one of the
// prefixes, case ignored.
bool namesUrlInput(QStringView block, const QStringList &prefixes) {
  for (qsizetype lt = 0; (lt = block.indexOf(u'<', lt)) >= 0;) {
    const html::Tag tag = html::readTag(block, lt);
    const QString name = text::asciiUpper(tag.value(u"name"));
    for (const QString &prefix : prefixes)
      if (name.startsWith(prefix)) return true;
    if (!tag.complete()) return false;
    lt = tag.end;
  }
  return false;
}

}  // namespace

QStringList formPatterns(Variant variant) {
  QStringList patterns = {QStringLiteral("NAME=URL"), QStringLiteral("NAME=\"URL")};
  if (variant == Variant::Crawler) patterns << QStringLiteral("NAME=NEWURL") << QStringLiteral("NAME=\"NEWURL");
  return patterns;
}

void scanFormBlocks(const QString &page, Variant variant, const std::function<bool(const FormBlock &)> &visit) {
  QStringList prefixes = {QStringLiteral("URL")};
  if (variant == Variant::Crawler) prefixes << QStringLiteral("NEWURL");
  const QString up = text::asciiUpper(page);
  const qsizetype last = page.size() - 1;
  qsizetype at = 0;
  while (at < last) {
    at = up.indexOf(QLatin1String("<FORM"), at);
    if (at < 0 || at >= last) return;
    qsizetype close = up.indexOf(QLatin1String("</FOR"), at);
    if (close < 0) close = last;
    FormBlock block;
    block.start = at;
    block.text = page.mid(at, close - 1 - at);
    block.qualifies = namesUrlInput(block.text, prefixes);
    if (!visit(block)) return;
    at = close;
  }
}

FormAnalysis analyseForm(const QString &formText, const QString &pageUrl, const Context &context, Variant variant,
                         QString &secondPass) {
  secondPass += formText + LineBreak;

  FormAnalysis out;
  SiteDefinition &def = out.definition;
  def.name = sitenaming::numberedSiteName(sitenaming::baseSiteName(pageUrl), context.siteNames);
  def[SiteField::Site_Url] = pageUrl;

  TagReader reader(out, pageUrl, context);
  for (qsizetype at = 0, lt; (lt = formText.indexOf(u'<', at)) >= 0;) {
    const html::Tag tag = html::readTag(formText, lt);
    reader.read(tag);
    if (variant == Variant::Crawler)
      at = lt + 1;
    else
      at = tag.complete() ? tag.end : formText.size();
  }

  optionTexts(secondPass, out.optionList);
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
  if (analysis.categoryType > 0)
    result.definition[SiteField::Cat_Type] = categoryTypes.value(analysis.categoryType - 1);
  return result;
}

WorkbenchAnalysis FindSubmitForm(const QByteArray &page, const QString &pageUrl, const Context &context,
                                 const QStringList &categoryTypes) {
  WorkbenchAnalysis result;
  scanFormBlocks(text::fromBytes(page), Variant::Workbench, [&](const FormBlock &block) {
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
  rows[HiddenRow] += def[F::Hidden];
  return analysis;
}

}  // namespace formanalyser
