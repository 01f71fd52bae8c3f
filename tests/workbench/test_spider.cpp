// The spider's rules without a network: the site's base name and root,
// session naming, what becomes of a link, and the page parser fed in chunks.

#include <QTest>

#include "spiderlinks.h"
#include "spiderpage.h"
#include "spiderrun.h"
#include "spidersite.h"

namespace {

// Feeds the texts to a fresh parser as one chunk each; returns the links of
// all chunks.
QStringList feedAll(SpiderPageParser &parser, const QList<QByteArray> &chunks) {
  QStringList links;
  for (const QByteArray &chunk : chunks) links << parser.feed(chunk.constData(), chunk.size()).links;
  return links;
}

QStringList keys(const SpiderPageParser &parser) { return QStringList(parser.keys().begin(), parser.keys().end()); }

}  // namespace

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
        QTest::addRow("%s%s", scheme.isEmpty() ? "" : "http ", *path ? path : "(empty)")
            << scheme + h + path << "word" << root << true;
      };
      row("", h);
      row("/", h + "/");
      row("/page.htm", h);
      row("/dir", h + "/dir");
      row("/dir/", h + "/dir");
      row("/dir/page.htm", h + "/dir");
      row("/a/b/c.htm", h + "/a/b");
    }
    QTest::newRow("no www") << "http://shop.example.com/x/"
                            << "shop"
                            << "shop.example.com/x" << true;
    QTest::newRow("no dot") << "http://intranet/start.htm"
                            << ""
                            << "intranet" << true;
    QTest::newRow("port kept in root") << "http://127.0.0.1:8080/d/p.htm"
                                       << "127"
                                       << "127.0.0.1:8080/d" << true;
    QTest::newRow("user dropped") << "http://me:pw@www.word.rest/d/"
                                  << "word"
                                  << "www.word.rest/d" << true;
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
    QCOMPARE(SpiderRun::acceptsStartUrl(start), valid);
    QCOMPARE(site.baseName(), base);
    QCOMPARE(site.root(), root);
  }

  void sessionNames_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("name");
    QTest::newRow("none saved") << "word" << QStringList{} << "word1";
    QTest::newRow("B1 B2 saved") << "word" << QStringList{"word1", "word2"} << "word3";
    QTest::newRow("xB1 blocks B1") << "word" << QStringList{"xword1"} << "word2";
    QTest::newRow("case ignored") << "word" << QStringList{"WORD1", "Word2x"} << "word3";
    QTest::newRow("B10 blocks B1") << "word" << QStringList{"word10"} << "word2";
    QTest::newRow("empty base") << "" << QStringList{} << "1";
    QTest::newRow("empty base, 1 and 2 saved") << "" << QStringList{"1", "2"} << "3";
    QTest::newRow("empty base, digits inside names") << "" << QStringList{"site12"} << "3";
  }
  void sessionNames() {
    QFETCH(QString, base);
    QFETCH(QStringList, saved);
    QFETCH(QString, name);
    QCOMPARE(spiderSessionName(base, saved), name);
  }

  // Links found on http://www.word.rest/a/b/c.htm, the start page of the run.
  void links_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("verdict");
    const QString site = "http://www.word.rest";
    const auto add = [](const char *name, const QString &value, const QString &link, SpiderLinkCheck::Verdict v) {
      QTest::newRow(name) << value << link << int(v);
    };
    using V = SpiderLinkCheck::Verdict;
    add("relative", "d.htm", site + "/a/b/d.htm", V::Queued);
    add("relative into a folder", "sub/e.htm", site + "/a/b/sub/e.htm", V::Queued);
    add("dot slash", "./f.htm", site + "/a/b/f.htm", V::Queued);
    add("root-relative", "/a/b/g.htm", site + "/a/b/g.htm", V::Queued);
    add("root-relative outside the root", "/other/x.htm", site + "/other/x.htm", V::Foreign);
    add("root folder itself", "/a/b", site + "/a/b", V::Queued);
    add("sibling sharing a prefix", "/a/bc/x.htm", site + "/a/bc/x.htm", V::Foreign);
    add("two dots from the site root", "../a/b/h.htm", site + "/a/b/h.htm", V::Queued);
    add("absolute", site + "/a/b/i.htm", site + "/a/b/i.htm", V::Queued);
    add("absolute, host case", "HTTP://WWW.Word.Rest/a/b/j.htm", "HTTP://WWW.Word.Rest/a/b/j.htm", V::Queued);
    add("https", "https://www.word.rest/a/b/k.htm", "https://www.word.rest/a/b/k.htm", V::Queued);
    add("empty (a lone /)", "", "", V::Foreign);
    add("one character", "x", "x", V::Foreign);
    add("trailing / dropped", "/a/b/sub/", site + "/a/b/sub", V::Queued);
    add("index page cut", "/a/b/sub/index.html", site + "/a/b/sub", V::Queued);
    add("default page cut", "sub/default.asp", site + "/a/b/sub", V::Queued);
    add("the root's own index", "index.htm", site + "/a/b", V::Queued);
    add("another host", "http://www.other.rest/a/b/x.htm", "http://www.other.rest/a/b/x.htm", V::Foreign);
    add("a host beginning with the root's", "http://www.word.rest.evil.example/a/b/x.htm",
        "http://www.word.rest.evil.example/a/b/x.htm", V::Foreign);
    add("the root only inside another host's path", "http://other.example/www.word.rest/a/b/x.htm",
        "http://other.example/www.word.rest/a/b/x.htm", V::Foreign);
    add("another scheme", "ftp://www.word.rest/a/b/x.txt", "ftp://www.word.rest/a/b/x.txt", V::Foreign);
    add("query", "/a/b/list.htm?page=2", site + "/a/b/list.htm?page=2", V::Excluded);
    add("duplicate", "/a/b/seen.htm", site + "/a/b/seen.htm", V::Duplicate);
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
    found.insert("http://www.word.rest/a/b/c.htm");
    found.insert("http://WWW.word.rest/a/b/seen.htm");  // equal but for case: no duplicate
    found.insert("http://www.word.rest/a/b/seen.htm");
    const SpiderLinkCheck check = checkSpiderLink(value, "http://www.word.rest/a/b/c.htm", site, found);
    QCOMPARE(check.link, link);
    QCOMPARE(int(check.verdict), verdict);
    if (verdict == SpiderLinkCheck::Duplicate) QCOMPARE(found.urls().at(check.duplicateRow), link);
  }

  void excludedMarkers_data() {
    QTest::addColumn<QString>("value");
    for (const char *value :
         {"javascript:go()", "page.htm#top", "a>b.htm", "a<b.htm", "MailTo:me", "me@word.rest", "x=1.htm",
          "form.cgi",        "run.pl",       "pic.gif", "pic.JPG", "setup.exe", "src.tar",      "all.zip",
          "all.rar",         "find?x",       "ftp:x",   "x;y.htm", "list.mvd",  "list.mvb"})
      QTest::newRow(value) << QString::fromLatin1(value);
  }
  void excludedMarkers() {
    QFETCH(QString, value);
    const SpiderSite site("http://www.word.rest/");
    const SpiderLinkCheck check = checkSpiderLink(value, "http://www.word.rest/", site, SpiderFoundList());
    QCOMPARE(int(check.verdict), int(SpiderLinkCheck::Excluded));
    QVERIFY(!spiderExcludedMarker(check.link).isEmpty());
  }

  // Where relative values land from pages at other depths; the page's port
  // and scheme are kept.
  void resolution_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("link");
    QTest::newRow("folder page") << "http://h.rest/dir/"
                                 << "x.htm"
                                 << "http://h.rest/dir/x.htm";
    QTest::newRow("file at the root") << "http://h.rest/c.htm"
                                      << "x.htm"
                                      << "http://h.rest/x.htm";
    QTest::newRow("folder without /") << "http://h.rest/dir"
                                      << "x.htm"
                                      << "http://h.rest/dir/x.htm";
    QTest::newRow("root") << "http://h.rest/"
                          << "x.htm"
                          << "http://h.rest/x.htm";
    QTest::newRow("no path") << "http://h.rest"
                             << "x.htm"
                             << "http://h.rest/x.htm";
    QTest::newRow("dotted folder") << "http://h.rest/v1.2/a/p.htm"
                                   << "x.htm"
                                   << "http://h.rest/x.htm";
    QTest::newRow("port") << "http://127.0.0.1:81/a/p.htm"
                          << "/x.htm"
                          << "http://127.0.0.1:81/x.htm";
    QTest::newRow("https") << "https://h.rest/a/p.htm"
                           << "x.htm"
                           << "https://h.rest/a/x.htm";
    QTest::newRow("typed without scheme") << "h.rest/a/p.htm"
                                          << "x.htm"
                                          << "http://h.rest/a/x.htm";
  }
  void resolution() {
    QFETCH(QString, page);
    QFETCH(QString, value);
    QFETCH(QString, link);
    QCOMPARE(resolveSpiderLink(value, page), link);
  }

  void foundListOrder() {
    SpiderFoundList found;
    QCOMPARE(found.insert("http://h/b"), 0);
    QCOMPARE(found.insert("http://h/A"), 0);
    QCOMPARE(found.insert("http://h/c"), 2);
    QCOMPARE(found.insert("http://h/a"), 1);
    QCOMPARE(found.urls(), QStringList({"http://h/A", "http://h/a", "http://h/b", "http://h/c"}));
    QCOMPARE(found.indexOf("http://h/a"), 1);
    QCOMPARE(found.indexOf("http://h/A"), 0);
    QCOMPARE(found.indexOf("http://h/B"), -1);
  }

  void titleSplitOverChunks() {
    SpiderPageParser parser;
    SpiderPageParser::Chunk first = parser.feed("<html><head><TITLE>Hel", 22);
    QVERIFY(first.title);
    QCOMPARE(parser.title(), QString());  // empty until the closing tag has come
    feedAll(parser, {"lo Wor", "ld</title></head><body>"});
    QCOMPARE(parser.title(), "Hello World");
  }

  void metaTags_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("keys");
    const QStringList none(16, QString());
    QStringList three = none;
    three[0] = "red";
    three[1] = "green";
    three[2] = "blue sky";
    QTest::newRow("both, one chunk") << QList<QByteArray>{"<META NAME=\"DESCRIPTION\" CONTENT=\"A fine site\">"
                                                          "<meta name=\"keywords\" content=\"red, green, blue sky\">"}
                                     << "A fine site" << three;
    QTest::newRow("line break between NAME and CONTENT")
        << QList<QByteArray>{"<meta name=\"description\"\r\ncontent=\"Split\r\nline\">",
                             "<meta name=\"keywords\"\ncontent=red,green,blue sky>"}
        << "Splitline" << three;
    QTest::newRow("value cut at a chunk end, completed by the next")
        << QList<QByteArray>{"<meta name=\"description\" content=\"Half", " and half\"><body>"} << "Half and half"
        << none;
    QTest::newRow("unquoted, ends at >") << QList<QByteArray>{"<meta name=description content=x>"
                                                              "<meta name=\"description\" content=plain words>"}
                                         << "plain words" << none;
    QTest::newRow("name without content marker")
        << QList<QByteArray>{"<meta name=\"keywords\" value=\"a, b\">"} << "" << none;
    QStringList twenty = none;
    QByteArray list;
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
    QCOMPARE(::keys(parser), keys);
  }

  // A tag beginning A, F or B ends the search for the title and meta tags
  // with the chunk that holds it.
  void headEndsAtTheFirstLink() {
    SpiderPageParser whole;
    whole.feed("<a href=x.htm>x</a><title>Whole</title>", 39);
    QCOMPARE(whole.title(), "Whole");

    SpiderPageParser split;
    feedAll(split, {"<a href=x.htm>x</a><title>Sp", "lit</title>"});
    QCOMPARE(split.title(), QString());
  }

  void linkValues_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("quoted, unquoted, cut at a space")
        << QList<QByteArray>{"<a href=\"/one.htm\">1</a><A HREF=two.htm target=x>2</a><a href=\"/\">home</a>"}
        << QStringList{"/one.htm", "two.htm", ""};
    QTest::newRow("split inside HREF") << QList<QByteArray>{"<a hr", "ef=\"/x.htm\">x</a>"} << QStringList{"/x.htm"};
    QTest::newRow("split inside the value")
        << QList<QByteArray>{"<a href=\"/y.h", "tm\">y</a>"} << QStringList{"/y.htm"};
    QTest::newRow("split after HREF=") << QList<QByteArray>{"<a href=", "\"/z.htm\">z</a>"} << QStringList{"/z.htm"};
    QTest::newRow("split after the quote")
        << QList<QByteArray>{"<a href=\"", "/q.htm\">q</a>"} << QStringList{"/q.htm"};
    QTest::newRow("line breaks deleted, NUL ends the chunk")
        << QList<QByteArray>{QByteArray("<a href=\"/l\r\nb.htm\">", 20) + QByteArray("\0<a href=\"/gone\">", 17)}
        << QStringList{"/lb.htm"};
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
    QByteArray page = "<html><body>";
    for (int n = 0; n < 40; ++n)
      page += "<p><a href=\"/p" + QByteArray::number(n) + ".htm\">p</a> <A HREF=q" + QByteArray::number(n) +
              ".htm class=x>q</A></p>\r\n";
    SpiderPageParser whole;
    const QStringList expected = whole.feed(page.constData(), page.size()).links;
    QCOMPARE(expected.size(), 80);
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

  // A value still open when the next chunk comes is completed by it, up to
  // the carry limit; past it the value is dropped and the scan goes on.
  void carriedValueIsBounded_data() {
    QTest::addColumn<int>("filler");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("within the limit") << 100 << QStringList{"/long.htm", "/after.htm"};
    QTest::newRow("past the limit") << int(SpiderPageParser::CarryLimit) << QStringList{"/after.htm"};
  }
  void carriedValueIsBounded() {
    QFETCH(int, filler);
    QFETCH(QStringList, links);
    SpiderPageParser parser;
    QCOMPARE(feedAll(parser, {"<a href=\"/long.htm " + QByteArray(filler, 'x'), "\">long</a><a href=/after.htm>"}),
             links);
  }
};

QTEST_GUILESS_MAIN(TestSpider)
#include "test_spider.moc"
