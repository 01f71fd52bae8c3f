// Tag set files, the tag name and value checks, and the import mapping from
// a saved session.

#include <QTest>

#include "metatags/core/sessionimport.h"
#include "metatags/core/tagchecks.h"
#include "metatags/core/tagset.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "sites/sessionrecord.h"
#include "tests/support/tempappdir.h"

namespace {

// Values that an INI file could mangle: commas, blanks at either end,
// quotes, "=" and a leading "[" or ";".
TagSet awkwardTagSet() {
  // The eight values cover commas, blanks at either end, double quotes, "=", a leading "[" or ";",
  // and the empty string. A write and read round trip then shows whether each one survives as
  // written.
  const QStringList awkward{"a, b,c", "  lead", "trail  ", "\"quoted\"", "x=y", "[List]", "; not a comment", ""};
  TagSet tags;
  // The index taken modulo eight cycles through the values over all KeyCount keys. For example,
  // key 9 gets awkward.at(1), which is "  lead".
  for (int i = 0; i < TagSet::KeyCount; ++i) tags.values[i] = awkward.at(i % awkward.size());
  return tags;
}

}  // namespace

// Each private slot is a test run by QtTest, and a slot ending in _data feeds rows to the slot of
// the same name without that suffix.
class TestTagSets : public QObject {
  Q_OBJECT
 private slots:
  void paths() {
    // The set name is used unchanged, spaces included, under data/meta with ".tag" appended, while
    // the index file name is fixed.
    QCOMPARE(TagSet::filePath("/app", "My Tags"), QString("/app/data/meta/My Tags.tag"));
    QCOMPARE(TagSet::indexPath("/app"), QString("/app/data/meta/meta.mvd"));
  }

  void exactFileText() {
    TempAppDir dir;
    TagSet tags;
    // Each value is its key name plus "-v", so the expected text shows key order and values
    // together; for example, key 0 is written "url=url-v".
    for (int i = 0; i < TagSet::KeyCount; ++i) tags.values[i] = TagSet::keyName(TagKey(i)) + "-v";
    tags.comment = {"one", "two"};
    TIniFile file(TagSet::filePath(dir.path(), "site"));
    tags.write(file, "site");
    // Checks the exact bytes: a "[site]" header, CRLF line ends, the nineteen keys in TagKey
    // order, comment lines numbered from 0, and then comcount. comcount holds the last comment
    // index, so two lines store 1.
    QCOMPARE(dir.readFile("data/meta/site.tag"),
             QByteArray("[site]\r\nurl=url-v\r\ntitle=title-v\r\nauthor=author-v\r\ndescription=description-v\r\n"
                        "copyright=copyright-v\r\ncreator=creator-v\r\npublisher=publisher-v\r\n"
                        "distribution=distribution-v\r\nrating=rating-v\r\nrevisit=revisit-v\r\nday=day-v\r\n"
                        "date=date-v\r\nmonth=month-v\r\nyear=year-v\r\ncharset=charset-v\r\nkey1=key1-v\r\n"
                        "owner=owner-v\r\nlanguage=language-v\r\nrobots=robots-v\r\ncomment0=one\r\ncomment1=two\r\n"
                        "comcount=1\r\n"));
  }

