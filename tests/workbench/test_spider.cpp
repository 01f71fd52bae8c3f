// The spider's rules without a network: the site's base name and root,
// session naming, what becomes of a link, and the page parser fed in chunks.

#include <QTest>

#include "workbench/spider/spiderlinks.h"
#include "workbench/spider/spiderpage.h"
#include "workbench/spider/spiderrun.h"
#include "workbench/spider/spidersite.h"

namespace {

// Feeds the texts to a fresh parser as one chunk each; returns the links of
// all chunks.
QStringList feedAll(SpiderPageParser &parser, const QList<QByteArray> &chunks) {
  QStringList links;
  for (const QByteArray &chunk : chunks) links << parser.feed(chunk.constData(), chunk.size()).links;
  return links;
}

// Builds the list from the begin and end iterators of the parser's keys, so the result has one
// entry per key slot, empty slots included, in the parser's order.
QStringList keys(const SpiderPageParser &parser) { return QStringList(parser.keys().begin(), parser.keys().end()); }

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data fills the table of rows that the
// slot of the same name then reads with QFETCH, once per row.
class TestSpider : public QObject {
  Q_OBJECT

 private slots:
  void baseNameAndRoot_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("valid");
    const QString h = "www.word.rest";
    for (const QString &scheme : {QString("http://"), QString()}) {
      const auto row = [&](const char *path, const QString &root) {
        // The row is named, for example, "http /dir" or "/dir", and "(empty)" stands for the empty
        // path.
        QTest::addRow("%s%s", scheme.isEmpty() ? "" : "http ", *path ? path : "(empty)")
            << scheme + h + path << "word" << root << true;
      };
      row("", h);
      row("/", h + "/");
      row("/page.htm", h);
      // "/dir" without a slash is expected as a folder of the root, while "/page.htm" on the line
      // before leaves only the host.
      row("/dir", h + "/dir");
      row("/dir/", h + "/dir");
      row("/dir/page.htm", h + "/dir");
      row("/a/b/c.htm", h + "/a/b");
    }
    QTest::newRow("no www") << "http://shop.example.com/x/"
                            << "shop"
                            << "shop.example.com/x" << true;
    // A host with no dot gives an empty base name but is still a valid start.
    QTest::newRow("no dot") << "http://intranet/start.htm"
                            << ""
                            << "intranet" << true;
    // The port stays in the root, and the base name is cut at the first dot of the address, giving
    // "127".
    QTest::newRow("port kept in root") << "http://127.0.0.1:8080/d/p.htm"
                                       << "127"
                                       << "127.0.0.1:8080/d" << true;
    // User name and password are not part of the root.
    QTest::newRow("user dropped") << "http://me:pw@www.word.rest/d/"
                                  << "word"
                                  << "www.word.rest/d" << true;
    // A URL with no host is rejected, and then both the base name and the root are empty.
    QTest::newRow("no host") << "http:///page.htm"
                             << ""
                             << "" << false;
    QTest::newRow("path only") << "/page.htm"
                               << ""
                               << "" << false;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << false;
  }
  void baseNameAndRoot() {
    QFETCH(QString, start);
    QFETCH(QString, base);
    QFETCH(QString, root);
    QFETCH(bool, valid);
    const SpiderSite site(start);
    QCOMPARE(site.isValid(), valid);
    // The run is checked against the same flag, so it must accept exactly the start URLs the site
    // object calls valid.
    QCOMPARE(SpiderRun::acceptsStartUrl(start), valid);
    QCOMPARE(site.baseName(), base);
    QCOMPARE(site.root(), root);
  }

