// The tag block built from a tag set, and its injection into a document.

#include <QTest>

#include "metatags/core/injection.h"
#include "metatags/core/tagblock.h"
#include "platform/htmltags.h"

namespace {

// Tests buildTagBlock, which turns a TagSet and a TagChoice into the lines of a head block, and
// injectTagBlock, which puts such a block in place of a document's head span. It also tests
// documentLines and documentBytes, which split file bytes into lines and join them back.
// everything() sets the fourteen listed TagChoice flags and fixedTagSet() gives each of those tags
// a value, so one golden block shows every tag in order. The data-driven cases then change one
// value at a time. Injection cases compare the whole result list, or expect no value when no head
// span is found.
TagChoice everything() {
  TagChoice c;
  for (bool *on : {&c.Language, &c.Keywords, &c.Description, &c.Author, &c.Copyright, &c.Creator, &c.Publisher,
                   &c.Distribution, &c.Rating, &c.Robots, &c.Revisit, &c.Expires, &c.Charset, &c.Owner})
    *on = true;
  return c;
}

// The day, date, month and year values together make the Expires date, so changing any one of them
// moves the golden Expires line.
TagSet fixedTagSet() {
  TagSet t;
  t[TagKey::title] = "Widgets";
  t[TagKey::key1] = "widgets, gadgets";
  t[TagKey::description] = "Hand-made widgets";
  t[TagKey::author] = "Ann Smith";
  t[TagKey::copyright] = "Smith Ltd";
  t[TagKey::creator] = "Bob";
  t[TagKey::publisher] = "Smith Press";
  t[TagKey::distribution] = "Global";
  t[TagKey::rating] = "General";
  t[TagKey::robots] = "All";
  t[TagKey::revisit] = "7 Days";
  t[TagKey::day] = "Mon";
  t[TagKey::date] = "1";
  t[TagKey::month] = "Jan";
  t[TagKey::year] = "1999";
  t[TagKey::charset] = "ISO-8859-1";
  t[TagKey::owner] = "ann@example.com";
  t[TagKey::language] = "en-US";
  t.comment = {"Made by hand", "second"};
  return t;
}

// The head span runs from "<html>" to "</head>", so injection replaces the first four lines and
// keeps "<body>".
const QStringList kOldDocument = {"<html>", "<head>", "<title>Old</title>", "</head>", "<body>"};
// A bare block with no language line, shaped like the nothingChosen result.
const QStringList kNewHead = {"<HEAD>", "<TITLE>New</TITLE>", "</HEAD>"};

}  // namespace

class TestInjection : public QObject {
  Q_OBJECT
 private slots:
  void nothingChosen() {
    TagSet t;
    t[TagKey::title] = "Plain";
    t[TagKey::language] = "fr";
    // The language value is set, but with every flag of a default TagChoice off no "<HTML LANG"
    // line is made; head and title come out regardless.
    QCOMPARE(buildTagBlock(t, TagChoice()), (QStringList{"<HEAD>", "<TITLE>Plain</TITLE>", "</HEAD>"}));
  }

  void everythingChosen() {
    // Order is the language line, head, title, the NAME metas ending with Revisit-After, the two
    // HTTP-EQUIV metas, the owner link, "</HEAD>", then one comment line per entry; Expires joins
    // Mon, 1, Jan and 1999 with the fixed time "01:00:00 GMT".
    const QStringList golden = {
        "<HTML LANG=en-US>",
        "<HEAD>",
        "<TITLE>Widgets</TITLE>",
        "<META NAME=\"Keywords\" CONTENT=\"widgets, gadgets\">",
        "<META NAME=\"Description\" CONTENT=\"Hand-made widgets\">",
        "<META NAME=\"Author\" CONTENT=\"Ann Smith\">",
        "<META NAME=\"Copyright\" CONTENT=\"Smith Ltd\">",
        "<META NAME=\"Creator\" CONTENT=\"Bob\">",
        "<META NAME=\"Publisher\" CONTENT=\"Smith Press\">",
        "<META NAME=\"Distribution\" CONTENT=\"Global\">",
        "<META NAME=\"Rating\" CONTENT=\"General\">",
        "<META NAME=\"Robots\" CONTENT=\"All\">",
        "<META NAME=\"Revisit-After\" CONTENT=\"7 Days\">",
        "<META HTTP-EQUIV=\"Expires\" CONTENT=\"Mon, 1 Jan 1999 01:00:00 GMT\">",
        "<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html; charset=ISO-8859-1\">",
        "<LINK REV=made href=\"mailto:ann@example.com\">",
        "</HEAD>",
        "<!--Made by hand-->",
        "<!--second-->",
    };
    QCOMPARE(buildTagBlock(fixedTagSet(), everything()), golden);
  }

