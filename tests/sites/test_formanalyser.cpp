/*
 * Tests a form analyser that finds the submit form in an HTML page and turns it into a site
 * definition: which inputs fill the url, title, email, name, description and category roles, the
 * hidden pairs, the resolved action and method, the category type and a site name taken from the
 * host. Each private slot is a test, and a slot named X_data feeds rows to slot X. There are three
 * ways in: AnalyseSubmitForm works on one form's text, FindSubmitForm works on a whole page's
 * bytes, and the crawler path is readForms followed by parseFormRows. The crawler path shares one
 * row table and one SecondPass across all forms on a page, so a later form sees state left by
 * earlier ones. The helpers flatten a definition into "Field=value" lines, pick out the six roles,
 * load fixture files and replay the crawler's walk over a page.
 */
#include <QFile>
#include <QTest>

#include "sites/categorysets.h"
#include "sites/fieldroletable.h"
#include "sites/formaction.h"
#include "sites/formanalyser.h"
#include "sites/formvariabletable.h"
#include "sites/programsettings.h"
#include "sites/sitenaming.h"

using namespace formanalyser;

namespace {

// Passed to AnalyseSubmitForm and FindSubmitForm as the category type names. The expected Cat_Type
// strings match these entries, and categoryType reads the type number from the last character, so
// "Cat3" gives 3.
const QStringList CategoryTypes = {"Cat1", "Cat2", "Cat3"};
// Every row resolves against this page unless it gives its own URL, so relative actions land in
// its /dir/ folder. readAsABrowserReads spells out the same URL locally, so both must change
// together.
const QString PageUrl = "http://www.ffa.com/dir/page.html";

// The fields the analyser writes, as "Field=value", empty ones left out.
QStringList describe(const SiteDefinition &def) {
  using F = SiteField;
  // The order of this array fixes the order of describe's lines after Site_Name, so every expected
  // list in readAsABrowserReads and fixtures must name its fields in this order.
  const std::pair<const char *, F> fields[] = {
      {"Site_Url", F::Site_Url},   {"cgi_url", F::cgi_url},       {"Method", F::Method},
      {"Url_Name", F::Url_Name},   {"Title_Name", F::Title_Name}, {"Email_Name", F::Email_Name},
      {"Your_Name", F::Your_Name}, {"Desc_Name", F::Desc_Name},   {"Catagory_Name", F::Catagory_Name},
      {"Cat_Type", F::Cat_Type},   {"Hidden", F::Hidden}};
  QStringList out;
  // The site name lives in def.name rather than behind operator[], so it is checked on its own and
  // always comes first. An empty name, as for a host without a dot, adds no line.
  if (!def.name.isEmpty()) out << "Site_Name=" + def.name;
  for (const auto &[label, field] : fields)
    if (!def[field].isEmpty()) out << QString(label) + '=' + def[field];
  return out;
}

// The roles a form's inputs took, in the order url, title, email, name,
// description, category.
QStringList roles(const QString &form) {
  // The empty Context means no site names are taken and no host rewrites apply. Only the
  // definition is kept; the option list is not used here.
  const SiteDefinition def = AnalyseSubmitForm(form, PageUrl, {}, CategoryTypes).definition;
  using F = SiteField;
  // The order matches the six columns of the expected lists in roleTable_data.
  return {def[F::Url_Name],  def[F::Title_Name], def[F::Email_Name],
          def[F::Your_Name], def[F::Desc_Name],  def[F::Catagory_Name]};
}

QByteArray fixture(const QString &name) {
  // FFA_FIXTURES_DIR must expand to a string literal, because it is joined to "/" inside
  // QStringLiteral by literal concatenation.
  QFile file(QStringLiteral(FFA_FIXTURES_DIR "/") + name);
  // A missing file aborts the whole run instead of passing an empty buffer to the analyser, where
  // it could match the row that expects no form.
  if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
  // Returns raw bytes. fixtures passes them straight to FindSubmitForm, while crawlerOnFixture
  // decodes them as Latin-1 first.
  return file.readAll();
}

// The crawler's walk over a page: every qualifying form in turn, the table
// emptied but for the method row before each, the page's second-pass buffer
// growing form by form.
QList<QStringList> crawlPage(const QString &page, const QString &pageUrl) {
  QList<QStringList> tables;
  // The table is built once with RowCount rows and reused for every form, so any row not cleared
  // below carries over to the next form.
  QStringList rows(formvariables::RowCount);
  // One SecondPass serves the whole page, so each form analysed adds its option texts to what the
  // later forms see.
  SecondPass formStream;
  // Variant::Crawler matters here: a form whose only URL-like input is named NEWURL qualifies for
  // the crawler but not for the workbench.
  for (const FormBlock &block : readForms(page, pageUrl, Variant::Crawler).blocks) {
    // A block that does not qualify is skipped before the rows are cleared, so it neither touches
    // the table nor adds to the second pass.
    if (!block.qualifies) continue;
    // Every row except the method row is cleared. A form with no method attribute therefore keeps
    // the previous form's method; the "method carried" row in crawlerVariant_data expects GET on
    // its second form for this reason.
    for (int row = 0; row < rows.size(); ++row)
      if (row != formvariables::MethodRow) rows[row].clear();
    // block.end is exclusive and stops before the closing </form> (see blockScan_data), so this
    // slice is exactly the form's own text.
    parseFormRows(page.mid(block.start, block.end - block.start), pageUrl, {}, formStream, rows);
    // Appends a copy of the table as it stands after this form; later clearing does not change the
    // stored copies.
    tables << rows;
  }
  return tables;
}

}  // namespace

// Each slot X_data declares typed columns and rows. QTest then runs slot X once per row, and X
// reads the columns back by name with QFETCH; the type given to QFETCH must match the declared
// column type.
class TestFormAnalyser : public QObject {
  Q_OBJECT

 private slots:
  // Pins the sizes of the built-in tables: 33 role patterns, category sets of 30, 10 and 7 names
  // for types 3, 2 and 1, and one caption per table row. categoryType and crawlerVariant build
  // their option lists from categorysets::names, so changing a set also changes those
  // expectations.
  void fixedTables() {
    const QList<FieldRoleRow> &table = fieldRoleTable();
    QCOMPARE(table.size(), 33);
    QCOMPARE(table.first().pattern, QString("URL"));
    QCOMPARE(table.at(7).pattern, QString("CONTACT_EMAIL"));
    // The last pattern is PASSWORD with the email role, which is why the "password takes email"
    // row fills only the email column.
    QCOMPARE(table.last().pattern + '/' + table.last().role, QString("PASSWORD/email"));
    QCOMPARE(categorysets::names(3).size(), 30);
    QCOMPARE(categorysets::names(2).size(), 10);
    QCOMPARE(categorysets::names(1).size(), 7);
    QCOMPARE(formvariables::captions().size(), formvariables::RowCount);
    QCOMPARE(formvariables::captions().at(formvariables::MethodRow), QString("Method"));
    QCOMPARE(formvariables::captions().last(), QString("Keyword16"));
  }