  // The rows expect the base followed by the smallest number from 1 that no saved name blocks. A
  // saved name blocks every number formed by a leading part of the digits that follow an
  // occurrence of the base, ignoring case.
  void sessionNames_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("name");
    QTest::newRow("none saved") << "word" << QStringList{} << "word1";
    QTest::newRow("B1 B2 saved") << "word" << QStringList{"word1", "word2"} << "word3";
    // "word10" blocks both 1 and 10, and "xword1" blocks 1, so 2 is the first free number.
    QTest::newRow("a name holding it blocks it") << "word" << QStringList{"xword1", "word10"} << "word2";
    // "word123x" blocks 1, 12 and 123, and "word2" blocks 2, so the answer is word3.
    QTest::newRow("every number the digits begin") << "word" << QStringList{"word123x", "word2"} << "word3";
    QTest::newRow("case ignored") << "word" << QStringList{"WORD1", "Word2", "xword3x"} << "word4";
    // Digits that do not directly follow the base, or names without the base in them, block
    // nothing.
    QTest::newRow("digits apart from the base block nothing") << "word" << QStringList{"word", "w1ord", "wordx1"}
                                                              << "word1";
    // The base "ab" occurs three times in "ab1ab2aab3", once before each of 1, 2 and 3, so all
    // three are blocked.
    QTest::newRow("each place the base occurs") << "ab" << QStringList{"ab1ab2aab3"} << "ab4";
    QTest::newRow("empty base") << "" << QStringList{} << "1";
    // An empty base occurs before every character, so "x45" blocks 4, 45 and 5; with 1, 2 and 3
    // blocked as well, the first free number is 6.
    QTest::newRow("empty base: any digits") << "" << QStringList{"1", "2", "site3", "x45"} << "6";
  }
  void sessionNames() {
    QFETCH(QString, base);
    QFETCH(QStringList, saved);
    QFETCH(QString, name);
    SpiderSessionNames names;
    names.reset(base);
    names.see(NameList(saved));
    QCOMPARE(names.next(), name);
    // Asking for the next name does not reserve it; only take() does.
    QCOMPARE(names.next(), name);  // free until a page is saved under it
    names.take(name);
    // Once taken, the name counts as used even though no saved name holds it.
    QVERIFY(names.next() != name);
  }

  // A run numbers on from the last name it gave; names saved meanwhile
  // are passed over.
  void sessionNamesGoOn() {
    SpiderSessionNames names;
    names.reset("w");
    // Trace: w1 is free and is taken; w2 is saved; so w3 comes next. After W4 (case ignored) and
    // w3 are taken, w5 follows.
    names.see({"w2"});
    names.take(names.next());
    QCOMPARE(names.next(), "w3");
    names.take("W4");
    names.take("w3");
    QCOMPARE(names.next(), "w5");
  }

  // The saved names are looked at again before every page: names saved
  // since are passed over, and a deleted one is free again.
  void sessionNamesSeeTheSavedSessions() {
    SpiderSessionNames names;
    names.reset("w");
    names.see({"a"});
    QCOMPARE(names.next(), "w1");
    names.see({"a", "w1", "xw2y"});  // the page, and one the user saved meanwhile
    QCOMPARE(names.next(), "w3");
    names.see({"a", "w1", "xw2y", "w3"});
    QCOMPARE(names.next(), "w4");
    // Once w1 and w4 are no longer among the saved names, the lowest free number is 1 again.
    names.see({"a", "w3"});  // two deleted
    QCOMPARE(names.next(), "w1");
    names.see({"w3", "b"});  // one deleted, one saved: as many names as before
    QCOMPARE(names.next(), "w1");
    // "W1" blocks 1 despite the case, so the next free number is 2.
    names.see({"w3", "b", "W1"});
    QCOMPARE(names.next(), "w2");
  }

  // Links found on http://www.word.rest/a/b/c.htm, the start page of the run.
  void links_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("verdict");
    const QString site = "http://www.word.rest";
    // Each row gives the raw attribute value, the absolute link it should become and the verdict.
    // The verdict is stored as an int because the table column holds ints.
    const auto add = [](const char *name, const QString &value, const QString &link, SpiderLinkCheck::Verdict v) {
      QTest::newRow(name) << value << link << int(v);
    };
    using V = SpiderLinkCheck::Verdict;
    add("relative", "d.htm", site + "/a/b/d.htm", V::Queued);
    add("relative into a folder", "sub/e.htm", site + "/a/b/sub/e.htm", V::Queued);
    add("dot slash", "./f.htm", site + "/a/b/f.htm", V::Queued);
    add("root-relative", "/a/b/g.htm", site + "/a/b/g.htm", V::Queued);
    // An absolute path on the same host is still foreign when it falls outside the root "/a/b".
    add("root-relative outside the root", "/other/x.htm", site + "/other/x.htm", V::Foreign);
    add("root folder itself", "/a/b", site + "/a/b", V::Queued);
    // The root must end at a path segment: "/a/bc" only shares the text "/a/b" and is foreign.
    add("sibling sharing a prefix", "/a/bc/x.htm", site + "/a/bc/x.htm", V::Foreign);
    add("two dots back into the root", "../b/h.htm", site + "/a/b/h.htm", V::Queued);
    add("two dots out of the root", "../h.htm", site + "/a/h.htm", V::Foreign);
    add("absolute", site + "/a/b/i.htm", site + "/a/b/i.htm", V::Queued);
    add("absolute, host case", "HTTP://WWW.Word.Rest/a/b/j.htm", site + "/a/b/j.htm", V::Queued);
    // A different scheme or port makes a foreign link, and it is kept exactly as written.
    add("https is another site", "https://www.word.rest/a/b/k.htm", "https://www.word.rest/a/b/k.htm", V::Foreign);
    add("another port is another site", "http://www.word.rest:8080/a/b/k.htm", "http://www.word.rest:8080/a/b/k.htm",
        V::Foreign);
    // The explicit default port 80 is dropped, so the link equals the site's own form.
    add("the default port is the same site", "http://www.word.rest:80/a/b/k.htm", site + "/a/b/k.htm", V::Queued);
    // An empty value resolves to the current page, which the found list already holds, so it is a
    // duplicate.
    add("empty: the page itself", "", site + "/a/b/c.htm", V::Duplicate);
    add("one character", "x", site + "/a/b/x", V::Queued);
    // The fragment stays in the link, and the link is excluded rather than queued.
    add("a fragment is not followed", "c.htm#top", site + "/a/b/c.htm#top", V::Excluded);
    add("an empty fragment neither", "d.htm#", site + "/a/b/d.htm#", V::Excluded);
    // Cutting the index page also drops its fragment, so this link is queued while "c.htm#top" is
    // not.
    add("the index page's fragment goes with its cut", "sub/index.html#top", site + "/a/b/sub", V::Queued);
    // The value is trimmed, and the inner space is written as %20.
    add("spaces around, one inside", " my page.htm ", site + "/a/b/my%20page.htm", V::Queued);
    add("trailing / dropped", "/a/b/sub/", site + "/a/b/sub", V::Queued);
    add("index page cut", "/a/b/sub/index.html", site + "/a/b/sub", V::Queued);
    add("default page cut", "sub/default.asp", site + "/a/b/sub", V::Queued);
    add("the root's own index", "index.htm", site + "/a/b", V::Queued);
    add("another host", "http://www.other.rest/a/b/x.htm", "http://www.other.rest/a/b/x.htm", V::Foreign);
    add("a host beginning with the root's", "http://www.word.rest.evil.example/a/b/x.htm",
        "http://www.word.rest.evil.example/a/b/x.htm", V::Foreign);
    add("the root only inside another host's path", "http://other.example/www.word.rest/a/b/x.htm",
        "http://other.example/www.word.rest/a/b/x.htm", V::Foreign);
    // Non-http schemes give an empty link.
    add("another scheme", "ftp://www.word.rest/a/b/x.txt", "", V::Foreign);
    add("mail", "MailTo:me@word.rest", "", V::Foreign);
    add("script", "javascript:go()", "", V::Foreign);
    add("query", "/a/b/list.htm?page=2", site + "/a/b/list.htm?page=2", V::Excluded);
    add("duplicate", "/a/b/seen.htm", site + "/a/b/seen.htm", V::Duplicate);
    // The site part is 20 characters, "/a/b/" adds 5 and ".htm" adds 4, so 99 - 20 - 5 - 4 = 70
    // p's make the whole link exactly 99 characters long. path100 makes it 100, the first length
    // expected as too long.
    const QString path99 = "/a/b/" + QString(99 - site.size() - 5 - 4, u'p') + ".htm";
    const QString path100 = "/a/b/" + QString(100 - site.size() - 5 - 4, u'p') + ".htm";
    add("99 characters", path99, site + path99, V::Queued);
    add("100 characters", path100, site + path100, V::TooLong);
  }
  void links() {
    QFETCH(QString, value);
    QFETCH(QString, link);
    QFETCH(int, verdict);
    const SpiderSite site("http://www.word.rest/a/b/c.htm");
    SpiderFoundList found;
    // The found list compares case-sensitively, so the upper-case host spelling is stored as a
    // separate entry beside the lower-case one.
    found.insert("http://www.word.rest/a/b/c.htm");
    found.insert("http://WWW.word.rest/a/b/seen.htm");  // equal but for case: no duplicate
    found.insert("http://www.word.rest/a/b/seen.htm");
    const SpiderLinkCheck check = checkSpiderLink(value, "http://www.word.rest/a/b/c.htm", site, found);
    QCOMPARE(check.link, link);
    QCOMPARE(int(check.verdict), verdict);
    // For a duplicate, duplicateRow is the row of the matching entry in the found list's URLs, for
    // example the row of c.htm for the empty value.
    if (verdict == SpiderLinkCheck::Duplicate) QCOMPARE(found.urls().at(check.duplicateRow), link);
  }

  void excludedMarkers_data() {
    QTest::addColumn<QString>("value");
    // Each value carries a different trait expected to exclude it: an "@", an "=", a script or
    // image ending, an archive or program ending, a "?", a ";", or the .mvd and .mvb endings.
    for (const char *value : {"me@word.rest", "x=1.htm", "form.cgi", "run.pl", "pic.gif", "pic.JPG", "setup.exe",
                              "src.tar", "all.zip", "all.rar", "find?x", "x;y.htm", "list.mvd", "list.mvb"})
      QTest::newRow(value) << QString::fromLatin1(value);
  }
  void excludedMarkers() {
    QFETCH(QString, value);
    const SpiderSite site("http://www.word.rest/");
    // An empty found list rules out a duplicate verdict, so exclusion can come only from the value
    // itself.
    const SpiderLinkCheck check = checkSpiderLink(value, "http://www.word.rest/", site, SpiderFoundList());
    QCOMPARE(int(check.verdict), int(SpiderLinkCheck::Excluded));
    // For an excluded link, spiderExcludedMarker is expected to name the marker that matched, so
    // it is not empty.
    QVERIFY(!spiderExcludedMarker(check.link).isEmpty());
  }

  void foundListOrder() {
    SpiderFoundList found;
    // insert returns the row the URL lands on in a sorted order where upper case sorts before
    // lower case. Trace: b goes to 0; A goes before it to 0; c goes to 2; a falls between A and b
    // at 1.
    QCOMPARE(found.insert("http://h/b"), 0);
    QCOMPARE(found.insert("http://h/A"), 0);
    QCOMPARE(found.insert("http://h/c"), 2);
    QCOMPARE(found.insert("http://h/a"), 1);
    QCOMPARE(found.urls(), QStringList({"http://h/A", "http://h/a", "http://h/b", "http://h/c"}));
    QCOMPARE(found.indexOf("http://h/a"), 1);
    QCOMPARE(found.indexOf("http://h/A"), 0);
    // indexOf matches exact case only, so "B" is not found and gives -1.
    QCOMPARE(found.indexOf("http://h/B"), -1);
  }

  void titleSplitOverChunks() {
    SpiderPageParser parser;
    // 22 is the byte length of the literal. The returned chunk reports that it held the title's
    // opening.
    SpiderPageParser::Chunk first = parser.feed("<html><head><TITLE>Hel", 22);
    QVERIFY(first.title);
    // The title text is not available until the closing tag has arrived.
    QCOMPARE(parser.title(), QString());  // empty until the closing tag has come
    feedAll(parser, {"lo Wor", "ld</title></head><body>"});
    QCOMPARE(parser.title(), "Hello World");
  }

  void metaTags_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("keys");
    // The keys always fill 16 slots; unused slots hold empty strings.
    const QStringList none(16, QString());
    QStringList three = none;
    three[0] = "red";
    three[1] = "green";
    three[2] = "blue sky";
    // Tag and attribute names match in any case, and the keywords are split at commas.
    QTest::newRow("both, one chunk") << QList<QByteArray>{"<META NAME=\"DESCRIPTION\" CONTENT=\"A fine site\">"
                                                          "<meta name=\"keywords\" content=\"red, green, blue sky\">"}
                                     << "A fine site" << three;
    // A line break inside a value reads as one space, and quoted, unquoted and single-quoted
    // values all work.
    QTest::newRow("line breaks between and inside attributes")
        << QList<QByteArray>{"<meta name=\"description\"\r\ncontent=\"Split\r\nline\">",
                             "<meta\nname=keywords\ncontent='red,green,blue sky'>"}
        << "Split line" << three;
    // The attributes may come in any order, and character references in the value are decoded.
    QTest::newRow("references decoded") << QList<QByteArray>{"<meta content=\"Fish &amp; Chips\" NAME=Description>"}
                                        << "Fish & Chips" << none;
    QTest::newRow("value cut at a chunk end, completed by the next")
        << QList<QByteArray>{"<meta name=\"description\" content=\"Half", " and half\"><body>"} << "Half and half"
        << none;
    QTest::newRow("unquoted, ends at a space")
        << QList<QByteArray>{"<meta name=\"description\" content=plain words>"} << "plain" << none;
    // When a page has two description tags, only the first counts.
    QTest::newRow("the first of two") << QList<QByteArray>{"<meta name=description content=x>"
                                                           "<meta name=\"description\" content=y>"}
                                      << "x" << none;
    // Without a content attribute the keywords stay empty.
    QTest::newRow("name without content marker")
        << QList<QByteArray>{"<meta name=\"keywords\" value=\"a, b\">"} << "" << none;
    QStringList twenty = none;
    QByteArray list;
    // Twenty keywords are listed, but only the first 16 are expected to be kept.
    for (int n = 1; n <= 20; ++n) {
      if (n <= 16) twenty[n - 1] = QString("word%1").arg(n);
      list += (n > 1 ? ", word" : "word") + QByteArray::number(n);
    }
    QTest::newRow("twenty words") << QList<QByteArray>{"<meta name=\"keywords\" content=\"" + list + "\">"} << ""
                                  << twenty;
    QStringList spaced = none;
    spaced[0] = "ab";
    spaced[1] = "cd";
    spaced[2] = "ef";
    spaced[3] = " gh";  // a second space stays
    QTest::newRow("one space dropped after each comma")
        << QList<QByteArray>{"<meta name=\"keywords\" content=\"ab,cd, ef,  gh\">"} << "" << spaced;
    QStringList letters = none;
    letters[0] = "a";
    letters[1] = "b";
    letters[2] = "c";
    QTest::newRow("one-letter words") << QList<QByteArray>{"<meta name=\"keywords\" content=\"a, b, c\">"} << ""
                                      << letters;
  }
  void metaTags() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, description);
    QFETCH(QStringList, keys);
    SpiderPageParser parser;
    feedAll(parser, chunks);
    QCOMPARE(parser.description(), description);
    // The leading :: calls the helper in the unnamed namespace, not the fetched local variable of
    // the same name.
    QCOMPARE(::keys(parser), keys);
  }

  // The title and the meta tags are searched in the text since the last
  // chunk that held a tag beginning A, F or B: one that lies whole in one
  // chunk is taken, one such a chunk cut off is not.
  void headTextOfTheChunks_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // A tag beginning with B earlier in the same chunk does not hide a title or description that
    // lies whole in that chunk.
    QTest::newRow("after <base> in the same chunk")
        << QList<QByteArray>{"<html><head><base href=\"/\"><title>Shop</title><meta name=description content=Fine>"}
        << "Shop"
        << "Fine";
    QTest::newRow("after a link in the same chunk")
        << QList<QByteArray>{"<a href=x.htm>x</a><title>Whole</title>"} << "Whole" << "";
    QTest::newRow("whole in a later chunk")
        << QList<QByteArray>{"<body><a href=x.htm>x</a>", "<title>Late</title><meta name=description content=Too>"}
        << "Late"
        << "Too";
    // Here no chunk holds a whole tag beginning A, F or B ("<bo" is cut), so the title spread over
    // two chunks is still found.
    QTest::newRow("cut by the end of the chunk, completed by the next")
        << QList<QByteArray>{"<title>Sp", "lit</title><bo", "dy><meta name=description content=late>"} << "Split"
        << "late";
    // The title is opened in a chunk that also holds a link, and that chunk's end cuts it, so the
    // title is lost. The description, which lies whole in the next chunk, is kept.
    QTest::newRow("cut off by a chunk with a link")
        << QList<QByteArray>{"<a href=x><title>Sp", "lit</title><meta name=description content=kept>"} << ""
        << "kept";
    // &amp; and &eacute; are decoded, &rarr; becomes the numeric reference &#8594; in the title,
    // and a numeric reference in the description stays as written.
    QTest::newRow("what the code page lacks stays a reference")
        << QList<QByteArray>{"<title>A &rarr; B &amp; &eacute;</title><meta name=description content='x&#8594;y'>"}
        << QString::fromUtf8("A &#8594; B & \u00e9") << "x&#8594;y";
    QTest::newRow("the first in the text searched")
        << QList<QByteArray>{"<title>One</title><title>Two</title>"} << "One" << "";
  }
  void headTextOfTheChunks() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, title);
    QFETCH(QString, description);
    SpiderPageParser parser;
    feedAll(parser, chunks);
    QCOMPARE(parser.title(), title);
    QCOMPARE(parser.description(), description);
  }

  void linksJoinToTheBase() {
    SpiderPageParser parser;
    feedAll(parser, {"<head><base href=\"http://www.word.rest/a/b/\"></head><a href=d.htm>"});
    // With a <base href> on the page, links are joined to that base; otherwise base() returns the
    // page URL it is given.
    QCOMPARE(parser.base("http://www.word.rest/x.htm"), "http://www.word.rest/a/b/");
    SpiderPageParser none;
    feedAll(none, {"<a href=d.htm>"});
    QCOMPARE(none.base("http://www.word.rest/x.htm"), "http://www.word.rest/x.htm");
  }

  // A title, a description or a link inside a comment or a script is not
  // the page's.
  void commentsAndScriptsHoldNothing() {
    // Comments and script bodies are skipped, so only the title and link outside them count.
    SpiderPageParser parser;
    const QStringList links =
        feedAll(parser, {"<!-- <title>Old</title> <a href=old.htm> --><title>New</title>"
                         "<script>document.write('<a href=\"gen.htm\">')</script><a href=real.htm>r</a>"});
    QCOMPARE(parser.title(), "New");
    QCOMPARE(links, QStringList{"real.htm"});
  }

  void linkValues_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("links");
    // Quoting may be double, single or none, names may be in any case, and spaces may surround
    // "=".
    QTest::newRow("double, single and no quotes")
        << QList<QByteArray>{"<a href=\"/one.htm\">1</a><A HREF=two.htm target=x>2</a><a href='about.html'>3</a>"
                             "<a class=x href = \"/\">home</a>"}
        << QStringList{"/one.htm", "two.htm", "about.html", "/"};
    // The value is reported as written, spaces included, with &amp; decoded to "&".
    QTest::newRow("taken whole, references decoded")
        << QList<QByteArray>{"<a href=\"my page.htm\">x</a><a href='list.htm?a=1&amp;b=2'>y</a>"}
        << QStringList{"my page.htm", "list.htm?a=1&b=2"};
    // Only <a> and <area> give links; <link> and <base> are not reported.
    QTest::newRow("only links") << QList<QByteArray>{"<link href=style.css><base href=x/><area href=map.htm>"}
                                << QStringList{"map.htm"};
    QTest::newRow("split inside HREF") << QList<QByteArray>{"<a hr", "ef=\"/x.htm\">x</a>"} << QStringList{"/x.htm"};
    QTest::newRow("split inside the value")
        << QList<QByteArray>{"<a href=\"/y.h", "tm\">y</a>"} << QStringList{"/y.htm"};
    QTest::newRow("split after HREF=") << QList<QByteArray>{"<a href=", "\"/z.htm\">z</a>"} << QStringList{"/z.htm"};
    QTest::newRow("split after the quote")
        << QList<QByteArray>{"<a href=\"", "/q.htm\">q</a>"} << QStringList{"/q.htm"};
    // The lengths 18 and 17 are given explicitly because the second part starts with a NUL that a
    // plain C string would stop at. The parser ignores everything after the NUL even though feed
    // gets the full size.
    QTest::newRow("NUL ends the chunk") << QList<QByteArray>{QByteArray("<a href=\"/lb.htm\">", 18) +
                                                             QByteArray("\0<a href=\"/gone\">", 17)}
                                        << QStringList{"/lb.htm"};
    // A value still open when the input ends gives no link.
    QTest::newRow("an unclosed value at the page end") << QList<QByteArray>{"<a href=\"/open.htm"} << QStringList{};
  }
  void linkValues() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, links);
    SpiderPageParser parser;
    QCOMPARE(feedAll(parser, chunks), links);
  }

  // The links of a page are the same however its bytes are cut into chunks.
  void linksIndependentOfChunking() {
    // 40 paragraphs with two links each give the 80 links checked below.
    QByteArray page = "<html><body>";
    for (int n = 0; n < 40; ++n)
      page += "<p><a href=\"/p" + QByteArray::number(n) + ".htm\">p</a> <A HREF=q" + QByteArray::number(n) +
              ".htm class=x>q</A></p>\r\n";
    SpiderPageParser whole;
    const QStringList expected = whole.feed(page.constData(), page.size()).links;
    QCOMPARE(expected.size(), 80);
    // A size of 1 cuts every tag at every byte; the last chunk may be shorter because mid stops at
    // the end of the page.
    for (int size : {1, 2, 3, 7, 64}) {
      SpiderPageParser parser;
      QStringList links;
      for (qsizetype at = 0; at < page.size(); at += size) {
        const QByteArray chunk = page.mid(at, size);
        links << parser.feed(chunk.constData(), chunk.size()).links;
      }
      QCOMPARE(links, expected);
    }
  }

  // A tag still open when the next chunk comes is completed by it, however
  // long it is.
  void openTagIsCompleted_data() {
    QTest::addColumn<int>("filler");
    QTest::newRow("100 characters") << 100;
    QTest::newRow("a 5 KB href") << 5 * 1024;
  }
  void openTagIsCompleted() {
    QFETCH(int, filler);
    SpiderPageParser parser;
    // The quoted value left open by the first chunk swallows the "<a href=/inside.htm>" at the
    // start of the next chunk, up to the closing quote. For the 5 KB row that means 5120 x's.
    QCOMPARE(feedAll(parser, {"<a href=\"/long.htm" + QByteArray(filler, 'x'), "<a href=/inside.htm>\">long</a>",
                              "<a href=/after.htm>"}),
             QStringList({"/long.htm" + QString(filler, u'x') + "<a href=/inside.htm>", "/after.htm"}));
  }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSpider)
#include "test_spider.moc"
