/*
 * Checks the HTML readers and the web address helpers. readTag parses one tag at a given offset,
 * and decodeReferences expands character references under text or attribute rules. TagStream takes
 * a page in pieces through append and hands out finished tags through next, with textBefore and
 * textAtEnd giving the text around them. The helpers flatten tags to strings such as "a href=x",
 * so a page fed in pieces can be compared with the same page fed whole. The webaddress rows check
 * resolution, document base, form encoding and SplitUrl.
 */
#include <QTest>

#include <random>

#include "platform/htmlreferences.h"
#include "platform/htmltags.h"
#include "platform/text.h"
#include "platform/webaddress.h"

namespace {

QStringList tagNames(html::TagStream &stream) {
  QStringList names;
  // The loop drains every tag that is finished so far; a tag still open waits for a later append.
  while (const std::optional<html::Tag> tag = stream.next()) {
    // End tags get a leading "/", and each attribute adds " name=value" with its decoded value, so
    // <a href=x> becomes "a href=x".
    QString name = (tag->endTag ? QStringLiteral("/") : QString()) + tag->name;
    for (const html::Attribute &a : tag->attributes()) name += u' ' + a.name + u'=' + a.value;
    names << name;
  }
  return names;
}

QStringList streamed(const QString &page, qsizetype piece) {
  html::TagStream stream;
  QStringList names;
  // The page is fed `piece` characters at a time and drained after each append. mid clamps at the
  // page end, so the last piece may be shorter.
  for (qsizetype at = 0; at < page.size(); at += piece) {
    stream.append(QStringView(page).mid(at, piece));
    names += tagNames(stream);
  }
  return names;
}

}  // namespace

