/*
 * Tests the crawler's two parsers with QTest data tables. EngineAnswerParser reads a search
 * engine's answer into result links for the CrawlQueue and result-page links for ResultPages.
 * LinkExtractor finds links on crawled pages whose paths hold an extract line. Each data row runs
 * once on the whole text and once cut into two chunks, and the *SurviveAnyCut tests try every cut,
 * so both parsers must carry partial tags from one feed() or append() call to the next.
 * queueWith() sets up the queue's history, extractAll() runs the extractor's append, extract,
 * pageEnded, ready sequence, and further tests check the caps on the queue, result pages and
 * extractor batches.
 */
#include <QTest>

#include "crawler/core/crawlqueue.h"
#include "crawler/core/engineanswer.h"
#include "crawler/core/linkextractor.h"

namespace {

// Expected result pages are Root plus the page link's path, as in Root + p36. EngineUrl lies under
// Root. OtherUrl is on the same host but outside Root's path, and the rows that use it expect
// neither result links nor result pages.
const QString Root = "http://127.0.0.1:8741/altavista";
const QString EngineUrl = Root + "/cgi-bin/query?pg=aq&q=(a)+and+(b)+and+(c)+and+(d)&r=ffa&stq=0&c9k";
const QString PageUrl = "http://p.example/dir/page.htm";
const QString OtherUrl = "http://127.0.0.1:8741/search/cgi-bin/query?pg=aq&q=(a)&r=ffa&stq=0&c9k";

// The rows expect a page link to be queued only when one of these lines appears in its path,
// compared without regard to case. "LINKS.HTM" matches, but a host such as links.htm.example does
// not.
const QStringList DefaultExtract{"links.shtm", "link.shtm", "links.htm", "link.htm", "ffa.htm", "ffa.shtm"};
// The rows expect a result or page link holding any of these lines to be dropped, compared with
// case, so "add.cgi" is dropped and "add.CGI" passes. Result-page links are not filtered by this
// list: p36 holds "?", "=" and "&" and is still kept.
const QStringList DefaultIgnore{">",    "?",    "=",    "&",    ">",    "%",    "#",   "+",    ".exe",
                                ".gif", ".jpg", ".zip", ".rar", ".asp", ".cgi", ".pl", ".mid", "mailto:"};

// A queue already holding `queued` and having crawled `crawled`.
CrawlQueue queueWith(const QStringList &queued, const QStringList &crawled) {
  // take() returns the earliest admitted URL, as crawlQueueIsCapped shows. Admitting and taking
  // each crawled URL before any queued one is added moves exactly that URL into the crawled
  // history. After the loop, FoundUrls() holds only `queued`, and the crawled URLs, along with the
  // rows' links contained in them, are refused later.
  CrawlQueue queue;
  for (const QString &url : crawled) {
    queue.admitResultLink(url, {});
    queue.take();
  }
  for (const QString &url : queued) queue.admitResultLink(url, {});
  return queue;
}

// The answer whole, or cut into two chunks at `split`.
QList<QByteArray> chunks(const QByteArray &answer, int split) {
  // A negative split means one chunk. A cut of 0 or of the full size gives an empty first or last
  // chunk, which the any-cut tests also exercise.
  if (split < 0) return {answer};
  return {answer.left(split), answer.mid(split)};
}

// Feeds the chunks of a page to the extractor, then ends the page; the
// links queued, in order.
QStringList extractAll(LinkExtractor &extractor, CrawlQueue &crawl, const QList<QByteArray> &chunks,
                       const QStringList &extract, const QStringList &ignore) {
  QStringList got;
  for (const QByteArray &chunk : chunks) {
    extractor.append(chunk);
    // extract() returns only what it can settle so far. Links can be held back, for example until
    // a later <base> or the page's end is seen. The returned lists are concatenated in the order
    // they come.
    got += extractor.extract(crawl, PageUrl, extract, ignore).links;
  }
  // After pageEnded() the extractor may still hold more than one call releases, at most MostAtOnce
  // a time. The loop drains it while ready() says more is waiting.
  extractor.pageEnded();
  while (extractor.ready()) got += extractor.extract(crawl, PageUrl, extract, ignore).links;
  return got;
}

// A result is a link coming right after a closing bold tag. The "1." text and the surrounding tags
// give the parser a realistic marker, and the CR LF tests line ends between entries.
QByteArray result(const QByteArray &link) { return "<dt><b>1.</b><a href=\"" + link + "\">Site</a>\r\n"; }
// The link text plays no part: the row "page link in capitals, single-quoted, &amp;" has a bare
// tag with no text and still yields a result page.
QByteArray pageLink(const QByteArray &link) { return "<a href=\"" + link + "\">[2]</a> "; }

}  // namespace

