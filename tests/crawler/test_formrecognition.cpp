/*
 * Checks how FfaFormRecognition turns forms on crawled pages into sites of a CrawlerSiteList. Each
 * row compares the saved list's lines, its KeyList of names and whether each page added a site.
 * FindForms() returns a PageRecognition whose step() is called until it returns true, then saved()
 * tells whether a site was added. One recogniser and list serve all pages of a row, so earlier
 * pages affect later names and duplicate checks. ffaPage(), line() and usual() build the usual
 * form and the exact pipe-separated line it should become. The last tests cover stepwise
 * recognition of a long page and the signals and rows shown in the window.
 */
#include <QSignalSpy>
#include <QTest>

#include "crawler/core/crawlersitelist.h"
#include "crawler/core/crawlpage.h"
#include "crawler/core/ffaformrecognition.h"

namespace {

struct Page {
  QString url;
  QByteArray body;
};
using Pages = QList<Page>;

// The rows map a select holding Set1, Set2 or Set3 to Cat1, Cat2 or Cat3. Matching is on the
// option texts, so Set2 with "Web_Stuff" for "Web Stuff" still holds all of Set1 and is expected
// to give Cat1.
const QStringList Set1 = {"Business",   "Computers", "Education",    "Entertainment",
                          "Government", "Personal",  "Miscellaneous"};
const QStringList Set2 = {"Business", "Computers", "Education",  "Entertainment", "Government",
                          "Personal", "Health",    "Recreation", "Web Stuff",     "Miscellaneous"};
const QStringList Set3 = {"Automotive", "Business",      "Communications", "Community",     "Computers",
                          "Consumer",   "Education",     "Employment",     "Entertainment", "Finance",
                          "Government", "Health",        "Internet",       "Manufacturing", "Media",
                          "Medical",    "Miscellaneous", "News",           "Opportunities", "Personal",
                          "Politics",   "Publishing",    "Recreation",     "Reference",     "Religion",
                          "Sci-Tech",   "Services",      "Transportation", "Travel",        "Web_Stuff"};

// Builds one option per line, each name preceded by `tag`. Attribute-bearing tags can be passed to
// test that the option text is still read.
QByteArray options(const QStringList &names, const QByteArray &tag = "<option>") {
  QByteArray out;
  for (const QString &name : names) out += tag + name.toLatin1() + "\r\n";
  return out;
}

// A page holding one form of the usual kind: url, title and email inputs, a
// hidden pair and a category select with these options.
QByteArray ffaPage(const QByteArray &formTag, const QStringList &categories, const QByteArray &url = "url") {
  return "<html><body><h1>Free links</h1>\r\n" + formTag + "\r\n<input type=\"text\" name=\"" + url +
         "\" size=40>\r\n<input name=\"title\"><input name=email>\r\n<input type=hidden name=page value=ffa>\r\n"
         "<select name=\"catagory\">\r\n" +
         options(categories) +
         "</select>\r\n<input type=submit value=Add>\r\n"
         "</form>\r\n</body></html>\r\n";
}

// A site line, the fields not listed empty.
struct Site {
  // One string per column of a saved site line, named as the line's columns are.
  QString name{}, Site_Url{}, cgi_url{}, Title_Name{}, Url_Name{}, Email_Name{}, Desc_Name{}, Catagory_Name{},
      Cat_Type{}, Your_Name{}, Hidden{}, method{};
};
// Writes name= followed by ten fields joined with pipes. Ten more pipes leave nine empty fields
// before method, and eighteen trailing pipes follow method. That is the exact shape the list's
// lines are compared against.
QString line(const Site &s) {
  return s.name + "=" +
         QStringList{s.Site_Url,  s.cgi_url,       s.Title_Name, s.Url_Name,  s.Email_Name,
                     s.Desc_Name, s.Catagory_Name, s.Cat_Type,   s.Your_Name, s.Hidden}
             .join("|") +
         "|" + QString(9, '|') + s.method + "|" + QString(17, '|');
}

// The usual form of ffaPage() saved for a page.
QString usual(const QString &name, const QString &pageUrl, const QString &cgi, const QString &catagory,
              const QString &type, const QString &hidden = "&page=ffa") {
  return line({.name = name,
               .Site_Url = pageUrl,
               .cgi_url = cgi,
               .Title_Name = "title",
               .Url_Name = "url",
               .Email_Name = "email",
               .Catagory_Name = catagory,
               .Cat_Type = type,
               .Hidden = hidden,
               .method = "POST"});
}

CrawlPage crawled(const QString &url, const QByteArray &body) {
  CrawlPage page;
  page.url = url;
  page.body = body;
  return page;
}

// Takes every step of the page's recognition; true when it added a site.
bool recogniseWhole(FfaFormRecognition &forms, CrawlPage &page) {
  // step() returns true once recognition is finished. The empty loop body just runs every step,
  // and saved() is read only afterwards.
  const std::unique_ptr<PageRecognition> steps = forms.FindForms(page);
  while (!steps->step()) {
  }
  return steps->saved();
}

}  // namespace