  // Typed values can not end an attribute, a tag or a comment early.
  void valuesAreEscaped_data() {
    QTest::addColumn<TagKey>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");
    // Each row puts one value into the full tag set and names the line it must yield: quotes, "<",
    // ">" and "&" become entities wherever the value lands, title text included.
    QTest::newRow("title") << TagKey::title << "a\"b<c"
                           << "<TITLE>a&quot;b&lt;c</TITLE>";
    QTest::newRow("content") << TagKey::description << "Tom & \"Jerry\" <b>"
                             << "<META NAME=\"Description\" CONTENT=\"Tom &amp; &quot;Jerry&quot; &lt;b&gt;\">";
    QTest::newRow("href") << TagKey::owner << "x\"><script>"
                          << "<LINK REV=made href=\"mailto:x&quot;&gt;&lt;script&gt;\">";
    QTest::newRow("charset") << TagKey::charset << "a\"b"
                             << "<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html; charset=a&quot;b\">";
    // The year is escaped in place inside the date, so the fixed time still follows it.
    QTest::newRow("expires") << TagKey::year << "1999\">"
                             << "<META HTTP-EQUIV=\"Expires\" CONTENT=\"Mon, 1 Jan 1999&quot;&gt; 01:00:00 GMT\">";
    // A plain token stays unquoted, while one with a blank, or an empty one, is quoted and escaped
    // so the attribute still ends where it should.
    QTest::newRow("language token") << TagKey::language << "de"
                                    << "<HTML LANG=de>";
    QTest::newRow("language with a blank") << TagKey::language << "en x>"
                                           << "<HTML LANG=\"en x&gt;\">";
    QTest::newRow("empty language") << TagKey::language << ""
                                    << "<HTML LANG=\"\">";
    // Text shaped like "%1" and "%2" must come out exactly as typed.
    QTest::newRow("placeholder text") << TagKey::description << "100%1 %2"
                                      << "<META NAME=\"Description\" CONTENT=\"100%1 %2\">";
  }
  void valuesAreEscaped() {
    QFETCH(TagKey, key);
    QFETCH(QString, value);
    QFETCH(QString, line);
    TagSet t = fixedTagSet();
    t[key] = value;
    // contains() matches a whole line of the block; on failure the block is printed one entry per
    // line.
    QVERIFY2(buildTagBlock(t, everything()).contains(line), qPrintable(buildTagBlock(t, everything()).join("\n")));
  }

