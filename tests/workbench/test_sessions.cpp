// Session records, the name index, the session-name check and the category
// map look-ups.

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>
#include <algorithm>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "sites/categorymap.h"
#include "sites/sessionindex.h"
#include "sites/sessionname.h"
#include "sites/sessionrecord.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempappdir.h"
#include "workbench/formats/stalewrites.h"

// Covers the session record file, the session index and its two readers, the session-name check,
// the sweep of stale temporary files and the category map look-ups. Each test builds its files in
// its own temporary folder, so no test sees another's files.
class TestSessions : public QObject {
  Q_OBJECT
 private slots:
  // Writes a record whose values are hard for an INI file to hold, and reads it back under a
  // lower-case section name. This shows that the section is matched without regard to case.
  void recordRoundTrip() {
    QTemporaryDir dir;
    // The record file sits under data/session, and a blank in the session name stays as it is in
    // the file name.
    const QString path = SessionRecord::filePath(dir.path(), "My Site");
    QCOMPARE(path, dir.path() + "/data/session/My Site.mvd");
    const QString file = dir.filePath("My Site.mvd");

    // These values would trip a naive INI parser: extra '=', a line that looks like a section or a
    // comment, quotes, leading or trailing blanks, an empty value, an 8-bit letter and a pipe.
    const QStringList awkward{
        "a=b=c", "[List]", "; not a comment", "\"quoted\"", "  lead", "trail  ", "", QString::fromLatin1("caf\xe9"),
        "x|y"};
    SessionRecord record;
    record.name = "My Site";
    // Key i gets awkward[i % 9]. So url (0) gets "a=b=c", title (1) gets "[List]" and email (2)
    // gets "; not a comment", as the byte check below expects.
    for (int i = 0; i < SessionRecord::KeyCount; ++i) record.values[i] = awkward.at(i % awkward.size());
    record[SessionKey::catagory] = "Typed By Hand";
    // keywordKey(16) names the last key. key15 is index 30, and 30 % 9 = 3, so it holds
    // "\"quoted\"" with its quotes written raw.
    record[SessionRecord::keywordKey(16)] = "last keyword";
    {
      // The INI object lives only inside this block, so the read below opens the file afresh.
      TIniFile ini(file);
      record.write(ini);
    }
    // The section is named "My Site", yet "my site" finds it.
    const SessionRecord back = SessionRecord::read(TIniFile(file), "my site");
    QVERIFY(back.values == record.values);

    // One section, its keys in the order a save writes them.
    const QByteArray bytes = readBytes(file);
    QVERIFY(bytes.startsWith("[My Site]\r\nurl=a=b=c\r\ntitle=[List]\r\nemail=; not a comment\r\n"));
    QVERIFY(bytes.endsWith("key15=\"quoted\"\r\nkey16=last keyword\r\n"));
    // ReadSection lists every key, empty ones too. So it gives KeyCount names, and the fifth is
    // the key named catagory.
    QCOMPARE(TIniFile(file).ReadSection("My Site").size(), SessionRecord::KeyCount);
    QCOMPARE(TIniFile(file).ReadSection("My Site").at(4), "catagory");

    // A missing record or section reads as empty values.
    const SessionRecord none = SessionRecord::read(TIniFile(file), "Other");
    // A default SessionRecord stands for "all values empty".
    QVERIFY(none.values == SessionRecord().values);
    // A file that does not exist also reads as all empty values; the read does not fail.
    QVERIFY(SessionRecord::read(TIniFile(dir.filePath("absent.mvd")), "x").values == SessionRecord().values);
  }

  // A second write through the same INI object changes only the changed line. Every other byte,
  // and the key order, stays as before.
  void rewriteReplacesInPlace() {
    QTemporaryDir dir;
    const QString file = dir.filePath("s.mvd");
    SessionRecord record;
    record.name = "s";
    record[SessionKey::address2] = "first";
    TIniFile ini(file);
    record.write(ini);
    const QByteArray before = readBytes(file);
    record[SessionKey::address2] = "second";
    record.write(ini);
    QByteArray expected = before;
    expected.replace("address2=first", "address2=second");
    QCOMPARE(readBytes(file), expected);
  }