  void roundTrip_data() {
    QTest::addColumn<QStringList>("comment");
    QTest::addColumn<QString>("comcount");
    // Each row pairs a comment with the comcount the writer must store, which is the number of
    // lines minus one: none stores -1, one line stores 0, and two lines store 1.
    QTest::newRow("no comment") << QStringList{} << "-1";
    // Leading blanks, a comma and quotes inside a comment line must come back unchanged. The
    // two-line row ends in an empty line, which must still be counted.
    QTest::newRow("one line") << QStringList{"  only, \"line\""} << "0";
    QTest::newRow("two lines") << QStringList{"first", ""} << "1";
  }
  void roundTrip() {
    QFETCH(QStringList, comment);
    QFETCH(QString, comcount);
    TempAppDir dir;
    const QString path = TagSet::filePath(dir.path(), "t");
    TagSet tags = awkwardTagSet();
    tags.comment = comment;
    {
      // The writing file object lives in its own block, so it is destroyed before a fresh TIniFile
      // reads the same path.
      TIniFile file(path);
      tags.write(file, "t");
    }
    const TIniFile file(path);
    QCOMPARE(file.ReadString("t", "comcount", "?"), comcount);
    // The loader asks for the keys in other cases than the writer wrote.
    QVERIFY(TagSet::read(file, "T").values == tags.values);
    // Every awkward value, the empty one included, has to match after the read above, and the
    // comment has to match here.
    QCOMPARE(TagSet::readComment(file, "t"), comment);
  }

  // A longer comment saved before leaves its keys; the count bounds reading.
  void shorterCommentOverLongerOne() {
    TempAppDir dir;
    const QString path = TagSet::filePath(dir.path(), "t");
    TagSet tags;
    tags.comment = {"a", "b", "c"};
    TIniFile file(path);
    // The second write goes to the same object. It replaces comment0 and comcount but leaves
    // comment1 and comment2 in place.
    tags.write(file, "t");
    tags.comment = {"z"};
    tags.write(file, "t");
    // The stale "b" and "c" lines stay on disk ahead of the new comcount=0.
    QVERIFY(dir.readFile("data/meta/t.tag").endsWith("comment0=z\r\ncomment1=b\r\ncomment2=c\r\ncomcount=0\r\n"));
    // readComment stops at the index comcount gives, so only "z" is returned despite the left-over
    // keys.
    QCOMPARE(TagSet::readComment(TIniFile(path), "t"), QStringList{"z"});
  }