  void emptyKeywordsLeftOut_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("content");
    // Items are split on commas and blank items are dropped. "a, , b,,c" gives "a, b,c", and
    // sixteen fields where only the first is filled give "gifts" alone.
    QTest::newRow("sixteen from one") << "gifts, , , , , , , , , , , , , , , "
                                      << "gifts";
    QTest::newRow("gaps") << "a, , b,,c"
                          << "a, b,c";
    QTest::newRow("first empty") << ", shoes"
                                 << "shoes";
    // With no item left, the Keywords meta is still written with empty content.
    QTest::newRow("none") << ", , "
                          << "";
  }
  void emptyKeywordsLeftOut() {
    QFETCH(QString, keywords);
    QFETCH(QString, content);
    TagSet t;
    t[TagKey::key1] = keywords;
    TagChoice choice;
    choice.Keywords = true;
    QVERIFY(buildTagBlock(t, choice).contains("<META NAME=\"Keywords\" CONTENT=\"" + content + "\">"));
  }

  void commentsAreDefused_data() {
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("line");
    // A blank goes between the dashes of each "--", so "-->" becomes "- ->" and "----" becomes "-
    // - - -"; markup and "&" stay as typed inside a comment.
    QTest::newRow("closing") << "end --> <b>here</b>"
                             << "<!--end - -> <b>here</b>-->";
    QTest::newRow("three dashes") << "a---b"
                                  << "<!--a- - -b-->";
    QTest::newRow("four dashes") << "----"
                                 << "<!--- - - --->";
    QTest::newRow("markup kept") << "<b>&</b>"
                                 << "<!--<b>&</b>-->";
    // Text starting with ">" or "->" gets a leading blank, since "<!-->" and "<!--->" end a
    // comment at once in a browser; a lone "-" before other text stays.
    QTest::newRow("leading >") << ">gotcha"
                               << "<!-- >gotcha-->";
    QTest::newRow("leading ->") << "->gotcha"
                                << "<!-- ->gotcha-->";
    // A trailing "-->" becomes "- ->" and then meets the closing "-->".
    QTest::newRow("trailing dashes") << "gotcha-->"
                                     << "<!--gotcha- ->-->";
    QTest::newRow("leading - alone stays") << "-gotcha"
                                           << "<!---gotcha-->";
  }
  void commentsAreDefused() {
    QFETCH(QString, comment);
    QFETCH(QString, line);
    TagSet t;
    t.comment = {comment};
    const QStringList block = buildTagBlock(t, TagChoice());
    QCOMPARE(block.last(), line);
    // mid(4, size - 7) is the text between the 4 characters of "<!--" and the 3 of "-->", and it
    // must hold no "--".
    QVERIFY(!block.last().mid(4, block.last().size() - 7).contains("--"));
    // Read as a browser reads it, the comment takes the whole line.
    html::TagStream stream;
    // The "<p>" must be the first tag the stream yields with no text before it, which holds only
    // if the comment ends at its own "-->".
    stream.append(block.last() + "<p>");
    const std::optional<html::Tag> next = stream.next();
    QVERIFY(next && next->is(u"p"));
    QCOMPARE(stream.textBefore(), QString());
  }

  void injection_data() {
    QTest::addColumn<QStringList>("document");
    QTest::addColumn<QStringList>("block");
    QTest::addColumn<bool>("withLanguage");
    QTest::addColumn<QStringList>("result");
    // The html tag becomes "<HTML>", and every line through the first "</head>" is replaced by the
    // block. What followed that end tag on its line stays as a line of its own, here empty.
    QTest::newRow("five lines") << kOldDocument << kNewHead << false
                                << QStringList{"<HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "", "<body>"};
    // With withLanguage set, the block's first line stands in for the html tag.
    QTest::newRow("language") << kOldDocument << QStringList{"<HTML LANG=fr>"} + kNewHead << true
                              << QStringList{"<HTML LANG=fr>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "", "<body>"};
    // Tags match in any case and the html tag's attributes are dropped; lines before it stay, and
    // "<body>" keeps the rest of the "</Head>" line.
    QTest::newRow("mixed case") << QStringList{"<!DOCTYPE html>", "<Html lang=\"x\"><HeAd>", "<meta x>",
                                               "</Head><body>", "text"}
                                << kNewHead << false
                                << QStringList{"<!DOCTYPE html>", "<HTML>", "<HEAD>", "<TITLE>New</TITLE>",
                                               "</HEAD>",         "<body>", "text"};
    // Text before "<html" stays on the first output line, and text after "</head>" becomes the
    // last line.
    QTest::newRow("one line") << QStringList{"a<html><head><title>t</title></head>b"} << kNewHead << false
                              << QStringList{"a<HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "b"};
    // A "</HEAD>" before the "<HTML" on its line does not count.
    QTest::newRow("head end before html")
        << QStringList{"</head><html>", "<head></head>", "<body>"} << kNewHead << false
        << QStringList{"</head><HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "", "<body>"};
    // An end tag with blanks or a tab before its ">" still counts.
    QTest::newRow("head end with white space")
        << QStringList{"<html><head>", "</HEAD\t >", "<body>"} << kNewHead << false
        << QStringList{"<HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "", "<body>"};
    // Tags inside a comment or inside script text are not seen, so the span starts on the second
    // line and ends at the third line's "</head>".
    QTest::newRow("not inside comments or scripts")
        << QStringList{"<!-- <html><head></head> -->", "<html><head><script>x='</head>'</script>", "</head><body>"}
        << kNewHead << false
        << QStringList{"<!-- <html><head></head> -->", "<HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "<body>"};
    // Noscript content and a script kept open by "<!--<script>" past its first "</script>" are
    // read as text, so neither "</head>" inside them ends the span.
    QTest::newRow("not inside what a browser reads as text")
        << QStringList{"<html><head><noscript></head></noscript>", "<script><!--<script></script></head>--></script>",
                       "</head><body>"}
        << kNewHead << false << QStringList{"<HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "<body>"};
    // Only the first span is replaced; the later one stays untouched.
    QTest::newRow("only the first span") << QStringList{"<html><head></head>", "<html><head></head>"} << kNewHead
                                         << false << QStringList{"<HTML>",  "<HEAD>", "<TITLE>New</TITLE>",
                                                                 "</HEAD>", "",       "<html><head></head>"};
  }
  void injection() {
    QFETCH(QStringList, document);
    QFETCH(QStringList, block);
    QFETCH(bool, withLanguage);
    QFETCH(QStringList, result);
    // Every row expects a value; an empty optional means no span was found.
    const std::optional<QStringList> injected = injectTagBlock(document, block, withLanguage);
    QVERIFY(injected);
    QCOMPARE(*injected, result);
  }

  void noHead_data() {
    QTest::addColumn<QStringList>("document");
    // Each row lacks a usable span: no lines, no html tag, no head end, a head end only before the
    // html tag, or one only inside a comment.
    QTest::newRow("empty") << QStringList{};
    QTest::newRow("no html") << QStringList{"<head>", "</head>", "<body>"};
    QTest::newRow("no head end") << QStringList{"<html>", "<head>", "<body>"};
    QTest::newRow("head end only before html") << QStringList{"</head>", "<html>", "<body>"};
    QTest::newRow("head end only in a comment") << QStringList{"<html>", "<head><!-- </head> -->", "<body>"};
  }
  void noHead() {
    QFETCH(QStringList, document);
    QVERIFY(!injectTagBlock(document, kNewHead, false));
  }

  // The comments of the first build stand after its head and stay.
  void buildingTwice() {
    const QStringList first = {"<HEAD>", "<TITLE>One</TITLE>", "</HEAD>", "<!--one-->"};
    const QStringList second = {"<HEAD>", "<TITLE>Two</TITLE>", "</HEAD>", "<!--two-->"};
    const QStringList once = *injectTagBlock(kOldDocument, first, false);
    // The first build leaves "<!--one-->" after its "</HEAD>", which the second build takes as the
    // span's end. The old comment and the empty line left by the first injection therefore stay
    // below the new block, behind the empty line the second one leaves.
    QCOMPARE(*injectTagBlock(once, second, false), (QStringList{"<HTML>", "<HEAD>", "<TITLE>Two</TITLE>", "</HEAD>",
                                                                "<!--two-->", "", "<!--one-->", "", "<body>"}));
  }

  void documentBytesRoundTrip() {
    const QByteArray file = "<html>\n<head>\xe9\xa0\x80\x81\n</head>\r\n<body>\r\r\n";
    const QStringList lines = documentLines(file);
    // "\n", "\r\n" and a lone "\r" each end a line, so "<body>\r\r\n" gives "<body>" and an empty
    // line; a final line end adds no empty entry.
    QCOMPARE(lines.size(), 5);
    // Every line is written back followed by "\r\n", and all other bytes come back unchanged.
    QCOMPARE(documentBytes(lines), QByteArray("<html>\r\n<head>\xe9\xa0\x80\x81\r\n</head>\r\n<body>\r\n\r\n"));
    QCOMPARE(documentBytes({}), QByteArray());
  }
};

// No widgets are made here, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestInjection)
#include "test_injection.moc"