class TestHtml : public QObject {
  Q_OBJECT
 private slots:
  void attributeSpellings_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    // Attribute lookup ignores the case of the name (METHOD is found as "method"), while the value
    // keeps its case, as "POST" shows.
    QTest::newRow("double quotes") << "<form method=\"post\" action=\"add.cgi\">"
                                   << "method" << true << "post";
    QTest::newRow("single quotes") << "<FORM METHOD='post' ACTION='add.cgi'>"
                                   << "method" << true << "post";
    QTest::newRow("spaces around =") << "<form method = \"post\" >"
                                     << "method" << true << "post";
    QTest::newRow("bare") << "<form method=POST>"
                          << "method" << true << "POST";
    QTest::newRow("name in capitals") << "<A HREF=x.html>"
                                      << "href" << true << "x.html";
    QTest::newRow("value taken whole") << "<input type=\"hidden\" name=\"title\" value=\"My Site\">"
                                       << "value" << true << "My Site";
    QTest::newRow("single-quoted with a space") << "<input value='My Site' name=t>"
                                                << "value" << true << "My Site";
    // A ">" inside quotes does not end the tag, so href after it is still found.
    QTest::newRow("> inside quotes") << "<a title=\"a>b\" href=x.html>"
                                     << "href" << true << "x.html";
    QTest::newRow("line breaks between") << "<input\r\nname=\"url\"\nvalue=\"v\">"
                                         << "name" << true << "url";
    // In a bare value, a "/" before ">" belongs to the value, giving "url/".
    QTest::newRow("bare value keeps its slash") << "<input name=url/>"
                                                << "name" << true << "url/";
    QTest::newRow("quote inside a bare value") << "<input value=it's>"
                                               << "value" << true << "it's";
    QTest::newRow("&amp;") << "<input value=\"a &amp; b\">"
                           << "value" << true << "a & b";
    QTest::newRow("&quot;") << "<input value=\"&quot;q&quot;\">"
                            << "value" << true << "\"q\"";
    QTest::newRow("&#39;") << "<input value='it&#39;s'>"
                           << "value" << true << "it's";
    QTest::newRow("hex and decimal") << "<input value=\"&#x41;&#66;&#X43\">"
                                     << "value" << true << "ABC";
    // The numeric reference goes through the code page rather than being taken as a raw code
    // point, which gives the dash the row expects.
    QTest::newRow("&#150; is the code page's dash") << "<input value=\"a&#150;b\">"
                                                    << "value" << true << QString::fromUtf8("a\u2013b");
    // In an attribute, "&copy" followed by "=" stays as written, while "&amp;" in the same value
    // is still decoded.
    QTest::newRow("bare &copy= in an address stays") << "<a href=\"p.cgi?a=1&copy=2&amp;b=3\">"
                                                     << "href" << true << "p.cgi?a=1&copy=2&b=3";
    QTest::newRow("unknown reference stays") << "<input value=\"&bogus; &\">"
                                             << "value" << true << "&bogus; &";
    // When a name repeats, the first value is kept and the second is ignored.
    QTest::newRow("first of two wins") << "<input name=a name=b>"
                                       << "name" << true << "a";
    // An attribute without "=" counts as present with an empty value; has() is what tells it apart
    // from a missing one.
    QTest::newRow("without a value") << "<option selected value=x>"
                                     << "selected" << true << "";
    QTest::newRow("missing") << "<input name=x>"
                             << "value" << false << "";
    // has() looks only at attribute names, never at text inside another attribute's value.
    QTest::newRow("not inside another's value") << "<input value=\"name=url\">"
                                                << "name" << false << "";
  }
  void attributeSpellings() {
    QFETCH(QString, tag);
    QFETCH(QString, attribute);
    QFETCH(bool, present);
    QFETCH(QString, value);
    const html::Tag read = html::readTag(tag, 0);
    QVERIFY(read.complete());
    // complete() being true and end equalling the string length show that the whole string was
    // read as one tag.
    QCOMPARE(read.end, tag.size());
    QCOMPARE(read.has(attribute), present);
    QCOMPARE(read.value(attribute), value);
  }

  void tagNamesAndEnds() {
    // Reading starts at offset 1, past the "x". end counts from the start of the string, so 9 is
    // just past ">". The name is lower-cased, and a blank before ">" is allowed.
    const html::Tag end = html::readTag(u"x</HEAD >", 1);
    QVERIFY(end.endTag);
    QCOMPARE(end.name, QString("head"));
    QCOMPARE(end.end, 9);
    // An unclosed quote swallows the ">", so the tag is never complete.
    const html::Tag open = html::readTag(u"<a href=\"never closed>", 0);
    QVERIFY(!open.complete());
  }

  // Every named reference of HTML; without its ";" only the legacy ones,
  // and in an attribute not before "=" or a letter or digit.
  void references_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("attribute");
    QTest::addColumn<QString>("decoded");
    // In text, legacy names such as "&amp" decode without ";", and "&nbsp;" decodes with it.
    QTest::newRow("text, legacy without ;") << "Home &amp Garden &lt;3&nbsp;" << false
                                            << QString::fromUtf8("Home & Garden <3\u00a0");
    QTest::newRow("&oacute;") << "Informaci&oacute;n" << true << QString::fromUtf8("Informaci\u00f3n");
    QTest::newRow("&AMP; &COPY; in capitals") << "a &AMP; b &COPY;" << true << QString::fromUtf8("a & b \u00a9");
    QTest::newRow("&Eacute; &Uuml; &pound;") << "&Eacute;&Uuml;&pound;" << true << QString::fromUtf8("\u00c9\u00dc\u00a3");
    QTest::newRow("&frac12 without ;") << "1&frac12 kg" << false << QString::fromUtf8("1\u00bd kg");
    QTest::newRow("two code points") << "&NotEqualTilde;" << true << QString::fromUtf8("\u2242\u0338");
    QTest::newRow("beyond the first plane") << "&Afr;" << true << QString::fromUtf8("\U0001d504");
    QTest::newRow("longest name") << "&CounterClockwiseContourIntegral;" << true << QString::fromUtf8("\u2233");
    // The longest known name wins, so "&notin;" is read whole rather than as "&not" followed by
    // "in;".
    QTest::newRow("whole name before a legacy part") << "&notin; &not;" << false << QString::fromUtf8("\u2209 \u00ac");
    // In text, an unknown name still yields its legacy start: "&not" is decoded and "it;" is kept.
    // In an attribute, the letter after "&not" blocks that, so the text stays as written.
    QTest::newRow("legacy part of an unknown name, text") << "&notit;" << false << QString::fromUtf8("\u00acit;");
    QTest::newRow("legacy part of an unknown name, attribute") << "&notit;" << true << "&notit;";
    QTest::newRow("bare &copy= in an address stays") << "?a=1&copy=2" << true << "?a=1&copy=2";
    QTest::newRow("bare &copy= in text") << "?a=1&copy=2" << false << QString::fromUtf8("?a=1\u00a9=2");
    // hellip is not a legacy name, so it is decoded only with its ";".
    QTest::newRow("not legacy: needs its ;") << "&hellip &hellip;" << false << QString::fromUtf8("&hellip \u2026");
    // Names are matched by case, and only the capital spellings the table holds, such as AMP and
    // COPY, are known.
    QTest::newRow("case counts") << "&Amp; &aMP;" << false << "&Amp; &aMP;";
    QTest::newRow("unknown") << "&bogus; & &;" << true << "&bogus; & &;";
  }
  void references() {
    QFETCH(QString, written);
    QFETCH(bool, attribute);
    QFETCH(QString, decoded);
    // The context picks which rule applies to references written without ";".
    QCOMPARE(html::decodeReferences(written, attribute ? html::ReferenceContext::Attribute : html::ReferenceContext::Text),
             decoded);
  }

  // Comments, declarations and the text of scripts hold no tags; "<!-->"
  // closes its comment at once, as browsers read it.
  void streamSkipsWhatBrowsersSkip() {
    const QString page =
        "<!DOCTYPE html><!-- <a href=c1> --><!--><a href=a><? pi ?>"
        "<script>document.write(\"<a href=s>\")</script><style>a<b{}</style>"
        "<p>1 < 2 <a href=b></a><!--->x";
    // "<!-->" closes its comment at once, so "a href=a" is read. Script and style content yields
    // no tags, "1 < 2" is plain text, and the trailing "<!--->x" gives none.
    const QStringList expected = {"a href=a", "script", "/script", "style", "/style", "p", "a href=b", "/a"};
    QCOMPARE(streamed(page, page.size()), expected);
  }

  void streamIndependentOfPieces_data() {
    QTest::addColumn<int>("piece");
    // The small piece sizes cut the page inside tags, references and comments at many places, and
    // the largest size feeds it in few pieces.
    for (int piece : {1, 2, 3, 7, 442}) QTest::addRow("%d", piece) << piece;
  }
  void streamIndependentOfPieces() {
    QFETCH(int, piece);
    const QString page =
        "<html><head><title>A &amp; B</title><meta name='keywords' content=\"x, y\"></head>"
        "<body><!-- c <a href=no> --><a href='one.html'>1</a><a\nhref=two.html>2</a>"
        "<script>if (a</b) x('<a href=no>');</script><a href=\"three.html\" title=\"3>2\">3</a></body></html>";
    // The reading of the page fed whole serves as the reference for every piece size.
    QCOMPARE(streamed(page, piece), streamed(page, page.size()));
  }

  // "--!>" closes a comment as "-->" does; "</" without a name is a bogus
  // comment up to its ">".
  void commentsEndAsBrowsersEndThem() {
    // "--!>" ends the first comment. "--!-->" ends the second at its "-->", and "</ x>" is a bogus
    // comment swallowed up to its ">".
    const QString page = "<!-- <a href=c1> --!><a href=a><!-- x --!--><a href=b></ x><a href=c>";
    QCOMPARE(streamed(page, page.size()), (QStringList{"a href=a", "a href=b", "a href=c"}));
    // One-character pieces must give the same three tags.
    QCOMPARE(streamed(page, 1), streamed(page, page.size()));
  }

  // A tag is read whole however long it is and however the page is cut: a
  // ">" or a "<" inside a quoted value is part of the value.
  void longTagsReadWhole_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");
    const QString hidden6k(6 * 1024, u'h');
    // About 3 KB of script, written with references as pages write it.
    QString script3k, written3k;
    // A hundred repeats of each line; the written form uses "&quot;", which must decode to the
    // plain script text.
    for (int n = 0; n < 100; ++n) {
      script3k += "if (f.url.value == \"\") return false; ";
      written3k += "if (f.url.value == &quot;&quot;) return false; ";
    }
    // A form's HTML kept in a hidden field.
    const QString preview = QString(5 * 1024, u'p') + "<input type=hidden name=evil value=1>";
    const QString href5k = "http://h.example/" + QString(5 * 1024, u'p');
    QTest::newRow("a 6 KB hidden value")
        << "<input type=hidden name=h value=\"" + hidden6k + "\"><input name=url>"
        << QStringList{"input type=hidden name=h value=" + hidden6k, "input name=url"};
    QTest::newRow("a 3 KB onsubmit")
        << "<form method=post onsubmit=\"" + written3k + "\" action=add.cgi></form>"
        << QStringList{"form method=post onsubmit=" + script3k + " action=add.cgi", "/form"};
    QTest::newRow("a hidden value holding a tag")
        << "<input type=hidden name=real value='" + preview + "'><b>"
        << QStringList{"input type=hidden name=real value=" + preview, "b"};
    QTest::newRow("a 5 KB href") << "<a href=" + href5k + ">x</a>" << QStringList{"a href=" + href5k, "/a"};
  }
  void longTagsReadWhole() {
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    // Pieces of 1, 100 and 4096 characters are all shorter than the 5 and 6 KB values, so each
    // long tag spans many appends.
    for (const qsizetype piece : {page.size(), qsizetype(1), qsizetype(100), qsizetype(4096)})
      QCOMPARE(streamed(page, piece), expected);
  }

  // Text beside a comment or a declaration is read as a browser reads it:
  // both sides count, joined.
  void textBesideComments_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("texts");  // before each tag, then at the end
    QTest::newRow("a comment") << "<option>Business<!-- main --></option>" << QStringList{"", "Business", ""};
    // Text on both sides of a comment is joined: "Busi" and "ness" give "Business" before "</b>".
    QTest::newRow("text on both sides") << "<b>Busi<!--x-->ness</b>" << QStringList{"", "Business", ""};
    QTest::newRow("<?x?>") << "<option>Business<?x?></option>" << QStringList{"", "Business", ""};
    QTest::newRow("<!x>") << "<option>Business<!x>" << QStringList{"", "Business"};
    // "</ option>" is a bogus comment, not a tag, so two option tags are read and "Computers" is
    // the text at the end.
    QTest::newRow("</ option>") << "<option>Business</ option><option>Computers"
                                << QStringList{"", "Business", "Computers"};
    // An unfinished comment or tag at the end is not counted as text; textAtEnd gives only "tail".
    QTest::newRow("a comment cut off by the end") << "<p>tail<!-- open" << QStringList{"", "tail"};
    QTest::newRow("a tag cut off by the end") << "<p>tail<a href='x" << QStringList{"", "tail"};
    // A lone "<" at the very end counts as text.
    QTest::newRow("a lone < at the end") << "<p>1 <" << QStringList{"", "1 <"};
  }
  void textBesideComments() {
    QFETCH(QString, page);
    QFETCH(QStringList, texts);
    for (const qsizetype piece : {page.size(), qsizetype(1)}) {
      html::TagStream stream;
      QStringList got;
      for (qsizetype at = 0; at < page.size(); at += piece) {
        stream.append(QStringView(page).mid(at, piece));
        while (stream.next()) got << stream.textBefore();
      }
      // After the last append, textAtEnd gives the text that follows the last tag.
      got << stream.textAtEnd();
      QCOMPARE(got, texts);
    }
  }

  // What a browser that runs scripts reads as text: the content of these
  // elements up to their end tag, all that follows plaintext, and a
  // script's "</script>" inside an escaped "<!--<script>" part.
  void textOnlyContent_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");
    for (const char *element : {"iframe", "noframes", "noembed", "noscript", "xmp", "textarea", "title", "style"}) {
      const QString name = QString::fromLatin1(element);
      // Each element's content is read as text up to its own end tag, in any case and with a blank
      // before ">", so the inner <form> and <a href=x> are not tags.
      QTest::addRow("%s", element) << "<" + name + "><form><a href=x></" + name.toUpper() + " ><a href=y>"
                                   << QStringList{name, "/" + name, "a href=y"};
    }
    // Only "</xmp>" ends xmp; neither "</iframe>" nor "</xmpx>" does.
    QTest::newRow("only its own end tag") << "<xmp></iframe><a href=x></xmpx></xmp>"
                                          << QStringList{"xmp", "/xmp"};
    // After plaintext no tag is read at all, not even its own end tag.
    QTest::newRow("plaintext has no end") << "<plaintext><a href=x></plaintext><b>" << QStringList{"plaintext"};
    QTest::newRow("script") << "<script>if (a<b) w('<a href=x>')</script><a href=y>"
                            << QStringList{"script", "/script", "a href=y"};
    // Inside "<!--<script>", the "</script>" in the string does not end the script. The script
    // ends at the "</script>" after "-->".
    QTest::newRow("a script's escaped part")
        << "<script><!--<script>w('</script><a href=x>')--></script><a href=y>"
        << QStringList{"script", "/script", "a href=y"};
    // The first "</script>" ends the inner part, and the second ends the script.
    QTest::newRow("the escaped part's own end tag ends its inner part")
        << "<script><!--<script></script></script><a href=y>" << QStringList{"script", "/script", "a href=y"};
    QTest::newRow("an escape alone does not hide the end tag")
        << "<script><!-- x </script><a href=y>" << QStringList{"script", "/script", "a href=y"};
    QTest::newRow("--> ends the escape")
        << "<script><!-- x --><script></script><a href=y>" << QStringList{"script", "/script", "a href=y"};
    QTest::newRow("<!--> ends the escape at once")
        << "<script><!--><script></script><a href=y>" << QStringList{"script", "/script", "a href=y"};
    QTest::newRow("<scripts> opens no inner part")
        << "<script><!--<scripts></script><a href=y>" << QStringList{"script", "/script", "a href=y"};
    // A script still open at the end gives only its start tag.
    QTest::newRow("a script cut off by the end") << "<script><!--<script></script>" << QStringList{"script"};
  }
  void textOnlyContent() {
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    QCOMPARE(streamed(page, page.size()), expected);
    QCOMPARE(streamed(page, 1), expected);
  }

  // A page fed in random pieces reads as the page fed whole: the same tags,
  // each as reading it alone gives, the same texts beside them and at the
  // end. The pages are made of the pieces that move the reader.
  void streamAgreesHoweverCut() {
    // The fixed seed makes every run build the same pages, so a failure can be repeated.
    std::mt19937 random(7);
    // "<" appears twice, so it is drawn twice as often as any other piece.
    const QStringList alphabet = {"<",        "<",         ">",     "/",      "\"",   "'",          "=",
                                  " ",        "a",         "-",     "!",      "?",    "<!--",       "-->",
                                  "--!>",     "<a",        "</a",   "<a>",    "</a>", "<script>",   "</script>",
                                  "<script",  "</script",  "<xmp>", "</xmp>", "<xmp", "<plaintext>"};
    for (int round = 0; round < 3000; ++round) {
      QString page;
      // Each page is built from 0 to 39 pieces.
      for (int n = random() % 40; n > 0; --n) page += alphabet[random() % alphabet.size()];
      html::TagStream whole;
      whole.append(page);
      QStringList expected;
      while (const std::optional<html::Tag> tag = whole.next()) {
        // Every streamed tag must match what readTag gives alone at the same start: the same end
        // and the same name.
        const html::Tag alone = html::readTag(page, tag->start);
        QVERIFY2(alone.end == tag->end && alone.name == tag->name, qPrintable(page));
        expected << QString::number(tag->start) + u' ' + tag->name + u'|' + whole.textBefore();
      }
      expected << whole.textAtEnd();
      html::TagStream cut;
      QStringList got;
      for (qsizetype at = 0; at < page.size();) {
        // Pieces of 1 to 8 characters cut the page at random places.
        const qsizetype piece = 1 + random() % 8;
        cut.append(QStringView(page).mid(at, piece));
        at += piece;
        while (const std::optional<html::Tag> tag = cut.next())
          got << QString::number(tag->start) + u' ' + tag->name + u'|' + cut.textBefore();
      }
      got << cut.textAtEnd();
      // On a mismatch the page itself is printed, to help repeat the failure.
      QVERIFY2(got == expected, qPrintable(page));
    }
  }

  void titleIsTextBeforeItsEndTag() {
    html::TagStream stream;
    // Title content is text, so "<b>" inside it is no tag, and an end tag carrying an attribute
    // still counts as an end tag.
    stream.append(u"<title>A <b> &amp; B</title x><p>");
    QCOMPARE(stream.next()->name, QString("title"));
    const html::Tag end = *stream.next();
    QVERIFY(end.endTag);
    // textBefore gives the text before the most recent tag, raw: "&amp;" is not decoded there.
    QCOMPARE(stream.textBefore(), QString("A <b> &amp; B"));
    QCOMPARE(stream.next()->name, QString("p"));
  }

  void positionsCountFromThePageStart() {
    html::TagStream stream;
    const QString page = QString(5000, u'x') + "<a href=y>";
    for (qsizetype at = 0; at < page.size(); at += 100) {
      stream.append(QStringView(page).mid(at, 100));
      if (const std::optional<html::Tag> tag = stream.next()) {
        // start and end count from the page start, not from the current piece, even after fifty
        // appends of 100 characters each.
        QCOMPARE(tag->start, 5000);
        QCOMPARE(tag->end, page.size());
        return;
      }
    }
    QFAIL("no tag");
  }

  void resolution_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("address");
    // Most of the early rows resolve against one base that has a path, a parameter and a query.
    const QString rfc = "http://a.example/b/c/d;p?q";
    QTest::newRow("g") << rfc << "g"
                       << "http://a.example/b/c/g";
    QTest::newRow("./g") << rfc << "./g"
                         << "http://a.example/b/c/g";
    QTest::newRow("g/") << rfc << "g/"
                        << "http://a.example/b/c/g/";
    QTest::newRow("/g") << rfc << "/g"
                        << "http://a.example/g";
    QTest::newRow("//g") << rfc << "//g.example/x"
                         << "http://g.example/x";
    QTest::newRow("//g without path") << rfc << "//g.example"
                                      << "http://g.example/";
    QTest::newRow("?y") << rfc << "?y"
                        << "http://a.example/b/c/d;p?y";
    QTest::newRow("g?y") << rfc << "g?y"
                         << "http://a.example/b/c/g?y";
    // By default the fragment is dropped, so "#s" gives the base itself.
    QTest::newRow("#s") << rfc << "#s"
                        << "http://a.example/b/c/d;p?q";
    QTest::newRow("g#s") << rfc << "g#s"
                         << "http://a.example/b/c/g";
    QTest::newRow("empty") << rfc << ""
                           << "http://a.example/b/c/d;p?q";
    // "." gives the folder with a trailing slash, and ".." gives its parent.
    QTest::newRow(".") << rfc << "."
                       << "http://a.example/b/c/";
    QTest::newRow("..") << rfc << ".."
                        << "http://a.example/b/";
    QTest::newRow("../g") << rfc << "../g"
                          << "http://a.example/b/g";
    // ".." segments above the root stop at the root.
    QTest::newRow("../../../g") << rfc << "../../../g"
                                << "http://a.example/g";
    QTest::newRow("/./g") << rfc << "/./g"
                          << "http://a.example/g";
    QTest::newRow("g;x=1/../y") << rfc << "g;x=1/../y"
                                << "http://a.example/b/c/y";
    QTest::newRow("action beside a page") << "http://h.example/links.html"
                                          << "add.cgi"
                                          << "http://h.example/add.cgi";
    // The last segment is a file even without an extension, so "ffa" is replaced.
    QTest::newRow("one segment is a file") << "http://h.example/ffa"
                                           << "add.cgi"
                                           << "http://h.example/add.cgi";
    QTest::newRow("page without a path") << "http://h.example"
                                         << "add.cgi"
                                         << "http://h.example/add.cgi";
    QTest::newRow("../ deep") << "http://h.example/a/b/c/p.htm"
                              << "../cgi-bin/x"
                              << "http://h.example/a/b/cgi-bin/x";
    // A "/" inside the query does not move the folder.
    QTest::newRow("/ inside the query") << "http://h.example/cgi-bin/page.cgi?go=/a/b"
                                        << "add.cgi"
                                        << "http://h.example/cgi-bin/add.cgi";
    QTest::newRow("port kept") << "http://h.example:8080/ffa/links.htm"
                               << "add.cgi"
                               << "http://h.example:8080/ffa/add.cgi";
    // A "//" reference brings its own port, here none, so the page's port 8080 is not kept.
    QTest::newRow("port of the reference") << "http://h.example:8080/x"
                                           << "//h.example/y"
                                           << "http://h.example/y";
    // Port 80 for http is dropped from the result.
    QTest::newRow("default port dropped") << "http://h.example/x"
                                          << "http://h.example:80/y"
                                          << "http://h.example/y";
    // Scheme and host are lower-cased, while the path keeps its case.
    QTest::newRow("scheme in capitals") << "http://h.example/"
                                        << "HTTP://Other.Example/X"
                                        << "http://other.example/X";
    QTest::newRow("https") << "http://h.example/"
                           << "https://s.example/p"
                           << "https://s.example/p";
    QTest::newRow("https page keeps https") << "https://s.example/a/"
                                            << "//t.example/b"
                                            << "https://t.example/b";
    QTest::newRow("mail") << "http://h.example/"
                          << "mailto:a@h.example"
                          << "";
    // References of other schemes give an empty string.
    QTest::newRow("script") << "http://h.example/"
                            << "javascript:void(0)"
                            << "";
    QTest::newRow("other scheme") << "http://h.example/"
                                  << "ftp://f.example/x"
                                  << "";
    // Blanks at either end are trimmed and line breaks inside are removed.
    QTest::newRow("spaces and line breaks") << "http://h.example/d/"
                                            << "  spa\nced.html \r\n"
                                            << "http://h.example/d/spaced.html";
    QTest::newRow("space inside") << "http://h.example/"
                                  << "my page.html"
                                  << "http://h.example/my%20page.html";
    // A backslash becomes "/" in the path but is kept in the query.
    QTest::newRow("backslash") << "http://h.example/"
                               << "a\\b.html"
                               << "http://h.example/a/b.html";
    QTest::newRow("backslash kept in the query") << "http://h.example/d/"
                                                 << "x.cgi?path=C:\\dir\\f"
                                                 << "http://h.example/d/x.cgi?path=C:\\dir\\f";
    // A stray "%" becomes "%25", while valid escapes stay as written.
    QTest::newRow("stray %, escapes kept") << "http://h.example/d/"
                                           << "search.cgi?q=100%&cat=a%20b"
                                           << "http://h.example/d/search.cgi?q=100%25&cat=a%20b";
    // "%2f" keeps its lower case, and the incomplete "%4" is escaped to "%254".
    QTest::newRow("escapes kept as written") << "http://h.example/"
                                             << "x%41y%2fz%4"
                                             << "http://h.example/x%41y%2fz%254";
    QTest::newRow("escapes of the page kept") << "http://h.example/a%20b/%7Ex.html"
                                              << "y.html"
                                              << "http://h.example/a%20b/y.html";
    // The page's bytes, one character each: "é" in UTF-8 is two of them.
    // The path goes in UTF-8 on every page, the query in the page's own
    // encoding.
    QTest::newRow("a UTF-8 page's letters") << "http://h.example/"
                                            << text::fromBytes("caf\xC3\xA9.html?q=caf\xC3\xA9#caf\xC3\xA9")
                                            << "http://h.example/caf%C3%A9.html?q=caf%C3%A9";
    // Here the bytes are single-byte letters: the path is escaped as UTF-8, while the query keeps
    // one byte for each letter.
    QTest::newRow("a windows-1252 page's letters")
        << "http://h.example/" << text::fromBytes("caf\xE9/\x80.html?q=caf\xE9+\x80")
        << "http://h.example/caf%C3%A9/%E2%82%AC.html?q=caf%E9+%80";
    QTest::newRow("a letter the code page lacks") << "http://h.example/" << QString::fromUtf8("\u4e2d.html?q=\u4e2d")
                                                  << "http://h.example/%E4%B8%AD.html?q=%E4%B8%AD";
    // On this page, the query writes a letter the code page lacks as a numeric reference, escaped
    // as %26%23…%3B.
    QTest::newRow("a letter the code page lacks, on a windows-1252 page")
        << "http://h.example/" << QString::fromUtf8("\u4e2d\u00e9.html?q=\u4e2d\u00e9")
        << "http://h.example/%E4%B8%AD%C3%A9.html?q=%26%2320013%3B%E9";
    // Both byte forms of the host give the same ASCII host with the "xn--" prefix.
    QTest::newRow("a host beyond ASCII, UTF-8") << "http://h.example/" << text::fromBytes("//b\xC3\xBC\x63her.example/")
                                                << "http://xn--bcher-kva.example/";
    QTest::newRow("a host beyond ASCII, windows-1252") << "http://h.example/" << text::fromBytes("//B\xFC\x63her.example/")
                                                       << "http://xn--bcher-kva.example/";
    // Forms a browser follows that RFC 3986 alone would drop.
    QTest::newRow("///host") << rfc << "///g.example/x"
                             << "http://g.example/x";
    // Three slashes, or two backslashes, still introduce a host.
    QTest::newRow("\\\\host") << rfc << "\\\\g.example\\x"
                                  << "http://g.example/x";
    // A reference whose scheme matches the page's and has no "//" is relative. A different scheme
    // names a host instead.
    QTest::newRow("http:g on an http page is relative") << rfc << "http:g"
                                                        << "http://a.example/b/c/g";
    QTest::newRow("http:/g on an http page") << rfc << "http:/g"
                                             << "http://a.example/g";
    QTest::newRow("https:g on an http page names a host") << rfc << "https:g.example"
                                                          << "https://g.example/";
    // A colon with no letter before it does not start a scheme, so the text is a path.
    QTest::newRow(":g, a colon in the first segment") << rfc << ":g"
                                                      << "http://a.example/b/c/:g";
    QTest::newRow("12:30.html") << rfc << "12:30.html"
                                << "http://a.example/b/c/12:30.html";
    // A letter before the colon makes it a scheme, and a scheme that is not a web one gives an
    // empty string.
    QTest::newRow("a letter before the colon is a scheme") << rfc << "news:g"
                                                           << "";
    // A host written as a single number, in hex, in octal or in fewer parts is rewritten as four
    // decimal parts.
    QTest::newRow("IPv4 as one number") << rfc << "http://2130706433/"
                                        << "http://127.0.0.1/";
    QTest::newRow("IPv4 in hex") << rfc << "http://0x7F.0x0.0x0.0x1:8741/x"
                                 << "http://127.0.0.1:8741/x";
    QTest::newRow("IPv4 in octal") << rfc << "http://0177.0.0.01/"
                                   << "http://127.0.0.1/";
    QTest::newRow("IPv4 of fewer parts") << rfc << "http://127.1/"
                                         << "http://127.0.0.1/";
    // A part that is too large, or five parts, makes the address invalid and gives an empty
    // string.
    QTest::newRow("IPv4 part too large") << rfc << "http://256.0.0.1/"
                                         << "";
    QTest::newRow("IPv4 of five parts") << rfc << "http://1.2.3.4.5/"
                                        << "";
    // An IPv6 host is written compressed, and the default port is dropped.
    QTest::newRow("IPv6 compressed") << rfc << "http://[0:0:0:0:0:0:0:1]:80/"
                                     << "http://[::1]/";
    // Escaped dots count as "." and ".." segments.
    QTest::newRow("escaped dots") << rfc << "x/%2e%2E/y/%2e"
                                  << "http://a.example/b/c/y/";
    // A page address without a scheme is treated as http.
    QTest::newRow("page without a scheme") << "www.h.example/dir/p.htm"
                                           << "q.htm"
                                           << "http://www.h.example/dir/q.htm";
    QTest::newRow("page of no web scheme") << "ftp://h.example/"
                                           << "q.htm"
                                           << "";
  }
  void resolution() {
    QFETCH(QString, page);
    QFETCH(QString, reference);
    QFETCH(QString, address);
    QCOMPARE(webaddress::resolve(page, reference), address);
  }

  void fragmentKeptWhenAsked() {
    const QString page = "http://h.example/d/p.html";
    // With Fragment::Keep the fragment stays, even an empty "#".
    QCOMPARE(webaddress::resolve(page, "q.html#top", webaddress::Fragment::Keep), QString("http://h.example/d/q.html#top"));
    QCOMPARE(webaddress::resolve(page, "#", webaddress::Fragment::Keep), QString(page + "#"));
    QCOMPARE(webaddress::resolve(page, "q.html"), QString("http://h.example/d/q.html"));
  }

  // <base href> is joined to the page's address; the page's links and actions
  // are joined to the result.
  void documentBase_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("base");
    QTest::newRow("absolute") << "http://host.example/"
                              << "http://host.example/";
    QTest::newRow("relative to the page") << "../cgi/"
                                          << "http://h.example/cgi/";
    // An empty href, or one that is not a web address, leaves the page address as the base.
    QTest::newRow("none") << ""
                          << "http://h.example/d/p.html";
    QTest::newRow("no web address") << "javascript:void(0)"
                                    << "http://h.example/d/p.html";
  }
  void documentBase() {
    QFETCH(QString, href);
    QFETCH(QString, base);
    QCOMPARE(webaddress::documentBase("http://h.example/d/p.html", href), base);
  }

  // As a browser sends the form of a page in the program's code page.
  void formEncoding_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoded");
    // A space becomes "+", and reserved characters become upper-case %XX escapes.
    QTest::newRow("reserved and space") << "Tom's & Jo+Co 100%=x"
                                        << "Tom%27s+%26+Jo%2BCo+100%25%3Dx";
    // Letters, digits and "*-._" pass through unchanged.
    QTest::newRow("kept") << "aZ09*-._"
                          << "aZ09*-._";
    QTest::newRow("code page letters") << QString::fromUtf8("\u00e9\u20ac") << "%E9%80";
    // A character outside the code page is sent as a numeric reference, which is then escaped.
    QTest::newRow("beyond the code page as a reference") << QString::fromUtf8("a\u2192b") << "a%26%238594%3Bb";
  }
  void formEncoding() {
    QFETCH(QString, value);
    QFETCH(QString, encoded);
    QCOMPARE(webaddress::formEncode(value), encoded);
  }

  void splitUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("parts");  // proto, user, pass, host, port, path
    QTest::newRow("plain") << "http://www.site.example/dir/page.html"
                           << QStringList{"http", "", "", "www.site.example", "", "/dir/page.html"};
    QTest::newRow("query kept") << "http://site.example/cgi-bin/add.cgi?a=1&b=/x"
                                << QStringList{"http", "", "", "site.example", "", "/cgi-bin/add.cgi?a=1&b=/x"};
    QTest::newRow("port") << "https://Site.Example:8080/" << QStringList{"https", "", "", "Site.Example", "8080", "/"};
    // The user ends at the first ":" and the host starts after "@", so the password keeps its
    // inner ":".
    QTest::newRow("user and password") << "http://joe:se:cret@host.example:81/p"
                                       << QStringList{"http", "joe", "se:cret", "host.example", "81", "/p"};
    QTest::newRow("user only") << "ftp://joe@host.example" << QStringList{"ftp", "joe", "", "host.example", "", ""};
    QTest::newRow("no path") << "http://host.example" << QStringList{"http", "", "", "host.example", "", ""};
    // When the host is followed directly by a query with no path, the query is dropped and the
    // path is empty.
    QTest::newRow("query without path") << "http://host.example?x=1"
                                        << QStringList{"http", "", "", "host.example", "", ""};
    // With no scheme, "http" is filled in.
    QTest::newRow("no scheme") << "www.host.example/a/b" << QStringList{"http", "", "", "www.host.example", "", "/a/b"};
    QTest::newRow("no scheme, port") << "host.example:8741/ffa/1/"
                                     << QStringList{"http", "", "", "host.example", "8741", "/ffa/1/"};
    // A leading "/" gives an empty host and keeps the whole path.
    QTest::newRow("root-relative link") << "/links/page.html"
                                        << QStringList{"http", "", "", "", "", "/links/page.html"};
    // Nothing is normalised: the scheme's case, "..", escapes and the blank are all kept.
    QTest::newRow("not normalised") << "HTTP://host.example/a/../b%7e c"
                                    << QStringList{"HTTP", "", "", "host.example", "", "/a/../b%7e c"};
    QTest::newRow("scheme-like text in path")
        << "host.example/go?to=http://x" << QStringList{"http", "", "", "host.example", "", "/go?to=http://x"};
    QTest::newRow("scheme-like text in query")
        << "host.example?u=http://x" << QStringList{"http", "", "", "host.example", "", ""};
    // The brackets stay part of the host, and the port is read after "]".
    QTest::newRow("ipv6") << "http://[::1]:8080/x" << QStringList{"http", "", "", "[::1]", "8080", "/x"};
    // An empty string yields only the default scheme.
    QTest::newRow("empty") << "" << QStringList{"http", "", "", "", "", ""};
  }
  void splitUrl() {
    QFETCH(QString, url);
    QFETCH(QStringList, parts);
    QString proto, user, pass, host, port, path;
    webaddress::SplitUrl(url, proto, user, pass, host, port, path);
    QCOMPARE((QStringList{proto, user, pass, host, port, path}), parts);
  }
};

QTEST_GUILESS_MAIN(TestHtml)
#include "test_html.moc"