  // A new record written straight from its keys holds what the INI file
  // makes of it.
  void newRecordBytesAreTheIniFiles_data() {
    // The rows pair a section name with a value: plain text, empty values, characters that need
    // the code page, and INI-special characters.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "My Site" << "a value";
    QTest::newRow("empty values") << "x" << "";
    QTest::newRow("code page") << QString::fromUtf8("\u201cSmart\u201d \u20ac") << QString::fromUtf8("caf\u00e9 \u2014 bar");
    QTest::newRow("brackets and equals") << "a]b" << "k=v; [x]";
  }
  void newRecordBytesAreTheIniFiles() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QTemporaryDir dir;
    SessionRecord record;
    record.name = name;
    // Only every third key (0, 3, 6 and so on) is set, so empty keys lie between them. Each value
    // carries its index, e.g. "a value0" and "a value3".
    for (int i = 0; i < SessionRecord::KeyCount; i += 3) record.values[i] = value + QString::number(i);
    TIniFile file(dir.filePath("r.mvd"));
    record.write(file);
    // newFileBytes builds the file without the INI layer. If it gives nothing, value_or turns that
    // into a failed compare rather than a crash.
    QCOMPARE(record.newFileBytes().value_or("(none)"), readBytes(file.FileName()));
    record[SessionKey::title] = "two\nlines";
    // Once a value holds a line break, newFileBytes gives no bytes at all.
    QVERIFY(!record.newFileBytes());
  }

  // The index is written as a [Session] section holding Count, followed by a [List] section of
  // numbered names.
  void indexOfThreeNamesThenEmpty() {
    QTemporaryDir dir;
    const QString file = dir.filePath("session.mvd");
    TIniFile ini(file);
    sessionindex::write(ini, {"alpha", "Beta site", "gamma"});
    // Count holds the last index, 2 for three names, not the number of names.
    QCOMPARE(readBytes(file), QByteArray("[Session]\r\nCount=2\r\n[List]\r\n0=alpha\r\n1=Beta site\r\n2=gamma\r\n"));
    QCOMPARE(sessionindex::read(TIniFile(file)), QStringList({"alpha", "Beta site", "gamma"}));

    // A shorter list drops the old keys 1 and 2, and Count becomes 0.
    sessionindex::write(ini, {"gamma"});
    QCOMPARE(readBytes(file), QByteArray("[Session]\r\nCount=0\r\n[List]\r\n0=gamma\r\n"));

    // An empty list erases "List" and leaves Count as it was.
    sessionindex::write(ini, {"a", "b", "c"});
    // The write before this one sets Count to 2. The empty write then removes [List] but leaves
    // that Count.
    sessionindex::write(ini, {});
    QCOMPARE(readBytes(file), QByteArray("[Session]\r\nCount=2\r\n"));
    QCOMPARE(sessionindex::read(TIniFile(file)), QStringList());
  }

  // The index kept in memory writes what a rewrite of the whole list would
  // write, whether the file is plain or holds more than the list.
  void loadedIndexWritesAsARewrite_data() {
    // A null QByteArray marks the row with no file; every other row writes its bytes into both
    // files.
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("plain") << QByteArray("[Session]\r\nCount=1\r\n[List]\r\n0=a\r\n1=b\r\n");
    // Count=7 with one name shows that Count does not limit what is read.
    QTest::newRow("count out of step") << QByteArray("[Session]\r\nCount=7\r\n[List]\r\n0=a\r\n");
    QTest::newRow("list first, a comment") << QByteArray("[List]\r\n; kept\r\n0=a\r\n[Session]\r\nCount=0\r\n");
    QTest::newRow("another section") << QByteArray("[Session]\r\nCount=0\r\n[List]\r\n0=a\r\n[Other]\r\nx=1\r\n");
    QTest::newRow("no final line break") << QByteArray("[Session]\r\nCount=0\r\n[List]\r\n0=a");
  }
  void loadedIndexWritesAsARewrite() {
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.mvd"), rewritten = dir.filePath("rewritten.mvd");
    if (!before.isNull()) {
      writeBytes(kept, before);
      writeBytes(rewritten, before);
    }
    // LoadedIndex loads "kept" once and then updates it on its own. "rewritten" gets a full
    // sessionindex::write after each step, and the two files must match byte for byte every time.
    sessionindex::LoadedIndex index(kept);
    TIniFile file(rewritten);
    QStringList names = sessionindex::read(file);
    QCOMPARE(index.names().toStringList(), names);
    const QString typed = QString::fromUtf8("\u201cnew\u201d site");
    for (const QString &name : {QString("a"), typed, QString("last")}) {
      index.append(name);
      // names << name appends to names in place, so names follows what the loaded index should
      // hold.
      sessionindex::write(file, NameList(names << name));
      QCOMPARE(readBytes(kept), readBytes(rewritten));
    }
    // In every row but "missing", the first entry is the "a" that came from the file.
    index.removeAt(0);
    names.removeAt(0);
    sessionindex::write(file, NameList(names));
    QCOMPARE(readBytes(kept), readBytes(rewritten));
    // Loading again from disk gives the same names, so every change made in memory reached the
    // file.
    QCOMPARE(sessionindex::LoadedIndex(kept).names().toStringList(), names);
    QVERIFY(index.contains(typed));
    // "a" was listed twice (from the file and added) unless the file was
    // missing; one is gone now.
    QCOMPARE(index.contains("a"), names.contains("a"));
  }

  // Names that need the code page. Ω has no byte there and is written as "?".
  void fileNamesFollowTheIndexBytes() {
    QTemporaryDir dir;
    TIniFile index(dir.filePath("session.mvd"));
    const QStringList typed{QString::fromUtf8("\u201cSmart\u201d \u2014 5 \u20ac"),
                            QString::fromUtf8("\u03a9mega site")};
    sessionindex::write(index, NameList(typed));
    QCOMPARE(readBytes(index.FileName()),
             QByteArray("[Session]\r\nCount=1\r\n[List]\r\n0=\x93Smart\x94 \x97 5 \x80\r\n1=?mega site\r\n"));
    // The first name reads back unchanged. The second reads as "?mega site".
    const QStringList listed = sessionindex::read(TIniFile(index.FileName()));
    QCOMPARE(listed.at(0), typed.at(0));
    // filePath gives the same path for the typed name and for the name read back, so a record
    // saved under the typed name is found again from the index.
    for (int i = 0; i < typed.size(); ++i)
      QCOMPARE(SessionRecord::filePath(dir.path(), typed.at(i)), SessionRecord::filePath(dir.path(), listed.at(i)));
    // The "?" that stands for Ω also appears in the file name.
    QCOMPARE(SessionRecord::filePath(dir.path(), typed.at(1)), dir.path() + "/data/session/?mega site.mvd");
  }

  void indexReadTakesKeysByNumber() {
    QTemporaryDir dir;
    const QString file = dir.filePath("meta.mvd");
    // The section name is lower case, the keys are out of order, key 7 stands alone and Count is
    // 9.
    writeBytes(file, "[list]\r\n1=second\r\n0=first\r\n7=stray\r\n[Session]\r\nCount=9\r\n");
    // Three lines, so names 0 to 2; key 2 is missing and reads as empty.
    QCOMPARE(sessionindex::read(TIniFile(file)), QStringList({"first", "second", ""}));
    // A missing index reads as an empty list.
    QCOMPARE(sessionindex::read(TIniFile(dir.filePath("none.mvd"))), QStringList());
  }

  // The index read from its bytes in one pass names what the INI reader
  // names.
  void indexBytesReadAsTheIniFile_data() {
    // Each row is a whole file. The INI reader's result is the reference for the one-pass byte
    // reader and for LoadedIndex.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QByteArray("[Session]\r\nCount=1\r\n[List]\r\n0=a\r\n1=b\r\n");
    QTest::newRow("keys out of order") << QByteArray("[list]\r\n1=second\r\n0=first\r\n7=stray\r\n[Session]\r\nCount=9\r\n");
    QTest::newRow("a key twice") << QByteArray("[List]\r\n0=first\r\n0=again\r\n1=b\r\n");
    QTest::newRow("two List sections") << QByteArray("[List]\r\n0=a\r\n[Other]\r\nx=1\r\n[LIST]\r\n1=b\r\n");
    // A lone CR and a lone LF each end a line. A section header with blanks around it, comment
    // lines and a value holding '=' and blanks are all read.
    QTest::newRow("lone CR and LF, blanks, comments")
        << QByteArray("; note\n  [List] \r0=a\n; not a name\r\n\r\n1= b=c \r\n");
    QTest::newRow("no final line break") << QByteArray("[Session]\r\nCount=0\r\n[List]\r\n0=a");
    QTest::newRow("names in the code page") << QByteArray("[List]\r\n0=\x93Smart\x94 \x80\r\n");
    QTest::newRow("no list") << QByteArray("[Session]\r\nCount=3\r\n");
    QTest::newRow("empty") << QByteArray();
  }
  void indexBytesReadAsTheIniFile() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath("session.mvd");
    writeBytes(file, bytes);
    const QStringList expected = sessionindex::read(TIniFile(file));
    // read(bytes) returns a NameList, which toStringList turns into a list for the compare.
    QCOMPARE(sessionindex::read(bytes).toStringList(), expected);
    QCOMPARE(sessionindex::LoadedIndex(file).names().toStringList(), expected);
  }

  // A new name is written after the last line, and Count is set after it.
  // A save cut short leaves at most the start of its line behind, unended:
  // it is no name, and the next save writes over it. Every whole line names
  // a session, whatever Count says.
  void onlyAnUnendedLastLineIsACutShortSave_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QStringList>("names");
    // Each tail is a prefix of "2=cat\r\n" that stops short of its final LF, so all of them read
    // as just "a" and "b".
    for (const char *tail : {"2", "2=", "2=ca", "2=cat", "2=cat\r"})
      QTest::newRow(tail) << QByteArray(tail) << QStringList({"a", "b"});
    // A whole line counts as a name even though Count=1 says only two names exist.
    QTest::newRow("a whole line beyond Count") << QByteArray("2=cat\r\n") << QStringList({"a", "b", "cat"});
    QTest::newRow("two whole lines beyond Count, then a cut one")
        << QByteArray("2=cat\r\n3=dog\r\n4=e") << QStringList({"a", "b", "cat", "dog"});
  }
  void onlyAnUnendedLastLineIsACutShortSave() {
    QFETCH(QByteArray, tail);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    const QString file = dir.filePath("session.mvd");
    // In this file Count=1 fits the two names "a" and "b".
    const QByteArray two = "[Session]\r\nCount=1\r\n[List]\r\n0=a\r\n1=b\r\n";
    writeBytes(file, two + tail);
    sessionindex::LoadedIndex index(file);
    QCOMPARE(index.names().toStringList(), names);
    QCOMPARE(index.contains("cat"), names.contains("cat"));
    // The append writes over any cut line. The file must then equal a fresh write of the names
    // plus "new".
    index.append("new");
    TIniFile expected(dir.filePath("expected.mvd"));
    sessionindex::write(expected, NameList(names << "new"));
    QCOMPARE(readBytes(file), readBytes(expected.FileName()));
    // Loading again shows that the cut line is gone and "new" is now in the list.
    QCOMPARE(sessionindex::LoadedIndex(file).names().toStringList(), names);
  }

  // Only a cut line is taken for one: anything else after the list keeps
  // the file an INI file, read whole and kept by the next save.
  void moreAfterThePlainListIsKept() {
    QTemporaryDir dir;
    const QString file = dir.filePath("session.mvd");
    // A section after the list keeps the file from being read as the plain list.
    writeBytes(file, "[Session]\r\nCount=0\r\n[List]\r\n0=a\r\n1=b\r\n[Other]\r\nx=1\r\n");
    sessionindex::LoadedIndex index(file);
    QCOMPARE(index.names().toStringList(), QStringList({"a", "b"}));
    index.append("c");
    // "c" is placed in [List], and the [Other] section is still there after the save.
    QCOMPARE(sessionindex::read(TIniFile(file)), QStringList({"a", "b", "c"}));
    QVERIFY(readBytes(file).contains("[Other]\r\nx=1\r\n"));
  }

  // A new name is one line more; Count changes where it stands, and the
  // file is written whole when Count takes another digit.
  void appendsInPlaceUntilCountGrowsADigit() {
    QTemporaryDir dir;
    const QString file = dir.filePath("session.mvd");
    QStringList names;
    // Nine names, "0", "11" and so on up to "88", give Count=8, a single digit.
    for (int i = 0; i < 9; ++i) names << QString::number(i * 11);
    TIniFile ini(file);
    sessionindex::write(ini, NameList(names));
    sessionindex::LoadedIndex index(file);
    // The same inode means the file was changed in place; a different one means a new file took
    // its place.
    const auto inode = [&] {
      struct stat st{};
      return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto before = inode();
    // A tenth name makes Count 9, still one digit, so the name is appended in place.
    index.append("x");
    QCOMPARE(inode(), before);
    // An eleventh name makes Count 10, which needs a second digit, so the whole file is written
    // anew.
    index.append("y");
    QVERIFY(inode() != before);
    TIniFile expected(dir.filePath("expected.mvd"));
    names += QStringList{"x", "y"};
    sessionindex::write(expected, NameList(names));
    // Both the in-place path and the whole-file path give the bytes of a full write.
    QCOMPARE(readBytes(file), readBytes(expected.FileName()));
  }

  void nameCheck_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("refusal");
    // The refusals are kept as ints so that they fit a QTest column.
    const int none = int(SessionNameRefusal::None), reserved = int(SessionNameRefusal::Reserved),
              bad = int(SessionNameRefusal::BadChar), empty = int(SessionNameRefusal::Empty);
    QTest::newRow("plain") << "My Site 2" << none;
    QTest::newRow("8-bit letters") << QString::fromLatin1("caf\xe9") << none;
    QTest::newRow("list") << "list" << reserved;
    QTest::newRow("Session") << "Session" << reserved;
    QTest::newRow("SESSION") << "SESSION" << reserved;
    // A reserved name is matched as a whole word and without case; "Listing" and "Session " pass.
    QTest::newRow("longer than reserved") << "Listing" << none;
    QTest::newRow("session with blank") << "Session " << none;
    QTest::newRow("slash") << "a/b" << bad;
    QTest::newRow("backslash") << "a\\b" << bad;
    QTest::newRow("tab") << "a\tb" << bad;
    QTest::newRow("line feed") << "a\nb" << bad;
    QTest::newRow("NUL") << QString("a") + QChar(0) << bad;
    QTest::newRow("DEL") << "a\x7f" << bad;
    QTest::newRow("empty") << "" << empty;
    // Refused like a bad char, though no character is bad in itself.
    QTest::newRow("dots") << ".." << bad;
    QTest::newRow("hidden") << ".site" << bad;
    QTest::newRow("dot inside") << "my.site" << none;
    // 255 bytes a file name; ".mvd" and the temporary file's 21 take 25.
    QTest::newRow("longest") << QString(230, u'n') << none;
    QTest::newRow("one too long") << QString(231, u'n') << bad;
    // 116 two-byte characters are 232 bytes, more than 230.
    QTest::newRow("long in bytes on disk") << QString(116, QChar(0xE9)) << bad;  // two bytes each
  }
  void nameCheck() {
    QFETCH(QString, name);
    QFETCH(int, refusal);
    QCOMPARE(int(checkSessionName(name)), refusal);
    // Reserved names still count as usable file names. Only None and Reserved pass this check.
    QCOMPARE(isUsableSessionFileName(name),
             refusal == int(SessionNameRefusal::None) || refusal == int(SessionNameRefusal::Reserved));
    // hasBadNameChar looks only at '/', '\\', control characters and DEL. So ".." and over-long
    // names are no bad char, even though checkSessionName refuses them as BadChar.
    const bool badChar = name.contains('/') || name.contains('\\') ||
                         std::any_of(name.begin(), name.end(), [](QChar c) { return c < ' ' || c == QChar(0x7F); });
    QCOMPARE(hasBadNameChar(name), badChar);
  }

  // The longest name that passes is a file that can be written, temporary
  // file and all; names that would lead out of the folder name no file.
  void namesThatPassMakeFiles() {
    // TempAppDir gives an application folder that has a data/session folder.
    TempAppDir app;
    SessionRecord record;
    record.name = QString(230, u'n');
    TIniFile file = SessionRecord::openFile(app.path(), record.name);
    record.write(file);
    // Only the record is left in the folder; no temporary file remains after the write.
    QCOMPARE(app.entries("data/session"), QStringList{record.name + ".mvd"});
    QCOMPARE(SessionRecord::read(SessionRecord::openFile(app.path(), record.name), record.name).values, record.values);
    // A record is small: a file of more than 1 MB in its place is refused.
    QFile big(SessionRecord::filePath(app.path(), "big"));
    // resize makes the file one byte longer than MaxFileBytes without writing any content.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(SessionRecord::MaxFileBytes + 1));
    big.close();
    QVERIFY_THROWS_EXCEPTION(AppError, SessionRecord::openFile(app.path(), "big"));
    // A name that leads out of the folder, or holds a bad character, makes both filePath and
    // openFile throw AppError.
    for (const QString name : {"../../x", "a\\b", "a\tb"}) {
      QVERIFY_THROWS_EXCEPTION(AppError, SessionRecord::filePath(app.path(), name));
      QVERIFY_THROWS_EXCEPTION(AppError, SessionRecord::openFile(app.path(), name));
    }
  }

  void startUpSweepTakesStaleTemporaryFilesFromEveryDataFolder() {
    TempAppDir app;
    const QStringList folders{"data", "data/session", "data/custom", "data/meta", "data/html", "reports"};
    // The name is made to look like a temporary file left behind by an interrupted write.
    const QString stale = QString::fromLatin1(TemporaryFilePrefix) + "x.mvd.AbC123";
    for (const QString &folder : folders) {
      app.writeFile(folder + "/" + stale, "half");
      // Both times are set back one hour, so the file is old enough to be swept.
      const timeval old{::time(nullptr) - 3600, 0};
      const timeval times[2] = {old, old};
      QCOMPARE(::utimes(QFile::encodeName(app.filePath(folder + "/" + stale)).constData(), times), 0);
    }
    sweepStaleWrites(app.path());
    // The folder name goes into the failure message, which shows which folder was missed.
    for (const QString &folder : folders) QVERIFY2(!app.entries(folder).contains(stale), qPrintable(folder));
  }

  void categoryMapLookups() {
    QTemporaryDir dir;
    const QString file = dir.filePath("catagory.mvd");
    // CatType lists the types. A Cat<n> section lists that type's categories, and a SubCat<n>
    // section maps a category to the site's own category.
    writeBytes(file,
               "[CatType]\r\nCat1=\r\nCat2=\r\nCat3=\r\n"
               "[Cat1]\r\nArts=\r\nBusiness=\r\n"
               "[SubCat1]\r\nMiscellaneous=Arts\r\nBusiness=Business & Money\r\n"
               "[SubCat2]\r\nBusiness=biz\r\n");
    const TIniFile map(file);
    QCOMPARE(categorymap::categoryTypes(map), QStringList({"Cat1", "Cat2", "Cat3"}));
    // "cat1" finds the [Cat1] section, so the section name is matched without case.
    QCOMPARE(categorymap::typeCategories(map, "cat1").toStringList(), QStringList({"Arts", "Business"}));
    // Cat2 has no section of its own, so it lists no categories.
    QCOMPARE(categorymap::typeCategories(map, "Cat2").toStringList(), QStringList());
    QCOMPARE(categorymap::typeCategories(map, "").toStringList(), QStringList());
    // Cat1 is looked up in SubCat1, and the key "business" matches "Business" without case.
    QCOMPARE(categorymap::siteCategory(map, "Cat1", "business"), "Business & Money");
    QCOMPARE(categorymap::siteCategory(map, "Cat2", "Business"), "biz");
    QCOMPARE(categorymap::siteCategory(map, "Cat1", "Travel"), "");
    // No SubCat3 section exists, so the look-up gives an empty string.
    QCOMPARE(categorymap::siteCategory(map, "Cat3", "Business"), "");
    // A missing map file gives no types.
    QCOMPARE(categorymap::categoryTypes(TIniFile(dir.filePath("none.mvd"))), QStringList());
  }
};

// No window is built here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSessions)
#include "test_sessions.moc"