// Registers Pages so it can be a QTest data column.
Q_DECLARE_METATYPE(Pages)

// Which forms of a crawled page become sites of the crawler's list, and the
// exact lines they become.
class TestFormRecognition : public QObject {
  Q_OBJECT

 private slots:
  void formsOfCrawledPages_data() {
    QTest::addColumn<Pages>("pages");
    // Sorting puts "ffa-one1=..." before "ffa-one=..." because '1' (0x31) sorts below '=' (0x3D).
    QTest::addColumn<QStringList>("lines");  // the list afterwards, sorted ("1" before "=")
    QTest::addColumn<QStringList>("names");  // KeyList afterwards
    QTest::addColumn<QList<bool>>("saved");  // per page

    const QString one = "http://www.ffa-one.example/links/ffa.htm";
    const QString oneCgi = "http://www.ffa-one.example/cgi-bin/add.cgi";
    const QByteArray post = "<form method=\"post\" action=\"/cgi-bin/add.cgi\">";
    QTest::newRow("set 1 -> Cat1, POST") << Pages{{one, ffaPage(post, Set1)}}
                                         << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1")}
                                         << QStringList{"ffa-one"} << QList<bool>{true};

    const QString links = "http://links.example/ffa/page.html";
    // The upper-case tags and GET are read as written. The relative action is joined to the page's
    // directory. NAME, DESCRIPTION and SECTION fill the Your_Name, Desc_Name and Catagory_Name
    // columns. The missing title and email inputs and the absent hidden input leave those columns
    // empty.
    QTest::newRow("set 3 -> Cat3, GET, relative action, capitals")
        << Pages{{links,
                  "<FORM ACTION=add.pl METHOD=GET>\r\n<INPUT NAME=URL><INPUT NAME=NAME>\r\n"
                  "<TEXTAREA NAME=DESCRIPTION></TEXTAREA>\r\n<SELECT NAME=SECTION>\r\n" +
                      options(Set3, "<OPTION>") + "</SELECT>\r\n</FORM>"}}
        << QStringList{line({.name = "links",
                             .Site_Url = links,
                             .cgi_url = "http://links.example/ffa/add.pl",
                             .Url_Name = "URL",
                             .Desc_Name = "DESCRIPTION",
                             .Catagory_Name = "SECTION",
                             .Cat_Type = "Cat3",
                             .Your_Name = "NAME",
                             .method = "GET"})}
        << QStringList{"links"} << QList<bool>{true};

    const QString two = "http://two.example/ffa.htm";
    const QByteArray twoForm = "<form method=post action=\"http://two.example/cgi/add.cgi\">";
    QTest::newRow("set 2 -> Cat2") << Pages{{two, ffaPage(twoForm, Set2)}}
                                   << QStringList{usual("two", two, "http://two.example/cgi/add.cgi", "catagory",
                                                        "Cat2")}
                                   << QStringList{"two"} << QList<bool>{true};
    QStringList underscore = Set2;
    underscore.replace(underscore.indexOf("Web Stuff"), "Web_Stuff");
    QTest::newRow("Web_Stuff is not set 2's")
        << Pages{{two, ffaPage(twoForm, underscore)}}
        << QStringList{usual("two", two, "http://two.example/cgi/add.cgi", "catagory", "Cat1")} << QStringList{"two"}
        << QList<bool>{true};

    // The XHTML links page of a common FFA script: single-quoted attributes
    // and options that carry their own.
    const QString xhtml = "http://www.ffa-x.example/ffa/links.html";
    // The hidden value "Free &amp; Easy" is decoded to "Free & Easy" and then form-encoded as
    // "Free+%26+Easy". Options carrying selected or value attributes are still matched by their
    // text.
    QTest::newRow("XHTML options with attributes -> Cat1")
        << Pages{{xhtml,
                  "<form method='post' action='add.cgi'>\r\n<input type='text' name='url' />\r\n"
                  "<input type='text' name='title' /><input name = 'email' />\r\n"
                  "<input type='hidden' name='page' value='Free &amp; Easy' />\r\n<select name='catagory'>\r\n" +
                      options(Set1.mid(0, 1), "<option selected='selected'>") +
                      options(Set1.mid(1), "<option value='x'>") + "</select>\r\n</form>"}}
        << QStringList{usual("ffa-x", xhtml, "http://www.ffa-x.example/ffa/add.cgi", "catagory", "Cat1",
                             "&page=Free+%26+Easy")}
        << QStringList{"ffa-x"} << QList<bool>{true};

    // No known set matches, but a Business option does. The category then goes into Hidden as a
    // fixed "&catagory=Business" pair, and Catagory_Name and Cat_Type stay empty.
    QTest::newRow("only Business -> the fixed pair")
        << Pages{{one, ffaPage(post, {"Sports", "Business", "Other"})}}
        << QStringList{usual("ffa-one", one, oneCgi, "", "", "&page=ffa&catagory=Business")} << QStringList{"ffa-one"}
        << QList<bool>{true};
    // Miscellaneous is chosen though Other comes first among the options.
    QTest::newRow("Miscellaneous before Other")
        << Pages{{one, ffaPage(post, {"Other", "Miscellaneous"})}}
        << QStringList{usual("ffa-one", one, oneCgi, "", "", "&page=ffa&catagory=Miscellaneous")}
        << QStringList{"ffa-one"} << QList<bool>{true};
    QTest::newRow("no category known") << Pages{{one, ffaPage(post, {"Sports", "Travel"})}} << QStringList()
                                       << QStringList() << QList<bool>{false};
    QTest::newRow("no select") << Pages{{one, post + "<input name=url><input name=title></form>"}} << QStringList()
                               << QStringList() << QList<bool>{false};
    // A form without an action or without a method adds no site, even with a full category set.
    QTest::newRow("no ACTION") << Pages{{one, ffaPage("<form method=post>", Set1)}} << QStringList() << QStringList()
                               << QList<bool>{false};
    QTest::newRow("no METHOD") << Pages{{one, ffaPage("<form action=\"/cgi-bin/add.cgi\">", Set1)}} << QStringList()
                               << QStringList() << QList<bool>{false};

    // The expected line is the usual one with NEWURL as the url input's name.
    QString newurl = usual("ffa-one", one, oneCgi, "catagory", "Cat1");
    newurl.replace("|title|url|", "|title|NEWURL|");
    QTest::newRow("NEWURL qualifies") << Pages{{one, ffaPage(post, Set1, "NEWURL")}} << QStringList{newurl}
                                      << QStringList{"ffa-one"} << QList<bool>{true};
    QTest::newRow("q alone does not") << Pages{{one, ffaPage(post, Set1, "q")}} << QStringList() << QStringList()
                                      << QList<bool>{false};

    // The second form's page is saved already, by the first form.
    QTest::newRow("two forms, the first saved") << Pages{{one, ffaPage(post, Set1) + ffaPage(twoForm, Set3)}}
                                                << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1")}
                                                << QStringList{"ffa-one"} << QList<bool>{true};
    // The first form is not saved, but its options count for the second.
    QTest::newRow("two forms, the options of both")
        << Pages{{one, ffaPage("<form method=post>", Set1.mid(0, 3)) + ffaPage(post, Set1.mid(3))}}
        << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1")} << QStringList{"ffa-one"}
        << QList<bool>{true};

    // The same URL a second time adds nothing, so saved is false for the second page.
    QTest::newRow("the same page twice") << Pages{{one, ffaPage(post, Set1)}, {one, ffaPage(post, Set1)}}
                                         << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1")}
                                         << QStringList{"ffa-one"} << QList<bool>{true, false};
    const QString other = "http://www.ffa-one.example/other.htm";
    QTest::newRow("same host, another page") << Pages{{one, ffaPage(post, Set1)}, {other, ffaPage(post, Set3)}}
                                             << QStringList{usual("ffa-one1", other, oneCgi, "catagory", "Cat3"),
                                                            usual("ffa-one", one, oneCgi, "catagory", "Cat1")}
                                             << QStringList{"ffa-one", "ffa-one1"} << QList<bool>{true, true};
    // A saved name that holds the base name counts as taken too.
    const QString buffalo = "http://buffalo.example/ffa.htm";
    const QString ffa = "http://ffa.example/links.htm";
    // The saved name "buffalo" contains "ffa", so ffa.example's page is named "ffa1" rather than
    // "ffa".
    QTest::newRow("a name inside another")
        << Pages{{buffalo, ffaPage(post, Set1)}, {ffa, ffaPage(post, Set1)}}
        << QStringList{usual("buffalo", buffalo, "http://buffalo.example/cgi-bin/add.cgi", "catagory", "Cat1"),
                       usual("ffa1", ffa, "http://ffa.example/cgi-bin/add.cgi", "catagory", "Cat1")}
        << QStringList{"buffalo", "ffa1"} << QList<bool>{true, true};

    // A "|" in a value would break the pipe-separated line. The row expects such a page to add no
    // site.
    QTest::newRow("a value with |") << Pages{{"http://pipe.example/a|b/ffa.htm", ffaPage(post, Set1)}} << QStringList()
                                    << QStringList() << QList<bool>{false};

    // Read as a browser reads the page: a form in a comment is none, and the
    // action is joined to the page's base.
    QTest::newRow("a commented form is no site")
        << Pages{{one, "<!-- " + ffaPage("<form method=\"post\" action=\"/old.cgi\">", Set1) + " -->" +
                           ffaPage(post, Set1)}}
        << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1")} << QStringList{"ffa-one"}
        << QList<bool>{true};
    // The relative action "cgi-bin/ffa.pl" is joined to the <base href>, not to the page URL.
    QTest::newRow("the action joined to <base href>")
        << Pages{{one, "<base href=\"http://cgi.example/\">" +
                           ffaPage("<form method=\"post\" action=\"cgi-bin/ffa.pl\">", Set1)}}
        << QStringList{usual("ffa-one", one, "http://cgi.example/cgi-bin/ffa.pl", "catagory", "Cat1")}
        << QStringList{"ffa-one"} << QList<bool>{true};

    // Tags of any length are read whole: a long onsubmit keeps its form, a
    // long hidden value its pair, and an input written inside a value is
    // none.
    const QByteArray hidden6k(6 * 1024, 'v'), preview(5 * 1024, 'p');
    // The &quot; references inside the quoted onsubmit must not end the attribute or the tag.
    QByteArray onsubmit;  // about 3 KB of script, written with references as pages write it
    for (int n = 0; n < 100; ++n) onsubmit += "if (f.url.value == &quot;&quot;) return false; ";
    // The hidden pairs appear in page order before page=ffa. The 'v' and 'p' runs need no
    // encoding. The input written inside the preview value stays text and is form-encoded, so no
    // "evil" pair is added.
    QTest::newRow("a 3 KB onsubmit, a 6 KB hidden value, a hidden value holding an input")
        << Pages{{one, ffaPage("<form method=\"post\" onsubmit=\"" + onsubmit +
                                   "\" action=\"/cgi-bin/add.cgi\"><input type=hidden name=state value=\"" + hidden6k +
                                   "\"><input type=hidden name=preview value='" + preview +
                                   "<input type=hidden name=evil value=1>'>",
                               Set1)}}
        << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1",
                             "&state=" + hidden6k + "&preview=" + preview +
                                 "%3Cinput+type%3Dhidden+name%3Devil+value%3D1%3E&page=ffa")}
        << QStringList{"ffa-one"} << QList<bool>{true};
    // Comments, a processing instruction, a declaration and the malformed end tags are not taken
    // as option text. "Gov<!-- -->ernment" still reads as Government, so all of Set1 is found.
    QTest::newRow("options beside a comment, a declaration and </ option> -> Cat1")
        << Pages{{one, ffaPage(post, {"Business<!-- main --></option>", "Computers<?x?>", "Education<!x>",
                                      "Entertainment</ option>", "Gov<!-- -->ernment", "Personal", "Miscellaneous"})}}
        << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1")} << QStringList{"ffa-one"}
        << QList<bool>{true};
    // Text inside iframe and noscript is not parsed as forms. Inside the script, "<!--<script>"
    // keeps the first "</script>" from closing it, so the third form lies in script text too. Only
    // the final form counts.
    QTest::newRow("forms a browser reads as text are no sites")
        << Pages{{one, "<iframe>" + ffaPage("<form method=post action=/if.cgi>", Set1) + "</iframe><noscript>" +
                           ffaPage("<form method=post action=/ns.cgi>", Set1) + "</noscript><script><!--<script>" +
                           "</script>" + ffaPage("<form method=post action=/sc.cgi>", Set1) + "--></script>" +
                           ffaPage(post, Set1)}}
        << QStringList{usual("ffa-one", one, oneCgi, "catagory", "Cat1")} << QStringList{"ffa-one"}
        << QList<bool>{true};
    // After <plaintext> the rest of the page is text, so its form is never seen.
    QTest::newRow("a form after plaintext is no site")
        << Pages{{one, "<plaintext>" + ffaPage(post, Set1)}} << QStringList() << QStringList() << QList<bool>{false};

    const QString local = "http://localhost:8080/ffa.htm";
    const QString intranet = "http://intranet/links.htm";
    // A host without a dot gives no word to name the site by. The rows expect the numbers "1" and
    // "2" in page order.
    QTest::newRow("hosts without a dot")
        << Pages{{local, ffaPage(post, Set1)}, {intranet, ffaPage(post, Set1)}}
        << QStringList{usual("1", local, "http://localhost:8080/cgi-bin/add.cgi", "catagory", "Cat1"),
                       usual("2", intranet, "http://intranet/cgi-bin/add.cgi", "catagory", "Cat1")}
        << QStringList{"1", "2"} << QList<bool>{true, true};
  }
  void formsOfCrawledPages() {
    QFETCH(Pages, pages);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, saved);
    // One list and one recogniser serve all of the row's pages, so names and duplicate checks
    // carry from page to page.
    CrawlerSiteList list;
    FfaFormRecognition forms(list);
    QList<bool> added;
    for (const Page &p : pages) {
      CrawlPage page = crawled(p.url, p.body);
      added << recogniseWhole(forms, page);
    }
    QCOMPARE(list.savedFfaList().lines(), lines);
    QCOMPARE(list.KeyList().toStringList(), names);
    QCOMPARE(added, saved);
  }

  // A long page is recognised a step at a time, each step reading a slice
  // of its text, and comes to what it comes to read whole: here a form
  // after thousands of links, cut across the slices.
  void aLongPageIsRecognisedAStepAtATime() {
    const QString url = "http://links.example/ffa/page.html";
    QByteArray links;
    // 3000 links appear before and again after a form with only an "other" input. The qualifying
    // form comes last and is longer than TurnBudget::Piece, so it is cut across slices.
    for (int i = 0; i < 3000; ++i)
      links += "<a href=\"http://s" + QByteArray::number(i) + ".example/links.htm\">site</a>\r\n";
    const QByteArray form = ffaPage("<form method=\"post\" action=\"add.pl\">", Set3);
    QVERIFY(form.size() > TurnBudget::Piece);
    CrawlerSiteList list;
    FfaFormRecognition forms(list);
    CrawlPage page = crawled(url, links + "<form><input name=other></form>" + links + form);
    const std::unique_ptr<PageRecognition> steps = forms.FindForms(page);
    int taken = 1;
    while (!steps->step()) ++taken;
    // Each step reads at most about one Slice of text. The number of steps must therefore be at
    // least the body size divided by Slice.
    QVERIFY2(taken >= page.body.size() / TurnBudget::Slice, qPrintable(QString::number(taken)));
    QVERIFY(steps->saved());
    QCOMPARE(list.savedFfaList().lines(),
             QStringList{usual("links", url, "http://links.example/ffa/add.pl", "catagory", "Cat3")});
  }

  // What the window shows while pages are parsed: the table, the selected
  // site, "Links Saved" and the parser's bar.
  void whatTheWindowShows() {
    CrawlerSiteList list;
    FfaFormRecognition forms(list);
    QSignalSpy linksSaved(&forms, &FfaFormRecognition::linksSavedChanged);
    QSignalSpy bar(&forms, &FfaFormRecognition::formParserChanged);

    const QByteArray saved = ffaPage("<form method=\"post\" action=\"/add.cgi\">", Set1);
    CrawlPage first = crawled("http://a.example/ffa.htm", "<form><input name=other></form>\r\n" + saved);
    QVERIFY(recogniseWhole(forms, first));
    // Once per form block, qualifying or not, and once more by the parse.
    QCOMPARE(linksSaved.size(), 3);
    QCOMPARE(linksSaved.last().first().value<qsizetype>(), 1);
    QCOMPARE(list.selectedIndex(), 0);
    // The selected site's rows show the action joined to the host at index 2 and the method at
    // index 20.
    QCOMPARE(list.rows().at(2), "http://a.example/add.cgi");
    QCOMPARE(list.rows().at(20), "POST");
    // The page's second pass holds the option texts of the qualifying form;
    // the bar runs from 0 to the end of the form's last tag.
    const QString page = QString::fromLatin1(saved);
    const qsizetype start = page.indexOf("<form");
    // block runs from "<form" up to, but not including, "</form>" of the qualifying form, measured
    // on the Latin-1 text. Both bar signals carry block.size() as their total.
    const QString block = page.mid(start, page.indexOf("</form>") - start);
    QCOMPARE(first.formBuffer.optionTexts, Set1);
    QCOMPARE(bar.first(), (QVariantList{qsizetype(0), block.size()}));
    // The last bar position is just past the block's final '>'.
    QCOMPARE(bar.last(), (QVariantList{block.lastIndexOf('>') + 1, block.size()}));

    // A form without an action: its values are shown, the method stays.
    linksSaved.clear();
    CrawlPage second =
        crawled("http://b.example/ffa.htm", "<form method=get><input name=url><select name=catagory></select></form>");
    QVERIFY(!recogniseWhole(forms, second));
    // With no action the form is not saved. The window still shows its name "b", its page and an
    // empty cgi, and the url input's name at index 15.
    QCOMPARE(list.rows().mid(0, 3), (QStringList{"b", "http://b.example/ffa.htm", ""}));
    QCOMPARE(list.rows().at(15), "url");
    // The page's method=get is not shown: index 20 keeps POST from the previous site.
    QCOMPARE(list.rows().at(20), "POST");
    // Only the single form block emits; a parse that saves nothing adds no emission.
    QCOMPARE(linksSaved.size(), 1);  // the block; not the parse

    // A page saved before shows its site.
    CrawlPage again = crawled("http://a.example/ffa.htm", saved);
    // A page already saved adds nothing, but selects and shows its site again. The rows equal what
    // ShowFormRecord("a") shows.
    QVERIFY(!recogniseWhole(forms, again));
    QCOMPARE(list.selectedIndex(), 0);
    QCOMPARE(list.rows().at(1), "http://a.example/ffa.htm");
    const QStringList shown = list.rows();
    list.ShowFormRecord("a");
    QCOMPARE(shown, list.rows());
    // No option texts are collected for a page already saved.
    QVERIFY(again.formBuffer.optionTexts.isEmpty());
  }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestFormRecognition)
#include "test_formrecognition.moc"