  void missingFileAndBadCount() {
    TempAppDir dir;
    const TIniFile missing(TagSet::filePath(dir.path(), "gone"));
    // A file that does not exist reads as a default TagSet and throws nothing.
    QVERIFY(TagSet::read(missing, "gone").values == TagSet().values);
    // With no file, the comment comes back as one empty line rather than as an empty list.
    QCOMPARE(TagSet::readComment(missing, "gone"), QStringList{""});

    dir.writeFile("data/meta/bad.tag", "[bad]\r\ncomcount=two\r\n");
    try {
      // comcount holds "two", so readComment must throw AppError; if it returns instead, QFAIL
      // ends the test.
      TagSet::readComment(TIniFile(TagSet::filePath(dir.path(), "bad")), "bad");
      QFAIL("a count that is no number was read");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), QString("'two' is not a valid integer value"));
    }
  }

  void tagNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("refusal");
    // The refusal kinds are stored as int so that they fit a QTest int column, and they are cast
    // back to int when compared.
    const int none = int(SessionNameRefusal::None), reserved = int(SessionNameRefusal::Reserved),
              bad = int(SessionNameRefusal::BadChar), empty = int(SessionNameRefusal::Empty);
    QTest::newRow("list") << "list" << reserved;
    // Reserved names are refused in any mix of upper and lower case.
    QTest::newRow("SeSsIoN") << "SeSsIoN" << reserved;
    QTest::newRow("empty") << "" << empty;
    QTest::newRow("slash") << "a/b" << bad;
    QTest::newRow("backslash") << "a\\b" << bad;
    QTest::newRow("two dots") << ".." << bad;
    // A name starting with a dot is refused as a bad character, ".." included, while a dot inside
    // a name, as in "my.site", passes.
    QTest::newRow("hidden") << ".tags" << bad;
    // The literal is split so that "b" is not read as part of the \x01 hex escape, which would
    // otherwise swallow it.
    QTest::newRow("control character") << "a\x01"
                                          "b"
                                       << bad;
    // "LISTS" passes, so a reserved word must match the whole name, not just its start.
    QTest::newRow("LISTS") << "LISTS" << none;
    QTest::newRow("dots inside") << "my.site" << none;
  }
  void tagNames() {
    QFETCH(QString, name);
    QFETCH(int, refusal);
    QCOMPARE(int(checkTagName(name)), refusal);
  }

  void storableText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("warning");
    QTest::newRow("plain") << "Widgets, gadgets"
                           << "";
    // A Latin-1 letter fits the code page, so no warning is given.
    QTest::newRow("8-bit letter") << QString::fromLatin1("caf\xe9") << "";
    QTest::newRow("line feed") << "a\nb"
                               << "The text of \"Title:\" can not hold a line break or a NUL character.";
    QTest::newRow("carriage return") << "a\rb"
                                     << "The text of \"Title:\" can not hold a line break or a NUL character.";
    QTest::newRow("NUL") << QString("a") + QChar(0)
                         << "The text of \"Title:\" can not hold a line break or a NUL character.";
    QTest::newRow("outside the code page")
        << QString::fromUtf8("\xce\xa9mega")
        << QString::fromUtf8("The text of \"Title:\" can not hold the character \"\xce\xa9\".");
    // A character beyond the first plane takes two UTF-16 units in QString, but the message names
    // it whole.
    QTest::newRow("outside the plane")
        << QString::fromUtf8("ok \xf0\x9f\x98\x80")
        << QString::fromUtf8("The text of \"Title:\" can not hold the character \"\xf0\x9f\x98\x80\".");
  }
  void storableText() {
    QFETCH(QString, value);
    QFETCH(QString, warning);
    QCOMPARE(unstorableText("Title:", value), warning);
  }

  void sessionName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "/app/data/session/shop.mvd"
                           << "shop";
    QTest::newRow("two dots") << "/app/data/session/my.site.mvd"
                              << "my.site";
    // The ".mvd" ending is removed in any case mix, and only at the very end, so "my.site" keeps
    // its inner dot.
    QTest::newRow("upper-case ending") << "/x/SHOP.MVD"
                                       << "SHOP";
    // A name without that ending is kept whole, extension included.
    QTest::newRow("other ending") << "/x/notes.txt"
                                  << "notes.txt";
  }
  void sessionName() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(sessionNameOfFile(path), name);
  }

  void importMapping() {
    SessionRecord session;
    // Each session value is its key name plus "!", so every expected tag value shows which session
    // key it came from.
    for (int i = 0; i < SessionRecord::KeyCount; ++i) session.values[i] = SessionRecord::keyName(SessionKey(i)) + "!";
    const TagSet tags = tagSetFromSession(session);
    TagSet expected;
    expected[TagKey::url] = "url!";
    expected[TagKey::title] = "title!";
    expected[TagKey::description] = "description!";
    expected[TagKey::owner] = "email!";
    expected[TagKey::author] = "name! last!";
    expected[TagKey::copyright] = "company!";
    // key1 joins the sixteen session keywords, key1 to key16, in order with ", ".
    expected[TagKey::key1] =
        "key1!, key2!, key3!, key4!, key5!, key6!, key7!, key8!, key9!, key10!, key11!, "
        "key12!, key13!, key14!, key15!, key16!";
    // Keys not set in expected must stay empty, because expected starts as a default TagSet.
    for (int i = 0; i < TagSet::KeyCount; ++i) QCOMPARE(tags.values[i], expected.values[i]);
    QVERIFY(tags.comment.isEmpty());

    // Nothing given: fifteen separators and a lone blank.
    const TagSet empty = tagSetFromSession(SessionRecord());
    // The joins keep empty parts: sixteen empty keywords still give fifteen ", " separators,
    // thirty characters in all.
    QCOMPARE(empty[TagKey::key1], QString(", ").repeated(15));
    QCOMPARE(empty[TagKey::author], QString(" "));
  }
};

// QTEST_GUILESS_MAIN builds a main around a QCoreApplication, so these tests need no GUI.
QTEST_GUILESS_MAIN(TestTagSets)
#include "test_tagsets.moc"