  void roleTable_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("expected");  // url, title, email, name, description, category
    // One name can fill two roles: URLNAME fills both url and title, so a match for one role does
    // not exclude the input from another.
    QTest::newRow("URLNAME takes url and title")
        << "<FORM><INPUT TYPE=TEXT NAME=URLNAME>" << QStringList{"URLNAME", "URLNAME", "", "", "", ""};
    // A short name such as q still takes the url role, and the size attribute after it does not
    // disturb the name read.
    QTest::newRow("q takes url") << "<form><input type=text name=q size=20>" << QStringList{"q", "", "", "", "", ""};
    // CONTACT_EMAIL fills both email and name. Role matching ignores case here, since lower-case
    // inputs such as name=url match the upper-case patterns.
    QTest::newRow("CONTACT_EMAIL: email, then name")
        << "<FORM><INPUT NAME=\"CONTACT_EMAIL\">" << QStringList{"", "", "CONTACT_EMAIL", "CONTACT_EMAIL", "", ""};
    QTest::newRow("password takes email")
        << "<form><input type=password name=password>" << QStringList{"", "", "password", "", "", ""};
    // Submit buttons take no role even when their names contain "url", and the type is compared
    // without regard to case ("Submit" and "submit").
    QTest::newRow("submit, any case") << "<form><input Type=Submit name=url_go><INPUT TYPE=\"submit\" NAME=\"urlbtn\">"
                                      << QStringList{"", "", "", "", "", ""};
    // The input's type attribute decides whether it is hidden; the word "HiddenGem" in a value
    // does not. The hidden email input takes no role, so only url is filled.
    QTest::newRow("hidden only as the type")
        << "<form><input type=text name=url value=\"HiddenGem\"><input type=HIDDEN name=email>"
        << QStringList{"url", "", "", "", "", ""};
    // An unquoted or quoted name value ends at a closing quote, a space or ">", so the size
    // attribute is not read as part of the name.
    QTest::newRow("value ends at quote, space or >")
        << "<form><input name=\"url\" size=40><input name=email>" << QStringList{"url", "", "email", "", "", ""};
    // When two inputs match the same role, the later one wins: email is replaced by email2. The
    // url input between them is unaffected.
    QTest::newRow("last match wins") << "<form><input name=email><input name=url><input name=email2>"
                                     << QStringList{"url", "", "email2", "", "", ""};
    QTest::newRow("single-quoted name, spaces around =")
        << "<form><input name=url><input name = 'title'><input type='text' NAME=\"email\">"
        << QStringList{"url", "title", "email", "", "", ""};
    // "name=url" inside another attribute's quoted value is not read as a name, so the input's
    // real name "other" matches no role.
    QTest::newRow("name only in another attribute's value")
        << "<form><input value=\"name=url\" name=other>" << QStringList{"", "", "", "", "", ""};
    // A textarea's name must equal a role name as a whole: "urls" is rejected while "Description"
    // takes the description role, regardless of case.
    QTest::newRow("textarea needs the exact name") << "<form><textarea name=urls></textarea><TEXTAREA NAME=Description>"
                                                   << QStringList{"", "", "", "", "Description", ""};
    QTest::newRow("textarea takes url") << "<form><TEXTAREA NAME=url ROWS=2>" << QStringList{"url", "", "", "", "", ""};
    QTest::newRow("select needs the exact name")
        << "<form><select name=sections><option>A</select>" << QStringList{"", "", "", "", "", ""};
    // A select named Catagory takes the category role.
    QTest::newRow("select takes the category")
        << "<form><SELECT NAME=\"Catagory\"><OPTION>A</SELECT>" << QStringList{"", "", "", "", "", "Catagory"};
    // The category role comes only from a select; an input named catagory and a textarea named
    // section both take nothing.
    QTest::newRow("category by select only")
        << "<form><input name=catagory><textarea name=section>" << QStringList{"", "", "", "", "", ""};
    // Other attributes before NAME inside a SELECT tag do not stop the name from being found.
    QTest::newRow("SELECT SIZE=3 NAME=section")
        << "<form><SELECT SIZE=3 NAME=section><OPTION>A</SELECT>" << QStringList{"", "", "", "", "", "section"};
    // Two spaces between SELECT and NAME still find the single-quoted name.
    QTest::newRow("select with two spaces")
        << "<form><SELECT  NAME='section'><OPTION>A</SELECT>" << QStringList{"", "", "", "", "", "section"};
    // An input whose name holds "|" is dropped entirely rather than escaped, while the other
    // inputs are still assigned. Actions holding "|" are percent-encoded instead.
    QTest::newRow("name holding | is not stored")
        << "<form><input name=\"url|x\"><input name=title>" << QStringList{"", "title", "", "", "", ""};
  }
  void roleTable() {
    QFETCH(QString, form);
    QFETCH(QStringList, expected);
    // Compares the six role names in the order url, title, email, name, description, category.
    QCOMPARE(roles(form), expected);
  }

  void hiddenPairs_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("hidden");
    // Pairs are written as "&name=value" in document order, and type, name and value attributes
    // are matched in any case.
    QTest::newRow("pairs in order, any case")
        << "<form><input type=hidden name=a value=1><INPUT TYPE=\"HIDDEN\" NAME=\"b\" VALUE=\"two\">"
        << "&a=1&b=two";
    // A quoted value is read whole, spaces included, and the space is form-encoded as "+".
    QTest::newRow("quoted value taken whole") << "<form><input type=hidden name=title value=\"My Site\">"
                                              << "&title=My+Site";
    // References are decoded first, then the text is form-encoded. Worked through: "Tom&#39;s
    // &amp; Jo+Co 100%" decodes to "Tom's & Jo+Co 100%", and then ' becomes %27, a space becomes
    // +, & becomes %26, + becomes %2B and % becomes %25.
    QTest::newRow("references decoded, then form-encoded")
        << "<form><input type=hidden name=t value='Tom&#39;s &amp; Jo+Co 100%'>"
        << "&t=Tom%27s+%26+Jo%2BCo+100%25";
    // Named references decode regardless of case (&AMP;). Accented letters are encoded as one byte
    // each here, so ó becomes %F3.
    QTest::newRow("named references of every kind") << "<form><input type=hidden name=i value=\"Informaci&oacute;n &AMP; m&aacute;s\">"
                                                   << "&i=Informaci%F3n+%26+m%E1s";
    // A hidden input with no value attribute adds no pair, while an empty value= still adds
    // "&cat=".
    QTest::newRow("no value marker, no pair") << "<form><input type=hidden name=a>"
                                              << "";
    QTest::newRow("empty value") << "<form><input type=\"hidden\" name=\"cat\" value=\"\">"
                                 << "&cat=";
    QTest::newRow("single quotes") << "<form><input type=hidden name=page value='links'>"
                                   << "&page=links";
    // The order of attributes does not matter: the value may come before the type and the name.
    QTest::newRow("value before name") << "<form><input value=7 type=hidden name=id>"
                                       << "&id=7";
    QTest::newRow("single-quoted type, spaces around =") << "<form><input type = 'hidden' name=a value = 1>"
                                                         << "&a=1";
    // A value holding "|" drops its whole pair; the next hidden input is still written.
    QTest::newRow("value holding | is skipped")
        << "<form><input type=hidden name=a value=\"x|y\"><input type=hidden name=b value=2>"
        << "&b=2";
    // The quoted name "a b" becomes "a+b". The unquoted value a&b=c runs up to ">", and its & and
    // = are encoded.
    QTest::newRow("name and value form-encoded") << "<form><input type=hidden name=\"a b\" value=a&b=c>"
                                                 << "&a+b=a%26b%3Dc";
  }
  void hiddenPairs() {
    QFETCH(QString, form);
    QFETCH(QString, hidden);
    // Only the Hidden field is compared; roles and the action are not checked by this test.
    QCOMPARE(AnalyseSubmitForm(form, PageUrl, {}, CategoryTypes).definition[SiteField::Hidden], hidden);
  }

  void actions_data() {
    QTest::addColumn<QString>("formTag");
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<QString>("rewrites");
    QTest::addColumn<QString>("action");  // cgi_url
    QTest::addColumn<QString>("method");
    const QString page = PageUrl;
    // A relative action joins the folder of the page URL, that is /dir/ plus add.cgi.
    QTest::newRow("relative") << "<FORM METHOD=POST ACTION=add.cgi>" << page << ""
                              << "http://www.ffa.com/dir/add.cgi"
                              << "POST";
    QTest::newRow("root") << "<FORM METHOD=POST ACTION=/cgi-bin/add.cgi>" << page << ""
                          << "http://www.ffa.com/cgi-bin/add.cgi"
                          << "POST";
    QTest::newRow("root, quoted") << "<form method=\"post\" action=\"/cgi-bin/add.cgi\">" << page << ""
                                  << "http://www.ffa.com/cgi-bin/add.cgi"
                                  << "POST";
    // From /a/b/page.html the folder is /a/b/, and ../ climbs to /a/, which gives /a/cgi/add.pl.
    QTest::newRow("../ climbs one folder") << "<FORM METHOD=POST ACTION=\"../cgi/add.pl\">"
                                           << "http://www.ffa.com/a/b/page.html"
                                           << ""
                                           << "http://www.ffa.com/a/cgi/add.pl"
                                           << "POST";
    QTest::newRow("beside a page at the root") << "<form method=post action=add.cgi>"
                                               << "http://www.ffa.com/links.html"
                                               << ""
                                               << "http://www.ffa.com/add.cgi"
                                               << "POST";
    // A last path segment without a trailing slash counts as a file, so the folder is the root.
    QTest::newRow("single segment is a file") << "<FORM METHOD=POST ACTION=add.cgi>"
                                              << "http://www.ffa.com/ffa"
                                              << ""
                                              << "http://www.ffa.com/add.cgi"
                                              << "POST";
    // An action that is only a query keeps the page's path and replaces its query.
    QTest::newRow("query only") << "<FORM METHOD=POST ACTION=\"?add=1\">"
                                << "http://www.ffa.com/cgi-bin/ffa.cgi?page=links"
                                << ""
                                << "http://www.ffa.com/cgi-bin/ffa.cgi?add=1"
                                << "POST";
    // An action starting with // takes the page's scheme (https here) and its own host.
    QTest::newRow("another host, same scheme") << "<FORM METHOD=POST ACTION=//cgi.ffa.net/add.cgi>"
                                               << "https://www.ffa.com/p.html"
                                               << ""
                                               << "https://cgi.ffa.net/add.cgi"
                                               << "POST";
    // A mailto action yields no cgi_url and no method; the two fields are cleared together.
    QTest::newRow("mail is no action") << "<FORM METHOD=POST ACTION=\"mailto:me@ffa.com\">" << page << ""
                                       << ""
                                       << "";
    QTest::newRow("page at the root") << "<FORM METHOD=POST ACTION=add.cgi>"
                                      << "http://www.ffa.com/"
                                      << ""
                                      << "http://www.ffa.com/add.cgi"
                                      << "POST";
    QTest::newRow("page without a path") << "<FORM METHOD=POST ACTION=add.cgi>"
                                         << "http://www.ffa.com"
                                         << ""
                                         << "http://www.ffa.com/add.cgi"
                                         << "POST";
    // A "/" inside the page's query does not count as a folder, so the folder stays /cgi-bin/.
    QTest::newRow("query holding /") << "<FORM METHOD=POST ACTION=add.cgi>"
                                     << "http://www.ffa.com/cgi-bin/ffa.cgi?page=a/b"
                                     << ""
                                     << "http://www.ffa.com/cgi-bin/add.cgi"
                                     << "POST";
    QTest::newRow("port kept") << "<FORM METHOD=POST ACTION=add.cgi>"
                               << "http://www.ffa.com:8080/dir/p.html"
                               << ""
                               << "http://www.ffa.com:8080/dir/add.cgi"
                               << "POST";
    QTest::newRow("user and password kept") << "<FORM METHOD=POST ACTION=add.cgi>"
                                            << "http://me:pw@www.ffa.com/dir/p.html"
                                            << ""
                                            << "http://me:pw@www.ffa.com/dir/add.cgi"
                                            << "POST";
    QTest::newRow("https page") << "<FORM METHOD=POST ACTION=add.cgi>"
                                << "https://secure.ffa.com/x/p.html"
                                << ""
                                << "https://secure.ffa.com/x/add.cgi"
                                << "POST";
    // A scheme is recognised regardless of case, and the stored URL writes it in lower case.
    QTest::newRow("HTTP:// is absolute") << "<FORM METHOD=GET ACTION=\"HTTP://x.com/y\">" << page << ""
                                         << "http://x.com/y"
                                         << "GET";
    QTest::newRow("https:// is absolute") << "<FORM METHOD=GET ACTION=https://x.com/y>" << page << ""
                                          << "https://x.com/y"
                                          << "GET";
    // "http" inside a relative path does not make the action absolute; only a leading scheme does.
    QTest::newRow("http inside a relative action") << "<FORM METHOD=POST ACTION=cgi-bin/http-add.cgi>" << page << ""
                                                   << "http://www.ffa.com/dir/cgi-bin/http-add.cgi"
                                                   << "POST";
    QTest::newRow("short action resolved") << "<FORM METHOD=POST ACTION=a.p>" << page << ""
                                           << "http://www.ffa.com/dir/a.p"
                                           << "POST";
    // With either ACTION or METHOD missing, both cgi_url and Method stay empty; the method is
    // never stored on its own.
    QTest::newRow("POST without ACTION") << "<FORM METHOD=POST>" << page << ""
                                         << ""
                                         << "";
    QTest::newRow("ACTION without METHOD") << "<FORM ACTION=add.cgi>" << page << ""
                                           << ""
                                           << "";
    QTest::newRow("empty action") << "<FORM METHOD=POST ACTION=\"\">" << page << ""
                                  << ""
                                  << "";
    QTest::newRow("method quoted lower case") << "<form action=add.cgi method=\"post\">" << page << ""
                                              << "http://www.ffa.com/dir/add.cgi"
                                              << "POST";
    QTest::newRow("method single-quoted") << "<FORM ACTION=add.cgi METHOD='post'>" << page << ""
                                          << "http://www.ffa.com/dir/add.cgi"
                                          << "POST";
    QTest::newRow("spaces around =") << "<form method = \"post\" action = \"add.cgi\">" << page << ""
                                     << "http://www.ffa.com/dir/add.cgi"
                                     << "POST";
    // Any method other than post, such as put, is stored as GET.
    QTest::newRow("another method is GET") << "<form method=\"put\" action=add.cgi>" << page << ""
                                           << "http://www.ffa.com/dir/add.cgi"
                                           << "GET";
    QTest::newRow("single-quoted action") << "<form method=post action='add.cgi'>" << page << ""
                                          << "http://www.ffa.com/dir/add.cgi"
                                          << "POST";
    // &amp; in the action is decoded to a plain & before the URL is stored.
    QTest::newRow("references in the action") << "<form method=post action=\"add.cgi?a=1&amp;b=2\">" << page << ""
                                              << "http://www.ffa.com/dir/add.cgi?a=1&b=2"
                                              << "POST";
    QTest::newRow("rewrite for relative")
        << "<FORM METHOD=POST ACTION=add.cgi>" << page << "ffa.com=ffa.net, www.ffa.com=www.ffa.net"
        << "http://www.ffa.net/dir/add.cgi"
        << "POST";
    // The port survives a host rewrite: a root action on host:81 keeps :81 on the new host.
    QTest::newRow("rewrite for root") << "<FORM METHOD=POST ACTION=/add.cgi>"
                                      << "http://ffa.com:81/"
                                      << "ffa.com=ffa.net"
                                      << "http://ffa.net:81/add.cgi"
                                      << "POST";
    // Rewrites apply only to actions resolved against the page; an absolute action keeps its own
    // host.
    QTest::newRow("no rewrite for absolute")
        << "<FORM METHOD=POST ACTION=http://www.ffa.com/add.cgi>" << page << "www.ffa.com=www.ffa.net"
        << "http://www.ffa.com/add.cgi"
        << "POST";
    QTest::newRow("rewrite matches case") << "<FORM METHOD=POST ACTION=add.cgi>"
                                          << "http://WWW.FFA.COM/dir/p.html"
                                          << "www.ffa.com=www.ffa.net"
                                          << "http://www.ffa.com/dir/add.cgi"
                                          << "POST";
    // "|" in an action is percent-encoded as %7C, unlike names and values, which are dropped for
    // it.
    QTest::newRow("action holding | is encoded") << "<FORM METHOD=POST ACTION=\"add.cgi|x\">" << page << ""
                                                 << "http://www.ffa.com/dir/add.cgi%7Cx"
                                                 << "POST";
    // A second FORM tag before the first one closes is ignored, so its method and action are never
    // read.
    QTest::newRow("a nested form tag is ignored")
        << "<FORM METHOD=POST ACTION=a.cgi><FORM METHOD=GET ACTION=b.cgi>" << page << ""
        << "http://www.ffa.com/dir/a.cgi"
        << "POST";
  }
  void actions() {
    QFETCH(QString, formTag);
    QFETCH(QString, pageUrl);
    QFETCH(QString, rewrites);
    QFETCH(QString, action);
    QFETCH(QString, method);
    // The Context holds no taken site names and the host rules parsed from the row's rewrite
    // string.
    const Context context{{}, parseActionHostRewrites(rewrites)};
    const SiteDefinition def =
        AnalyseSubmitForm(formTag + "<input name=url>", pageUrl, context, CategoryTypes).definition;
    QCOMPARE(def[SiteField::cgi_url], action);
    QCOMPARE(def[SiteField::Method], method);
  }

  void hostRewriteSetting() {
    // Rules are comma-separated "from=to" pairs with spaces trimmed. Entries missing "=", or with
    // either side empty, are dropped, and a trailing comma adds nothing.
    QCOMPARE(parseActionHostRewrites(" a.com = b.com ,www.a.com=www.b.com,broken,=x.com,y.com=,"),
             (QList<HostRewrite>{{"a.com", "b.com"}, {"www.a.com", "www.b.com"}}));
    QVERIFY(parseActionHostRewrites("").isEmpty());
  }

  void blockScan_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("blocks");  // text, "+" prefixed when it qualifies
    const int wb = int(Variant::Workbench), cr = int(Variant::Crawler);
    // A block runs from its <form tag to just before </form>, so text outside the form and the end
    // tag itself are excluded.
    QTest::newRow("up to its end tag") << "ab<FORM x><input name=url></FORM>cd" << wb
                                       << QStringList{"+<FORM x><input name=url>"};
    QTest::newRow("any case") << "<FoRm><INPUT NAME=\"Url\">\n</fOrM>" << wb
                              << QStringList{"+<FoRm><INPUT NAME=\"Url\">\n"};
    // A form that is never closed runs to the end of the page.
    QTest::newRow("unclosed: to the end of the page")
        << "<form><input name=url size=9>" << wb << QStringList{"+<form><input name=url size=9>"};
    QTest::newRow("in order, qualifying or not")
        << "<form>q</form> <form><input name=url></form><form name=x><INPUT NAME=\"URL2\"></form>" << wb
        << QStringList{"<form>q", "+<form><input name=url>", "+<form name=x><INPUT NAME=\"URL2\">"};
    // The nested FORM tag is ignored and the first </FORM> ends the outer form, so url2 falls
    // outside every block.
    QTest::newRow("a nested form tag is ignored, its end tag ends the form")
        << "<FORM 1><FORM 2><input name=url></FORM><input name=url2></FORM>" << wb
        << QStringList{"+<FORM 1><FORM 2><input name=url>"};
    // The same NEWURL form qualifies only under the crawler variant, as the next row shows.
    QTest::newRow("NEWURL for the crawler only, workbench")
        << "<form><input name=newurl></form>" << wb << QStringList{"<form><input name=newurl>"};
    QTest::newRow("NEWURL for the crawler only, crawler")
        << "<form><input name=\"newurl\"></form>" << cr << QStringList{"+<form><input name=\"newurl\">"};
    // A "<FORM" with no closing ">" produces no block at all.
    QTest::newRow("a form tag never closed is none") << "ab<FORM" << wb << QStringList{};
    QTest::newRow("single-quoted, spaces around =")
        << "<form><input name = 'URL'></form>" << wb << QStringList{"+<form><input name = 'URL'>"};
    QTest::newRow("not inside another attribute")
        << "<form><input value=\"name=url\"></form>" << wb << QStringList{"<form><input value=\"name=url\">"};
    QTest::newRow("no form") << "<html><input name=url></html>" << wb << QStringList{};
    // Forms inside comments, scripts and the raw-text elements below are skipped as a browser
    // would skip them, so only real forms produce blocks.
    QTest::newRow("a commented form is none")
        << "<!-- <form method=post action=\"old.cgi\"><input name=url></form> --><form><input name=url></form>" << cr
        << QStringList{"+<form><input name=url>"};
    QTest::newRow("a form written by a script is none")
        << "<script>document.write('<form><input name=url></form>');</script><form><input name=title></form>" << wb
        << QStringList{"<form><input name=title>"};
    // A </form> inside a comment does not end the form, and the comment stays inside the block's
    // text.
    QTest::newRow("an end tag in a comment ends nothing")
        << "<form><!-- </form> --><input name=url></form>" << wb
        << QStringList{"+<form><!-- </form> --><input name=url>"};
    // "--!>" closes a comment, so the commented form is skipped and the next form starts a block.
    QTest::newRow("a comment closed by --!>")
        << "<!-- <form><input name=url></form> --!><form><input name=x></form>" << wb << QStringList{"<form><input name=x>"};
    // Text inside a textarea is not markup, so its input does not qualify the form.
    QTest::newRow("an input in a text area qualifies nothing")
        << "<form><textarea><input name=url></textarea></form>" << wb
        << QStringList{"<form><textarea><input name=url></textarea>"};
    for (const char *element : {"iframe", "noframes", "noembed", "noscript", "xmp"})
      QTest::addRow("a form in %s is none", element)
          << QString("<%1><form><input name=url></form></%1><form><input name=title></form>").arg(element) << wb
          << QStringList{"<form><input name=title>"};
    // Everything after <plaintext> is text, so the later form yields no block.
    QTest::newRow("a form after plaintext is none")
        << "<form><input name=title></form><plaintext><form><input name=url></form>" << wb
        << QStringList{"<form><input name=title>"};
    // Inside "<!--" in a script, a "<script>" makes the next "</script>" leave only that inner
    // part. The script goes on until the final "</script>", so the form in it stays script text.
    QTest::newRow("a form in a script's escaped part is none")
        << "<script><!--<script>w('</script><form><input name=url></form>')--></script><form><input name=title></form>"
        << wb << QStringList{"<form><input name=title>"};
  }
  void blockScan() {
    QFETCH(QString, page);
    QFETCH(int, variant);
    QFETCH(QStringList, blocks);
    QStringList seen;
    for (const FormBlock &block : readForms(page, PageUrl, Variant(variant)).blocks)
      seen << (block.qualifies ? "+" : "") + page.mid(block.start, block.end - block.start);
    QCOMPARE(seen, blocks);
  }

  // The early stops: the auto extractor's at the end of a form holding a
  // URL input, the crawler's at the end of any form; an end tag in a
  // comment or a script ends none. The chunks are fed one by one; the
  // number of the chunk that ended the form, or -1.
  void formEndWatch_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("endsAt");
    const int wb = int(Variant::Workbench), cr = int(Variant::Crawler);
    // The first form has only q, so the workbench keeps going. The end tag split over "</fo" and
    // "rm>" is recognised once complete, which gives 3.
    QTest::newRow("workbench: the form with the URL input")
        << wb << QList<QByteArray>{"<form><input name=q></form>", "<form><input name=url>", "</fo", "rm>"} << 3;
    QTest::newRow("crawler: the first form") << cr << QList<QByteArray>{"<form><input name=q>", "</FORM>"} << 1;
    // Chunk 0 is a comment and chunk 1 a script, so neither ends the form; the real end tag in
    // chunk 2 does.
    QTest::newRow("crawler: an end tag in a comment")
        << cr << QList<QByteArray>{"<form><!-- </form> -->", "<script>x='</form>'</script>", "</form>"} << 2;
    // An end tag with no open form reports nothing, so the result stays -1.
    QTest::newRow("crawler: an end tag without a form") << cr << QList<QByteArray>{"</form><p>"} << -1;
  }
  void formEndWatch() {
    QFETCH(int, variant);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, endsAt);
    // The watch keeps its state across feed calls, which is how an end tag split over two chunks
    // is still found.
    FormEndWatch watch{Variant(variant)};
    int ended = -1;
    // Feeding stops at the first true, so chunks after the stop are never fed.
    for (int n = 0; n < chunks.size() && ended < 0; ++n)
      if (watch.feed(chunks[n])) ended = n;
    QCOMPARE(ended, endsAt);
  }

  // The pages of forms a browser reads otherwise than a text search: what is
  // stored is what a browser would post.
  void readAsABrowserReads_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");
    const QString dir = "http://www.ffa.com/dir/";
    QTest::newRow("an action in a comment")
        << "<form method=post action=\"add.cgi\"><!-- was: <form method=post "
           "action=\"http://old.example/cgi-bin/add.cgi\"> --><input name=url> <input name=title></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url", "Title_Name=title"};
    QTest::newRow("a commented form before the real one")
        << "<!-- <form method=post action=\"old.cgi\"><input name=url></form> --><form method=post "
           "action=\"add.cgi\"><input name=url><input name=email></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url", "Email_Name=email"};
    QTest::newRow("a form written by a script")
        << "<script>document.write('<form method=get action=\"/search\"><input name=url></form>');</script>"
           "<form method=post action=\"add.cgi\"><input name=url></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url"};
    // Only c=3 counts: the hidden inputs inside the comment, the textarea's text and the title
    // attribute's value are not inputs.
    QTest::newRow("hidden inputs in a comment, a text area and a value")
        << "<form method=post action=add.cgi><input name=url><!-- <input type=hidden name=a value=1> -->"
           "<textarea name=description><input type=hidden name=b value=2></textarea>"
           "<input name=title title=\"<input type=hidden name=x value=1>\"><input type=hidden name=c value=3></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url", "Title_Name=title",
                       "Desc_Name=description", "Hidden=&c=3"};
    // The nested form's GET and /other.cgi change nothing, and its </form> closes the first form.
    QTest::newRow("a nested form sets nothing")
        << "<form method=post action=add.cgi><input name=url><form method=get action=\"/other.cgi\"></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url"};
    // Options inside the comment are not read, leaving only "Links", so no category type is found
    // and no Cat_Type line appears.
    QTest::newRow("options in a comment count for no category")
        << "<form method=post action=add.cgi><input name=url><select name=section><!-- <option>Business"
           "<option>Computers<option>Education<option>Entertainment<option>Government<option>Personal"
           "<option>Miscellaneous --><option>Links</select></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url", "Catagory_Name=section"};
    const QString hidden6k(6 * 1024, u'v');
    // A 6 KB hidden value is kept whole in the Hidden field, with no truncation at this size.
    QTest::newRow("a 6 KB hidden value")
        << "<form method=post action=add.cgi><input type=hidden name=state value=\"" + hidden6k +
               "\"><input name=url></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url", "Hidden=&state=" + hidden6k};
    // About 3 KB of script, written with references as pages write it.
    QString onsubmit;
    // 100 repeats of the script text make about 3 KB of attribute with &quot; references, which
    // must be passed over to reach the action after it.
    for (int n = 0; n < 100; ++n) onsubmit += "if (f.url.value == &quot;&quot;) return false; ";
    QTest::newRow("a 3 KB onsubmit")
        << "<form method=post onsubmit=\"" + onsubmit + "\" action=add.cgi><input name=url></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url"};
    // The input written inside the quoted value is plain text: it is form-encoded into preview's
    // value and adds no pair of its own.
    QTest::newRow("a hidden value holding an input")
        << "<form method=post action=add.cgi><input name=url><input type=hidden name=preview value=\"" +
               QString(5 * 1024, u'p') + "<input type=hidden name=evil value=1>\"></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url",
                       "Hidden=&preview=" + QString(5 * 1024, u'p') + "%3Cinput+type%3Dhidden+name%3Devil+value%3D1%3E"};
    // Comments, <?x?>, <!x> and "</ option>" between options are left out of the option texts, so
    // "Gov<!-- -->ernment" reads as Government. All seven set-1 names are found, giving Cat1.
    QTest::newRow("options beside a comment, a declaration and </ option>")
        << "<form method=post action=add.cgi><input name=url><select name=section>"
           "<option>Business<!-- main --></option><option>Computers<?x?></option><option>Education<!x>"
           "<option>Entertainment</ option><option>Gov<!-- -->ernment<option>Personal<option>Miscellaneous<!-- last -->"
           "</select></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url", "Catagory_Name=section",
                       "Cat_Type=Cat1"};
    QTest::newRow("a form in noscript is no form")
        << "<noscript><form method=get action=old.cgi><input name=url></form></noscript>"
           "<form method=post action=add.cgi><input name=url></form>"
        << QStringList{"cgi_url=" + dir + "add.cgi", "Method=POST", "Url_Name=url"};
    QTest::newRow("the action joined to the page's base")
        << "<html><head><base href=\"http://host.example/\"></head><body><form method=post "
           "action=\"cgi-bin/ffa.pl\"><input name=url></form>"
        << QStringList{"cgi_url=http://host.example/cgi-bin/ffa.pl", "Method=POST", "Url_Name=url"};
    // A base tag placed after the form still applies, so the whole page is searched for it. The
    // root-relative href turns the action into /cgi-bin/ffa.pl.
    QTest::newRow("a base given after the form counts too")
        << "<form method=post action=\"ffa.pl\"><input name=url></form><base href=\"/cgi-bin/\">"
        << QStringList{"cgi_url=http://www.ffa.com/cgi-bin/ffa.pl", "Method=POST", "Url_Name=url"};
    // A relative base is first resolved against the page: /dir/ plus ../cgi/ gives /cgi/, and
    // a.cgi joins that folder.
    QTest::newRow("a relative base")
        << "<base href=\"../cgi/\"><form method=post action=\"a.cgi\"><input name=url></form>"
        << QStringList{"cgi_url=http://www.ffa.com/cgi/a.cgi", "Method=POST", "Url_Name=url"};
    // The Latin-1 decode keeps the raw UTF-8 bytes of é, and with the utf-8 meta they are
    // percent-encoded as %C3%A9 in both the path and the query.
    QTest::newRow("a UTF-8 page: letters in the path and the query as UTF-8")
        << QString::fromLatin1("<meta charset=utf-8><form method=post action=\"caf\xC3\xA9/a.cgi?q=\xC3\xA9\">"
                               "<input name=url></form>")
        << QStringList{"cgi_url=http://www.ffa.com/dir/caf%C3%A9/a.cgi?q=%C3%A9", "Method=POST", "Url_Name=url"};
  }
  void readAsABrowserReads() {
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    const QString pageUrl = "http://www.ffa.com/dir/page.html";
    // toLatin1 turns each character back into one byte, so the pages built with fromLatin1 reach
    // the analyser with their original bytes.
    const WorkbenchAnalysis analysis = FindSubmitForm(page.toLatin1(), pageUrl, {}, CategoryTypes);
    QVERIFY(analysis.formFound);
    // Every expected list is prefixed with the site name taken from the host and the page URL as
    // Site_Url.
    QCOMPARE(describe(analysis.definition), (QStringList{"Site_Name=ffa", "Site_Url=" + pageUrl} + expected));
  }

  void optionTexts_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("options");
    // Option values come first in the list, then every option's text, so "a" is listed before
    // "Alpha" and "Beta".
    QTest::newRow("values first, then texts")
        << "<form><select name=section><option value=a>Alpha<option>Beta</select>" << QStringList{"a", "Alpha", "Beta"};
    // &nbsp; ends the text, so " Web&nbsp;Stuff" gives "Web" once the leading space is cut, and an
    // option holding only &nbsp; adds nothing.
    QTest::newRow("&nbsp; and a leading space cut")
        << "<form><select name=x><option> Web&nbsp;Stuff<option>&nbsp;</select>" << QStringList{"Web"};
    QTest::newRow("options with attributes count")
        << "<form><select name=x><option>One<option selected>Two<option value=3>Three</select>"
        << QStringList{"3", "One", "Two", "Three"};
    // Line breaks and spaces around option texts are trimmed. The value Computers and the text
    // Computers both appear because repeated entries are not merged.
    QTest::newRow("XHTML options, closed, one per line")
        << "<form><select name=\"section\">\r\n<option selected=\"selected\">Business</option>\r\n"
           "<option value='Computers'>\r\n  Computers\r\n</option></select>"
        << QStringList{"Computers", "Business", "Computers"};
    QTest::newRow("references decoded") << "<form><select name=x><option>Home &amp; Garden</select>"
                                        << QStringList{"Home & Garden"};
    QTest::newRow("unclosed select runs to the end of the buffer")
        << "<form><select name=x><option>One<option>Two" << QStringList{"One", "Two"};
    // Comments are cut out of an option's text, joining "Tw" and "o", and a comment left open at
    // the end adds nothing.
    QTest::newRow("the last option beside a comment at the end")
        << "<form><select name=x><option>One<option>Tw<!-- x -->o<!-- y" << QStringList{"One", "Two"};
    QTest::newRow("text outside options is none")
        << "<form><select name=x>Pick<option>One</select>" << QStringList{"One"};
    // The options of every select in the form are added in order.
    QTest::newRow("two selects") << "<form><select name=a><option>A</select><select name=b><option>B</select>"
                                 << QStringList{"A", "B"};
  }
  void optionTexts() {
    QFETCH(QString, form);
    QFETCH(QStringList, options);
    QCOMPARE(AnalyseSubmitForm(form, PageUrl, {}, CategoryTypes).optionList, options);
  }

  void categoryType_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("catType");
    const QStringList set3 = categorysets::names(3), set2 = categorysets::names(2), set1 = categorysets::names(1);
    // Swapping "Web Stuff" for "Web_Stuff" makes the type fall to 1, so every set-1 name must also
    // be in set 2; the lower type is found when a higher one fails.
    QStringList set2Underscore = set2;
    set2Underscore.replace(set2.indexOf("Web Stuff"), "Web_Stuff");
    QTest::newRow("all 30 names: type 3") << set3 << "Cat3";
    QTest::newRow("set 2") << set2 << "Cat2";
    QTest::newRow("Web_Stuff cannot give type 2") << set2Underscore << "Cat1";
    QTest::newRow("set 1") << set1 << "Cat1";
    // A name counts when it appears inside a longer option text, such as "Personal Pages".
    QTest::newRow("names inside longer texts")
        << QStringList{"Business Opportunities", "Computers & Internet", "Education", "Entertainment", "Government",
                       "Personal Pages",         "Miscellaneous Stuff"}
        << "Cat1";
    // Matching is case-sensitive, so "business" misses Business and no type is found.
    QTest::newRow("case counts") << QStringList{"business",   "Computers", "Education",    "Entertainment",
                                                "Government", "Personal",  "Miscellaneous"}
                                 << "";
    // With one set-1 name missing, no set is complete and Cat_Type stays empty.
    QTest::newRow("one name missing leaves Cat_Type") << set1.mid(1) << "";
  }
  void categoryType() {
    QFETCH(QStringList, options);
    QFETCH(QString, catType);
    // The form always has a url input and a select named catagory, so the only thing that varies
    // between rows is the option texts.
    QString form = "<form><input name=url><select name=catagory>";
    for (const QString &option : options) form += "<option>" + option;
    form += "</select>";
    const WorkbenchAnalysis analysis = AnalyseSubmitForm(form, PageUrl, {}, CategoryTypes);
    QCOMPARE(analysis.definition[SiteField::Cat_Type], catType);
    // categoryType is 0 when there is no type; otherwise it is the last digit, so "Cat2" gives 2.
    QCOMPARE(analysis.categoryType, catType.isEmpty() ? 0 : catType.right(1).toInt());
    QCOMPARE(analysis.definition[SiteField::Catagory_Name], QString("catagory"));
    // With no value attributes, the option list is exactly the texts in their given order.
    QCOMPARE(analysis.optionList, options);
  }

  void naming_data() {
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("name");
    QTest::newRow("free") << "http://www.ffa.com/x" << QStringList{"links"} << "ffa";
    // When the base name is taken, the lowest free number is appended, giving ffa1.
    QTest::newRow("taken") << "http://www.ffa.com/x" << QStringList{"ffa"} << "ffa1";
    // A taken name counts when the base appears anywhere inside it, regardless of case, so
    // "Buffalo" blocks ffa.
    QTest::newRow("inside a longer name, case ignored") << "http://www.ffa.com/" << QStringList{"Buffalo"} << "ffa1";
    // ffa, FFA1 and ffa2x all count as taken, so 3 is the first number left.
    QTest::newRow("numbers taken too") << "http://ffa.net/" << QStringList{"ffa", "FFA1", "ffa2x"} << "ffa3";
    QTest::newRow("no www") << "http://links.ffa.com/" << QStringList{} << "links";
    QTest::newRow("www. anywhere drops four characters") << "http://my.www.site.com/" << QStringList{} << "ww";
    // A host without a dot gives an empty name, even though "links" is the only taken name.
    QTest::newRow("host without a dot") << "http://localhost/ffa" << QStringList{"links"} << "";
    // An IP address is cut at its first dot, and the port plays no part.
    QTest::newRow("address") << "http://127.0.0.1:8741/ffa/7/" << QStringList{} << "127";
    // Characters other than letters, digits, "-" and "_" are removed: "ffa=x|y!_-1" becomes
    // "ffaxy_-1".
    QTest::newRow("only letters, digits, - and _") << "http://ffa=x|y!_-1.com/" << QStringList{} << "ffaxy_-1";
  }
  void naming() {
    QFETCH(QString, pageUrl);
    QFETCH(QStringList, names);
    QFETCH(QString, name);
    QCOMPARE(sitenaming::numberedSiteName(sitenaming::baseSiteName(pageUrl), names), name);
    const Context context{names, {}};
    // The same naming is checked through AnalyseSubmitForm, with the taken names passed in the
    // Context.
    QCOMPARE(AnalyseSubmitForm("<form><input name=url>", pageUrl, context, CategoryTypes).definition.name, name);
  }

  // Rows site name, page URL, action, name, email, URL, title, category,
  // type, method and hidden of each form the crawler analyses.
  void crawlerVariant_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QList<QStringList>>("forms");
    const QString url = "http://www.ffa.com/ffa/";
    // The q form does not qualify and yields no table. NEWURL takes the url row and the crawler
    // reads the action from the second form.
    QTest::newRow("NEWURL qualifies, q does not")
        << "<form method=get action=s.cgi><input name=q></form><FORM METHOD=POST ACTION=add.cgi><INPUT "
           "NAME=newurl></FORM>"
        << QList<QStringList>{{"ffa", url, "http://www.ffa.com/ffa/add.cgi", "", "", "newurl", "", "", "", "POST", ""}};
    // The "<INPUT" inside the quoted value is not a tag, so no email role appears and the whole
    // value is encoded into the hidden pair.
    QTest::newRow("a < inside a value is no tag")
        << "<form method=post action=add.cgi><input name=url><INPUT TYPE=\"hidden\" NAME=\"note\" VALUE=\"<INPUT "
           "NAME=email>\"></form>"
        << QList<QStringList>{{"ffa", url, "http://www.ffa.com/ffa/add.cgi", "", "", "url", "", "", "", "POST",
                               "&note=%3CINPUT+NAME%3Demail%3E"}};
    QTest::newRow("a commented form is none")
        << "<!-- <form method=post action=\"old.cgi\"><input name=url></form> --><form method=post "
           "action=\"add.cgi\"><input name=url><input name=email></form>"
        << QList<QStringList>{{"ffa", url, "http://www.ffa.com/ffa/add.cgi", "", "email", "url", "", "", "", "POST", ""}};
    QStringList set3Options;
    for (const QString &name : categorysets::names(3)) set3Options << "<option>" + name;
    // The category type is written into the table as the string "Cat3".
    QTest::newRow("type written as Cat3") << "<form method=post action=add.cgi><input name=url><select name=section>" +
                                                 set3Options.join("") + "</select></form>"
                                          << QList<QStringList>{{"ffa", url, "http://www.ffa.com/ffa/add.cgi", "", "",
                                                                 "url", "", "section", "Cat3", "POST", ""}};
    // The second form sees Business, Computers and Education from the first form through the
    // shared pass. Added to its own four names, that makes all seven of set 1, so it gets Cat1.
    QTest::newRow("a later form sees the earlier forms' options; method carried")
        << "<form method=get action=one.cgi><input name=url><select name=x><option>Business<option>Computers"
           "<option>Education</select></form>"
           "<form><input name=url><input name=title><select name=catagory><option>Entertainment<option>Government"
           "<option>Personal<option>Miscellaneous</select></form>"
        << QList<QStringList>{{"ffa", url, "http://www.ffa.com/ffa/one.cgi", "", "", "url", "", "", "", "GET", ""},
                              {"ffa", url, "", "", "", "url", "title", "catagory", "Cat1", "GET", ""}};
  }
  void crawlerVariant() {
    QFETCH(QString, page);
    QFETCH(QList<QStringList>, forms);
    using namespace formvariables;
    QList<QStringList> seen;
    // Picks the eleven rows named in the comment above crawlerVariant_data, in that order, for
    // each form's table.
    for (const QStringList &rows : crawlPage(page, "http://www.ffa.com/ffa/"))
      seen << QStringList{rows[SiteNameRow], rows[SiteUrlRow], rows[CgiUrlRow], rows[NameRow],
                          rows[EmailRow],    rows[UrlRow],     rows[TitleRow],  rows[CatagoryRow],
                          rows[CatTypeRow],  rows[MethodRow],  rows[HiddenRow]};
    QCOMPARE(seen, forms);
  }

  // The crawler's second pass holds the option texts of every form analysed
  // on the page, each read once.
  void secondPassGrowsFormByForm() {
    const QString typed = "<form><input name=url><select name=section><option>Business</select>";
    SecondPass pass;
    // The first call adds Business to the pass; its result is not kept.
    analyseForm(typed, PageUrl, {}, pass);
    const FormAnalysis second = analyseForm(typed + "<!-- <select><option>Computers</select> -->", PageUrl, {}, pass);
    // Each form adds its own reading of Business, so Business appears twice. Computers sits in a
    // comment and is never added.
    QCOMPARE(pass.optionTexts, (QStringList{"Business", "Business"}));
    QVERIFY(second.names.has("Business"));
    QVERIFY(!second.names.has("Computers"));
    // AnalyseSubmitForm carries no state between calls, so a second identical call gives the same
    // definition and an option list holding only Business.
    const WorkbenchAnalysis a = AnalyseSubmitForm(typed, PageUrl, {}, CategoryTypes);
    const WorkbenchAnalysis b = AnalyseSubmitForm(typed, PageUrl, {}, CategoryTypes);
    QCOMPARE(describe(a.definition), describe(b.definition));
    QCOMPARE(b.optionList, QStringList{"Business"});
  }

  void rowsOfDefinition() {
    SiteDefinition def;
    def.name = "ffa";
    def[SiteField::Url_Name] = "url";
    def[SiteField::Hidden] = "&a=1";
    def[SiteField::Key16_Name] = "k16";
    // "GET" stands for the method row's current value, which rowsOf keeps when the definition has
    // no action. Key16_Name goes to the last row.
    QStringList rows = formvariables::rowsOf(def, "GET");
    QCOMPARE(rows.size(), formvariables::RowCount);
    QCOMPARE(rows[formvariables::SiteNameRow], QString("ffa"));
    QCOMPARE(rows[formvariables::UrlRow], QString("url"));
    QCOMPARE(rows[formvariables::MethodRow], QString("GET"));  // no action: the row keeps its value
    QCOMPARE(rows[formvariables::HiddenRow], QString("&a=1"));
    QCOMPARE(rows.last(), QString("k16"));
    def[SiteField::cgi_url] = "http://x.com/a.cgi";
    // Once the definition has an action and is marked as post, the method row becomes POST
    // whatever value was passed in.
    def.setPost(true);
    QCOMPARE(formvariables::rowsOf(def, "GET")[formvariables::MethodRow], QString("POST"));
  }

  void fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<QStringList>("siteNames");
    QTest::addColumn<QStringList>("expected");
    // The taken name "Buffalo" does not contain linkomatic, so the base name is used unchanged.
    QTest::newRow("upper case, unquoted, radio sections")
        << "links-classic.html"
        << "http://www.linkomatic.com/links/links.html" << QStringList{"Buffalo"}
        << QStringList{"Site_Name=linkomatic",
                       "Site_Url=http://www.linkomatic.com/links/links.html",
                       "cgi_url=http://www.linkomatic.com/cgi-bin/links/links.cgi",
                       "Method=POST",
                       "Url_Name=url",
                       "Title_Name=title",
                       "Email_Name=email",
                       "Hidden=&page=links"};
    QTest::newRow("lower case, quoted, search form first, 30 categories")
        << "ffa-lowercase.html"
        << "http://www.netlinkz.net/ffa/index.html" << QStringList{}
        << QStringList{"Site_Name=netlinkz",
                       "Site_Url=http://www.netlinkz.net/ffa/index.html",
                       "cgi_url=http://www.netlinkz.net/ffa/add.cgi",
                       "Method=POST",
                       "Url_Name=url",
                       "Title_Name=title",
                       "Email_Name=email",
                       "Your_Name=name",
                       "Desc_Name=description",
                       "Catagory_Name=catagory",
                       "Cat_Type=Cat3",
                       "Hidden=&action=add"};
    // "Buffalo-Links" contains ffa regardless of case, so the name becomes ffa1.
    QTest::newRow("single quotes, newsletter form first, seven categories")
        << "ffa-mixedquotes.html"
        << "http://ffa.freelinks2000.com/pages/ffa.htm" << QStringList{"Buffalo-Links", "links"}
        << QStringList{"Site_Name=ffa1",
                       "Site_Url=http://ffa.freelinks2000.com/pages/ffa.htm",
                       "cgi_url=http://ffa.freelinks2000.com/pages/add.cgi",
                       "Method=POST",
                       "Url_Name=url",
                       "Title_Name=sitetitle",
                       "Email_Name=from",
                       "Your_Name=realname",
                       "Catagory_Name=section",
                       "Cat_Type=Cat1",
                       "Hidden=&page=links"};
    // The first qualifying form wins; the second form on the page is not read.
    QTest::newRow("GET, quoted capitals, port, ten categories, second form ignored")
        << "classifieds-get.html"
        << "http://www.adpost2001.com:8080/classifieds/post.html" << QStringList{}
        << QStringList{"Site_Name=adpost2001",
                       "Site_Url=http://www.adpost2001.com:8080/classifieds/post.html",
                       "cgi_url=http://www.adpost2001.com:8080/classifieds/post.cgi",
                       "Method=GET",
                       "Url_Name=URL",
                       "Title_Name=TITLE",
                       "Email_Name=EMAIL",
                       "Desc_Name=DESCRIPTION",
                       "Catagory_Name=SECTION",
                       "Cat_Type=Cat2",
                       "Hidden=&cat=&mode=new+ad"};
    // The workbench passes over the NEWURL form. crawlerOnFixture shows the crawler taking both
    // forms from this same file.
    QTest::newRow("NEWURL form passed over, category type unknown")
        << "ffa-twoforms.html"
        << "http://www.1stfreelinks.com/ffa/" << QStringList{}
        << QStringList{"Site_Name=1stfreelinks",
                       "Site_Url=http://www.1stfreelinks.com/ffa/",
                       "cgi_url=http://www.1stfreelinks.com/cgi-bin/ffa.cgi",
                       "Method=POST",
                       "Url_Name=url",
                       "Title_Name=title",
                       "Email_Name=email",
                       "Catagory_Name=catagory",
                       "Hidden=&form=bottom"};
    // The action's path goes in UTF-8, its query in the page's own bytes,
    // as a browser sends them from this page.
    QTest::newRow("a windows-1252 page, letters in the action's path and query")
        << "ffa-windows1252.html"
        << "http://www.cafe.example/ffa/index.html" << QStringList{}
        << QStringList{"Site_Name=cafe",
                       "Site_Url=http://www.cafe.example/ffa/index.html",
                       "cgi_url=http://www.cafe.example/ffa/caf%C3%A9/ajout.cgi?rubrique=g%E9n%E9ral&%80=1",
                       "Method=POST",
                       "Url_Name=url",
                       "Title_Name=title",
                       "Email_Name=email",
                       "Catagory_Name=catagory",
                       "Cat_Type=Cat1",
                       "Hidden=&saison=%E9t%E9"};
    // With no qualifying form, formFound is false and describe gives an empty list, so not even a
    // site name is written.
    QTest::newRow("no form with a URL variable") << "guestbook.html"
                                                 << "http://www.example.com/gb.html" << QStringList{} << QStringList{};
  }
  void fixtures() {
    QFETCH(QString, file);
    QFETCH(QString, pageUrl);
    QFETCH(QStringList, siteNames);
    QFETCH(QStringList, expected);
    // The Context carries the row's taken site names and no host rules.
    const WorkbenchAnalysis analysis = FindSubmitForm(fixture(file), pageUrl, {siteNames, {}}, CategoryTypes);
    QCOMPARE(analysis.formFound, !expected.isEmpty());
    QCOMPARE(describe(analysis.definition), expected);
  }

  // The crawler finds two tables in this file: first the NEWURL form with no type, then the url
  // form. The second table gets Cat2 from the options gathered across both forms, while the
  // workbench, reading the second form alone, finds no type.
  void crawlerOnFixture() {
    using namespace formvariables;
    const QList<QStringList> tables =
        crawlPage(QString::fromLatin1(fixture("ffa-twoforms.html")), "http://www.1stfreelinks.com/ffa/");
    QCOMPARE(tables.size(), 2);
    QCOMPARE(tables[0][UrlRow], QString("newurl"));
    QCOMPARE(tables[0][CatagoryRow], QString("section"));
    QCOMPARE(tables[0][CatTypeRow], QString());
    QCOMPARE(tables[0][HiddenRow], QString("&form=top"));
    QCOMPARE(tables[1][UrlRow], QString("url"));
    QCOMPARE(tables[1][CatTypeRow], QString("Cat2"));
    QCOMPARE(tables[1][HiddenRow], QString("&form=bottom"));
  }
};

// Runs the tests under QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFormAnalyser)
#include "test_formanalyser.moc"