class TestCrawlParsers : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the engine URL, the answer and a second-run cut offset. It also gives the
  // queue's prior history, the ignore list, and the expected queue, ResultPages::AltaUrls and
  // final tooLong flag.
  void engineAnswer_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("split");
    QTest::addColumn<QStringList>("queued");  // in the crawl queue before
    QTest::addColumn<QStringList>("crawled");
    QTest::addColumn<QStringList>("ignore");
    QTest::addColumn<QStringList>("queue");  // the crawl queue after
    QTest::addColumn<QStringList>("pages");  // AltaUrls after
    QTest::addColumn<bool>("tooLong");

    const QStringList none;
    // The rows show a result-page link of 36 characters kept and one of 35 dropped. The count is
    // "/cgi-bin/" 9 + "query?" 6 + "pg=aq&" 6 + "q=" 2 + 13 letters = 36.
    const QByteArray p36 = "/cgi-bin/query?pg=aq&q=abcdefghijklm";  // 36 characters
    const QByteArray p35 = p36.chopped(1);
    // Most split offsets fall inside the marker or the href, so the second run checks that a tag
    // cut across chunks is still recognised.
    QTest::newRow("lower-case marker, quoted")
        << EngineUrl << result("http://a.example/links.htm") << 20 << none << none << DefaultIgnore
        << QStringList{"http://a.example/links.htm"} << none << false;
    QTest::newRow("upper-case marker, unquoted")
        << EngineUrl << QByteArray("x</B><A HREF=http://a.example/ffa.htm>A</A>") << 14 << none << none << DefaultIgnore
        << QStringList{"http://a.example/ffa.htm"} << none << false;
    QTest::newRow("line feed inside the marker")
        << EngineUrl << QByteArray("<b>1.</b>\n<a href=\"http://b.example/\">B</a>") << 10 << none << none
        << DefaultIgnore << QStringList{"http://b.example/"} << none << false;
    QTest::newRow("line feed, not an altavista URL")
        << OtherUrl << QByteArray("<b>1.</b>\n<a href=\"http://b.example/\">B</a>" + pageLink(p36)) << 10 << none
        << none << DefaultIgnore << none << none << false;
    QTest::newRow("no result marker without altavista") << OtherUrl << result("http://b.example/") + pageLink(p36) << 15
                                                        << none << none << DefaultIgnore << none << none << false;
    QTest::newRow("line ends inside a link are dropped")
        << EngineUrl << result("http://c.exam\r\nple/") << 30 << none << none << DefaultIgnore
        << QStringList{"http://c.example/"} << none << false;
    QTest::newRow("HTTP:// in capitals, https:// and relative links are no results")
        << EngineUrl
        << result("HTTP://d.example/") + result("/d/links.htm") + result("d.htm?u=http://d.example/") +
               result("https://d.example/") + result(" http://d.example/ok.htm")
        << 50 << none << none << QStringList{} << QStringList{"http://d.example/ok.htm"} << none << false;
    QTest::newRow("single quotes, spaces around =")
        << EngineUrl << QByteArray("<B>1.</B><A class=r HREF = 'http://q.example/links.htm'>Q</A>") << 20 << none
        << none << QStringList{} << QStringList{"http://q.example/links.htm"} << QStringList{} << false;
    QTest::newRow("a link not right after a bold end is no result")
        << EngineUrl << QByteArray("<b>1.</b> <a href=\"http://r.example/\">R</a><a href=\"http://s.example/\">S</a>")
        << 20 << none << none << DefaultIgnore << none << none << false;
    QTest::newRow("crawled link, or part of one, not queued")
        << EngineUrl << result("http://e.example/links.htm") + result("http://e.example/links") << 40 << none
        << QStringList{"http://e.example/links.htm"} << DefaultIgnore << none << none << false;
    QTest::newRow("a queued link, or part of one, not queued again")
        << EngineUrl
        << result("http://e.example/a.htm") + result("http://e.example/a") + result("http://e.example/b.htm") +
               result("http://e.example/b.htm")
        << 25 << QStringList{"http://e.example/a.htm"} << none << DefaultIgnore
        << QStringList{"http://e.example/a.htm", "http://e.example/b.htm"} << none << false;
    // Both results are substrings of the crawled redirect URL, so neither is queued. The ignore
    // list is empty, so the "?" in the second link plays no part.
    QTest::newRow("a link inside a crawled one")
        << EngineUrl << result("http://s.example/links.htm") + result("http://r.example/go?to=http://s.example/")
        << 60 << none << QStringList{"http://r.example/go?to=http://s.example/links.htm"} << none << none << none
        << false;
    QTest::newRow("ignore hit") << EngineUrl << result("http://f.example/add.cgi") + result("http://f.example/ok/")
                                << 30 << none << none << DefaultIgnore << QStringList{"http://f.example/ok/"} << none
                                << false;
    QTest::newRow("ignore case significant")
        << EngineUrl << result("http://f.example/add.CGI") << 30 << none << none << DefaultIgnore
        << QStringList{"http://f.example/add.CGI"} << none << false;
    // An empty ignore line would be contained in every link, so the parser must skip it instead of
    // dropping everything.
    QTest::newRow("empty ignore line matches nothing")
        << EngineUrl << result("http://f.example/") << 30 << none << none << QStringList{""}
        << QStringList{"http://f.example/"} << none << false;
    QTest::newRow("page links of 35 and 36 characters")
        << EngineUrl << result("http://g.example/") + pageLink(p35) + pageLink(p36) << 70 << none << none
        << DefaultIgnore << QStringList{"http://g.example/"} << QStringList{Root + p36} << false;
    QTest::newRow("the same page link twice")
        << EngineUrl << result("http://g.example/") + pageLink(p36) + result("http://h.example/") + pageLink(p36) << 80
        << none << none << DefaultIgnore << QStringList{"http://g.example/", "http://h.example/"}
        << QStringList{Root + p36} << false;
    QTest::newRow("page links after the last result, in order")
        << EngineUrl << result("http://g.example/") + pageLink(p36 + "&stq=10") + pageLink(p36 + "&stq=20") << 90
        << none << none << DefaultIgnore << QStringList{"http://g.example/"}
        << QStringList{Root + p36 + "&stq=10", Root + p36 + "&stq=20"} << false;
    // Result pages are collected even when the answer holds no result marker at all.
    QTest::newRow("page links without any result") << EngineUrl << "<p>Results:</p>" + pageLink(p36) << 30 << none
                                                   << none << DefaultIgnore << none << QStringList{Root + p36} << false;
    // "&amp;" is decoded to "&" before the length is measured and Root is joined. The link then
    // equals p36, so it reaches 36 characters and is kept.
    QTest::newRow("page link in capitals, single-quoted, &amp;")
        << EngineUrl << QByteArray("<A HREF='/cgi-bin/query?pg=aq&amp;q=abcdefghijklm'>") << 20 << none << none
        << DefaultIgnore << none << QStringList{Root + p36} << false;
    // A zero byte ends the answer for the parser. The row expects the result after it to be lost,
    // in both the whole and split runs.
    QTest::newRow("text after a zero byte is dropped")
        << EngineUrl << result("http://i.example/") + QByteArray(1, '\0') + result("http://j.example/") << 30 << none
        << none << DefaultIgnore << QStringList{"http://i.example/"} << none << false;

    const QByteArray last = result("http://k.example/");
    // The padding makes pad + last exactly AnswerLimit bytes. The next row adds one leading space
    // to go one byte over. In both rows the cut at pad.size() + 5 lands inside the final result
    // link.
    const QByteArray pad(EngineAnswerParser::AnswerLimit - last.size(), ' ');
    QTest::newRow("200000 bytes read whole") << EngineUrl << pad + last << int(pad.size()) + 5 << none << none
                                             << DefaultIgnore << QStringList{"http://k.example/"} << none << false;
    // Over the limit, tooLong is expected on the final chunk. The link inside that chunk is still
    // queued, and received still counts every byte.
    QTest::newRow("200001 bytes cut off, the last chunk still parsed")
        << EngineUrl << " " + pad + last << int(pad.size()) + 5 << none << none << DefaultIgnore
        << QStringList{"http://k.example/"} << none << true;
  }
  // Each answer is parsed whole and cut into two chunks, with the same outcome.
  void engineAnswer() {
    QFETCH(QString, url);
    QFETCH(QByteArray, answer);
    QFETCH(int, split);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, crawled);
    QFETCH(QStringList, ignore);
    QFETCH(QStringList, queue);
    QFETCH(QStringList, pages);
    QFETCH(bool, tooLong);
    // The first pass, with cut -1, parses the answer whole. The second uses the row's split, on a
    // fresh queue, parser and ResultPages, so the two outcomes are compared independently.
    for (int cut : {-1, split}) {
      CrawlQueue crawl = queueWith(queued, crawled);
      ResultPages results;
      EngineAnswerParser parser;
      // begin() must come before any feed(): it gives the parser the engine URL and the Root that
      // result pages are joined to.
      parser.begin(url, Root);
      EngineAnswerParser::Chunk last;
      QStringList added;
      for (const QByteArray &chunk : chunks(answer, cut)) {
        // Only the last chunk's report is kept for tooLong and received. The queued links of every
        // chunk are accumulated.
        last = parser.feed(chunk, crawl, results, ignore);
        added += last.queued.links;
      }
      const QByteArray where = cut < 0 ? "whole" : "split at " + QByteArray::number(cut);
      QVERIFY2(crawl.FoundUrls() == queue, (where + ": " + crawl.FoundUrls().join(' ').toLatin1()).constData());
      // Newly queued links are exactly what follows the pre-queued URLs in FoundUrls(). For
      // example, with one queued "a.htm" and expected queue {a.htm, b.htm}, added must equal
      // {b.htm}.
      QCOMPARE(added, queue.mid(queued.size()));
      QVERIFY2(results.AltaUrls == pages, (where + ": " + results.AltaUrls.join(' ').toLatin1()).constData());
      QCOMPARE(results.AltaDups, pages);
      QCOMPARE(last.tooLong, tooLong);
      // received is cumulative: in the split run the last chunk's report still equals the full
      // answer size.
      QCOMPARE(last.received, qint64(answer.size()));
    }
  }

  // Cap + 10 distinct page links go into one answer. Only the first Cap are kept, in answer order,
  // so the last kept has stq = (Cap - 1) * 10, and pagesQueued reports the same count.
  void resultPagesPerQueryAreCapped() {
    QByteArray answer;
    for (int i = 0; i < ResultPages::Cap + 10; ++i)
      answer += "<a href=\"/cgi-bin/query?pg=aq&q=more+words&stq=" + QByteArray::number(i * 10) + "\">x</a>";
    CrawlQueue crawl;
    ResultPages results;
    EngineAnswerParser parser;
    parser.begin(EngineUrl, Root);
    const EngineAnswerParser::Chunk got = parser.feed(answer, crawl, results, {});
    QCOMPARE(results.AltaUrls.size(), ResultPages::Cap);
    QCOMPARE(got.pagesQueued, ResultPages::Cap);
    QCOMPARE(results.AltaUrls.last(),
             Root + "/cgi-bin/query?pg=aq&q=more+words&stq=" + QString::number((ResultPages::Cap - 1) * 10));
  }

  // The queue is filled to Cap. After that a valid result link or page link gets Full, while a
  // relative link still gets Refused, so refusal is decided before room.
  void crawlQueueIsCapped() {
    CrawlQueue crawl;
    for (qsizetype i = 0; i < CrawlQueue::Cap; ++i)
      QCOMPARE(crawl.admitResultLink("http://a.example/" + QString::number(i), {}), CrawlQueue::Admission::Queued);
    QCOMPARE(crawl.admitResultLink("http://b.example/", {}), CrawlQueue::Admission::Full);
    QCOMPARE(crawl.admitPageLink("http://b.example/links.htm", "/links.htm", {}), CrawlQueue::Admission::Full);
    // A refused link is refused, not dropped for want of room.
    QCOMPARE(crawl.admitResultLink("relative.htm", {}), CrawlQueue::Admission::Refused);

    EngineAnswerParser parser;
    ResultPages results;
    parser.begin(EngineUrl, Root);
    // Both parsers report queueFull when they meet an acceptable link they cannot fit, and the
    // queue size stays at Cap.
    QVERIFY(parser.feed(result("http://c.example/"), crawl, results, {}).queued.queueFull);
    LinkExtractor extractor;
    extractor.append("<a href=\"http://c.example/links.htm\">");
    extractor.pageEnded();
    QVERIFY(extractor.extract(crawl, PageUrl, DefaultExtract, DefaultIgnore).queueFull);
    QCOMPARE(crawl.size(), CrawlQueue::Cap);

    // take() frees one slot. The taken URL now counts as crawled and is refused, while the link
    // refused for room earlier is accepted.
    QCOMPARE(crawl.take(), QString("http://a.example/0"));
    QCOMPARE(crawl.admitResultLink("http://a.example/0", {}), CrawlQueue::Admission::Refused);
    QCOMPARE(crawl.admitResultLink("http://b.example/", {}), CrawlQueue::Admission::Queued);
  }

  void pageLinks_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("split");
    QTest::addColumn<QStringList>("extract");
    QTest::addColumn<QStringList>("ignore");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("crawled");
    QTest::addColumn<QStringList>("added");

    const QStringList none;
    auto a = [](const QByteArray &href) { return "<p><a href=\"" + href + "\">link</a></p>\r\n"; };
    const QByteArray ninetyNine = "http://h.example/" + QByteArray(99 - 27, 'x') + "/links.htm";
    QTest::newRow("absolute links.htm on another host")
        << a("http://o.example/links.htm") << 12 << DefaultExtract << DefaultIgnore << none << none
        << QStringList{"http://o.example/links.htm"};
    // "?" is in DefaultIgnore, so the query string alone drops the link.
    QTest::newRow("with a query string it is ignored")
        << a("http://o.example/links.htm?x=1") << 12 << DefaultExtract << DefaultIgnore << none << none << none;
    QTest::newRow("a folder after the word links")
        << a("http://o.example/links/") << 12 << DefaultExtract << DefaultIgnore << none << none << none;
    // Relative hrefs are joined to PageUrl: "links.htm" stays in /dir/, "../ffa.htm" climbs to the
    // root, and "/top/link.htm" replaces the path.
    QTest::newRow("relative, joined to the page")
        << a("links.htm") + a("../ffa.htm") + "<a href='/top/link.htm'>" << 12 << DefaultExtract << DefaultIgnore
        << none << none
        << QStringList{"http://p.example/dir/links.htm", "http://p.example/ffa.htm", "http://p.example/top/link.htm"};
    QTest::newRow("HTTP:// in capitals") << a("HTTP://o.example/links.htm") << 12 << DefaultExtract << DefaultIgnore
                                         << none << none << QStringList{"http://o.example/links.htm"};
    // Neither a <link> tag nor an <a> inside a comment counts: only <a> tags outside comments
    // yield links.
    QTest::newRow("only links of a tags")
        << QByteArray("<link href=\"http://o.example/links.htm\"><!-- <a href=\"http://c.example/links.htm\"> -->")
        << 12 << DefaultExtract << DefaultIgnore << none << none << none;
    QTest::newRow("LINKS.HTM in capitals matches")
        << a("http://o.example/LINKS.HTM") << 12 << DefaultExtract << DefaultIgnore << none << none
        << QStringList{"http://o.example/LINKS.HTM"};
    QTest::newRow("the extract line must be in the path")
        << a("http://links.htm.example/") << 12 << DefaultExtract << DefaultIgnore << none << none << none;
    QTest::newRow("99 and 100 characters")
        << a(ninetyNine) + a(ninetyNine.left(17) + "y" + ninetyNine.mid(17)) << 60 << DefaultExtract << DefaultIgnore
        << none << none << QStringList{QString::fromLatin1(ninetyNine)};
    // The page link is a substring of the queued "links.html" URL, so it is refused. The next row
    // shows the same for a crawled URL.
    QTest::newRow("inside a queued URL") << a("http://q.example/links.htm") << 12 << DefaultExtract << DefaultIgnore
                                         << QStringList{"http://q.example/links.html"} << none << none;
    QTest::newRow("inside a crawled URL") << a("http://q.example/links.htm") << 12 << DefaultExtract << DefaultIgnore
                                          << none << QStringList{"http://q.example/links.html"} << none;
    QTest::newRow("the same link twice") << a("http://r.example/ffa.htm") + a("http://r.example/ffa.htm") << 40
                                         << DefaultExtract << DefaultIgnore << none << none
                                         << QStringList{"http://r.example/ffa.htm"};
    QTest::newRow("unquoted, marker in capitals")
        << QByteArray("<A HREF=http://u.example/link.shtm>U</A>") << 3 << DefaultExtract << DefaultIgnore << none
        << none << QStringList{"http://u.example/link.shtm"};
    QTest::newRow("empty extract line matches nothing")
        << a("http://e.example/links.htm") << 12 << QStringList{""} << DefaultIgnore << none << none << none;
    QTest::newRow("empty ignore line matches nothing")
        << a("http://e.example/links.htm") << 12 << DefaultExtract << QStringList{""} << none << none
        << QStringList{"http://e.example/links.htm"};
    // The extract line must be followed by a dot in the path. "links" alone does not match
    // "/links/".
    QTest::newRow("the path needs a dot")
        << a("http://e.example/links/") << 12 << QStringList{"links"} << DefaultIgnore << none << none << none;
    QTest::newRow("a line break inside a link is dropped")
        << a("http://e.example/\nlinks.htm") << 12 << DefaultExtract << QStringList{} << none << none
        << QStringList{"http://e.example/links.htm"};
    QTest::newRow("text after a zero byte is dropped")
        << a("http://i.example/links.htm") + QByteArray(1, '\0') + a("http://j.example/links.htm") << 20
        << DefaultExtract << DefaultIgnore << none << none << QStringList{"http://i.example/links.htm"};
    QTest::newRow("joined to the page's base")
        << "<head><base href=\"http://b.example/ffa/\"></head>" + a("links.htm") + a("/top/ffa.htm") << 30
        << DefaultExtract << DefaultIgnore << none << none
        << QStringList{"http://b.example/ffa/links.htm", "http://b.example/top/ffa.htm"};
    // A <base> applies to every relative link on the page, including those before it. The
    // absolute-path "/top/ffa.htm" also takes its host from the base.
    QTest::newRow("a base after the links counts for them too")
        << a("links.htm") + "<body>" + a("/top/ffa.htm") + "<base href=\"http://b.example/ffa/\">" + a("ffa.htm")
        << 30 << DefaultExtract << DefaultIgnore << none << none
        << QStringList{"http://b.example/ffa/links.htm", "http://b.example/top/ffa.htm",
                       "http://b.example/ffa/ffa.htm"};
    QTest::newRow("only the first base counts")
        << a("links.htm") + "<base href=\"/first/\"><base href=\"/second/\">" << 40 << DefaultExtract
        << DefaultIgnore << none << none << QStringList{"http://p.example/first/links.htm"};
    QTest::newRow("a relative base joined to the page")
        << "<base href=\"../other/\">" + a("links.htm") << 10 << DefaultExtract << DefaultIgnore << none << none
        << QStringList{"http://p.example/other/links.htm"};
    // A Latin-1 é in the path is taken as U+00E9 and percent-encoded as UTF-8, giving %C3%A9. The
    // same byte in the query keeps its raw value and is encoded as %E9. The ignore list is empty,
    // so the "?" link survives.
    QTest::newRow("letters beyond ASCII: the path in UTF-8, the query as the page wrote it")
        << a("caf\xE9/links.htm") + a("links.htm?q=\xE9") + a("http://w.example/caf\xC3\xA9/ffa.htm") << 12
        << DefaultExtract << QStringList{} << none << none
        << QStringList{"http://p.example/dir/caf%C3%A9/links.htm", "http://p.example/dir/links.htm?q=%E9",
                       "http://w.example/caf%C3%A9/ffa.htm"};
    QTest::newRow("several links, marker split")
        << a("http://s.example/a/links.htm") + a("http://s.example/b/ffa.htm") + a("http://s.example/c/ffa.shtm") << 54
        << DefaultExtract << DefaultIgnore << none << none
        << QStringList{"http://s.example/a/links.htm", "http://s.example/b/ffa.htm", "http://s.example/c/ffa.shtm"};
  }
  // Each page is read whole and cut into two chunks, with the same outcome.
  void pageLinks() {
    QFETCH(QByteArray, page);
    QFETCH(int, split);
    QFETCH(QStringList, extract);
    QFETCH(QStringList, ignore);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, crawled);
    QFETCH(QStringList, added);
    for (int cut : {-1, split}) {
      CrawlQueue crawl = queueWith(queued, crawled);
      LinkExtractor extractor;
      const QStringList got = extractAll(extractor, crawl, chunks(page, cut), extract, ignore);
      // On a mismatch the failure message names the run and lists the links actually found.
      QVERIFY2(got == added, ((cut < 0 ? "whole: " : "split: ") + got.join(' ').toLatin1()).constData());
      // The queue must end as its prior contents followed by the new links in page order, with
      // nothing else admitted.
      QCOMPARE(crawl.FoundUrls(), queued + added);
    }
  }

  // Every cut of a page finds the same links.
  void pageLinksSurviveAnyCut() {
    const QByteArray page =
        "<html><A HREF=\"http://x.example/links.htm\">x</A> text <a href=http://y.example/ffa.htm>"
        "y</a><a href=\"http://z.example/link.htm\">z</a></html>";
    const QStringList all{"http://x.example/links.htm", "http://y.example/ffa.htm", "http://z.example/link.htm"};
    // Every offset from 0 to the full size inclusive is tried. Both ends give an empty chunk, and
    // every tag boundary falls inside some cut.
    for (int cut = 0; cut <= page.size(); ++cut) {
      CrawlQueue crawl;
      LinkExtractor extractor;
      extractAll(extractor, crawl, chunks(page, cut), DefaultExtract, DefaultIgnore);
      QVERIFY2(crawl.FoundUrls() == all, QByteArray::number(cut).constData());
    }
  }

  // Every cut of an answer finds the same result links and result pages.
  void engineAnswerSurvivesAnyCut() {
    // The answer mixes a CR LF between the bold end and the link, upper-case and unquoted tags,
    // and one result-page link after the results.
    const QByteArray answer =
        "<dl><dt><b>1.</b>\r\n<a href=\"http://x.example/\">X</a><dt><B>2.</B><A HREF=http://y.example/>"
        "Y</A></dl><a href=\"/cgi-bin/query?pg=aq&q=words&r=ffa&stq=10\">[2]</a>";
    for (int cut = 0; cut <= answer.size(); ++cut) {
      CrawlQueue crawl;
      ResultPages results;
      EngineAnswerParser parser;
      parser.begin(EngineUrl, Root);
      for (const QByteArray &chunk : chunks(answer, cut)) parser.feed(chunk, crawl, results, DefaultIgnore);
      QVERIFY2(crawl.FoundUrls() == QStringList({"http://x.example/", "http://y.example/"}),
               QByteArray::number(cut).constData());
      QVERIFY2(results.AltaUrls == QStringList{Root + "/cgi-bin/query?pg=aq&q=words&r=ffa&stq=10"},
               QByteArray::number(cut).constData());
    }
  }

  // A link tag is read whole however long: what its 5 KB href holds is no
  // link, and the links after it are found.
  void longLinkReadWhole() {
    // The quoted href runs over 5 KB and contains an <a> tag of its own. Fed in 1000-byte pieces,
    // the inner tag must be read as part of the value, so only the y link after the closing quote
    // is queued.
    const QByteArray page = "<a href=\"http://x.example/" + QByteArray(5 * 1024, 'x') +
                            "<a href=http://z.example/links.htm>\">x</a><a href=http://y.example/links.htm>";
    CrawlQueue crawl;
    LinkExtractor extractor;
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < page.size(); at += 1000) pieces << page.mid(at, 1000);
    extractAll(extractor, crawl, pieces, DefaultExtract, DefaultIgnore);
    QCOMPARE(crawl.FoundUrls(), QStringList{"http://y.example/links.htm"});
  }

  // Thousands of links before a late base are handled a batch at a time.
  void waitingLinksComeInBatches() {
    QByteArray page;
    // 3 * MostAtOnce relative links are followed by a base. Each must wait for that base, so the
    // extractor ends up holding far more links than one call returns.
    for (int n = 0; n < 3 * LinkExtractor::MostAtOnce; ++n) page += "<a href=l" + QByteArray::number(n) + "/links.htm>";
    page += "<base href=\"http://b.example/\">";
    CrawlQueue crawl;
    LinkExtractor extractor;
    extractor.append(page);
    // Once the whole page including the base is appended, a single extract() returns exactly
    // MostAtOnce links, joined to the base, without pageEnded(). ready() then reports that more
    // are waiting.
    QCOMPARE(extractor.extract(crawl, PageUrl, DefaultExtract, DefaultIgnore).links.size(), LinkExtractor::MostAtOnce);
    QVERIFY(extractor.ready());
    QCOMPARE(crawl.FoundUrls().first(), QString("http://b.example/l0/links.htm"));
    // extractAll() with no chunks only ends the page and drains the rest, which is the remaining 2
    // * MostAtOnce links.
    QCOMPARE(extractAll(extractor, crawl, {}, DefaultExtract, DefaultIgnore).size(), 2 * LinkExtractor::MostAtOnce);
  }
};

// QTEST_APPLESS_MAIN runs the tests with no application object; these parsers need none.
QTEST_APPLESS_MAIN(TestCrawlParsers)
#include "test_crawlparsers.moc"
