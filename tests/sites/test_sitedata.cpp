// Site definition lines, the sorted site database, packed line lists and
// custom database files.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/text.h"
#include "sites/customdatabase.h"
#include "sites/linefile.h"
#include "sites/packedlist.h"
#include "sites/sitedatabase.h"
#include "sites/sitedefinition.h"
#include "tests/support/apperror.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

namespace {

// The 37 fields "f1|" to "f37|" with the method field replaced.
QString fieldText(const QString &method) {
  QString s;
  // Field 20 holds the method, so fieldText("POST") reads "f1|…f19|POST|f21|…f37|". Every field,
  // the last one included, ends with a bar.
  for (int i = 1; i <= SiteDefinition::FieldCount; ++i) s += (i == 20 ? method : QStringLiteral("f%1").arg(i)) + u'|';
  return s;
}

// Applies each reported change to a copy of the names, as the window's lists
// do, so the copy must stay equal to names().
struct NameMirror {
  QStringList names;
  // An empty position means the database refused the line as a repeat, so the copy must not grow
  // either.
  void added(const std::optional<qsizetype> &at, const QString &line) {
    if (at) names.insert(*at, SiteDefinition::nameOf(line));
  }
  // The line leaves its old place before it is put at its new one. So "to" is an index into the
  // list after the removal: replacing index 0 of five lines with "z=9|" gives to = 4, the end of
  // the four left.
  void replaced(qsizetype from, qsizetype to, const QString &line) {
    names.removeAt(from);
    names.insert(to, SiteDefinition::nameOf(line));
  }
};

}  // namespace

// Checks how definition lines parse and format, how SiteDatabase orders, drops repeats and looks
// up names, and how packed and custom files read and write.
class TestSiteData : public QObject {
  Q_OBJECT
 private slots:
  // With fieldText, Site_Url is field 1, Hidden field 10 and Country_Name field 37, so a full line
  // expects "f1", "f10" and "f37".
  void parseLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("siteUrl");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("post");
    QTest::newRow("full line") << "Site A=" + fieldText("POST") << "Site A"
                               << "f1"
                               << "f10"
                               << "f37" << true;
    QTest::newRow("text after the last bar ignored") << "S=" + fieldText("POST") + "tail"
                                                     << "S"
                                                     << "f1"
                                                     << "f10"
                                                     << "f37" << true;
    // Fields the line does not reach read as empty, and a missing method field counts as not POST.
    QTest::newRow("short line") << "S=u|c|t|"
                                << "S"
                                << "u"
                                << ""
                                << "" << false;
    QTest::newRow("short line, last field unterminated") << "S=u|c|t"
                                                         << "S"
                                                         << "u"
                                                         << ""
                                                         << "" << false;
    // The method is matched with its case, so "post" reads as GET.
    QTest::newRow("lower-case post is GET") << "S=" + fieldText("post") << "S"
                                            << "f1"
                                            << "f10"
                                            << "f37" << false;
    // Without any bar even the first field reads empty, though text follows the "=".
    QTest::newRow("no bar at all") << "S=http://x/"
                                   << "S"
                                   << ""
                                   << ""
                                   << "" << false;
    // The name ends at the first "=", and the rest of the line, further "=" included, goes to the
    // fields: here "b=f1".
    QTest::newRow("name up to the first equals") << "a=b=" + fieldText("GET") << "a"
                                                 << "b=f1"
                                                 << "f10"
                                                 << "f37" << false;
    // Without "=" there is no name, and the bars that follow give no fields either.
    QTest::newRow("line without equals") << fieldText("POST") << ""
                                         << ""
                                         << ""
                                         << "" << false;
  }
  void parseLine() {
    QFETCH(QString, line);
    const SiteDefinition def = SiteDefinition::parse(line);
    QTEST(def.name, "name");
    QTEST(def[SiteField::Site_Url], "siteUrl");
    QTEST(def[SiteField::Hidden], "hidden");
    QTEST(def[SiteField::Country_Name], "country");
    QTEST(def.isPost(), "post");
    // nameOf must agree with the name a full parse gives, for every row.
    QCOMPARE(SiteDefinition::nameOf(line), def.name);
  }

  void fieldsFollowTheLineOrder() {
    const SiteDefinition def = SiteDefinition::parse("S=" + fieldText("GET"));
    // Field order is that of the line: cgi_url is the 2nd field, Cat_Type the 8th, Fax_Name the
    // 19th. The sixteen keyword fields follow the method, from field 21 to field 36.
    QCOMPARE(def[SiteField::cgi_url], "f2");
    QCOMPARE(def[SiteField::Cat_Type], "f8");
    QCOMPARE(def[SiteField::Fax_Name], "f19");
    QCOMPARE(def[SiteDefinition::keyField(1)], "f21");
    QCOMPARE(def[SiteDefinition::keyField(16)], "f36");
  }

  void formatWritesEveryFieldAndANormalMethod() {
    const QString line = "Site A=" + fieldText("POST");
    QCOMPARE(SiteDefinition::parse(line).format(), line);
    // Formatting drops text after the last bar and writes a method that is not POST as "GET".
    QCOMPARE(SiteDefinition::parse("S=" + fieldText("post") + "tail").format(), "S=" + fieldText("GET"));
    SiteDefinition empty;
    // A default definition has an empty name and 19 empty fields before the method, then "GET|"
    // and 17 more empty fields: 19 + 1 + 17 = 37.
    QCOMPARE(empty.format(), "=" + QString(6, u'|') + QString(13, u'|') + "GET" + QString(18, u'|'));
    empty.setPost(true);
    QVERIFY(empty.format().contains("|POST|"));
  }

  void storableLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("storable");
    QTest::newRow("plain") << "Site" << int(SiteField::Hidden) << "&a=b&c=d" << true;
    QTest::newRow("bar in a field") << "Site" << int(SiteField::Title_Name) << "a|b" << false;
    QTest::newRow("CR in a field") << "Site" << int(SiteField::Country_Name) << "a\rb" << false;
    QTest::newRow("LF in a field") << "Site" << int(SiteField::Site_Url) << "a\nb" << false;
    QTest::newRow("NUL in a field") << "Site" << int(SiteField::cgi_url) << QString("a") + QChar(0) << false;
    // A name with "=" cannot come back, since parsing would end the name at its first "=".
    QTest::newRow("equals in the name") << "a=b" << int(SiteField::Hidden) << "" << false;
    QTest::newRow("LF in the name") << "a\nb" << int(SiteField::Hidden) << "" << false;
    // A bar in the name comes back whole, because the fields only start after the first "=".
    QTest::newRow("bar in the name") << "a|b" << int(SiteField::Hidden) << "" << true;
  }
  // A line that counts as storable must survive format and parse with its name and the changed
  // field unchanged.
  void storableLines() {
    QFETCH(QString, name);
    QFETCH(int, field);
    QFETCH(QString, value);
    SiteDefinition def;
    def.name = name;
    def.fields[field] = value;
    QTEST(def.isStorable(), "storable");
    if (def.isStorable()) {
      const SiteDefinition back = SiteDefinition::parse(def.format());
      QCOMPARE(back.name, name);
      QCOMPARE(back.fields[field], value);
    }
  }

  void databaseOrderAndRepeats() {
    SiteDatabase db;
    // Lines equal but for case are repeats: of "b=2|"/"B=2|" and the two "A=1|", only the first
    // given stays.
    db.assign({"b=2|", "B=2|", "a_=", "A=1|", "aZ=", "b=1|", "A=1|"});
    // ASCII letters compare as upper case, so "_" sorts after "Z".
    QCOMPARE(db.lines(), QStringList({"A=1|", "aZ=", "a_=", "b=1|", "b=2|"}));
    // Names may repeat when their lines differ, as "b=1|" and "b=2|" do.
    QCOMPARE(db.names(), QStringList({"A", "aZ", "a_", "b", "b"}));

    // add refuses a repeat of an existing line, ignoring case, and returns no position.
    QVERIFY(!db.add("AZ="));
    QVERIFY(!db.add("B=1|"));
    QCOMPARE(db.size(), 5);
    // Bytes above 127 keep their own value: no case folding for them.
    QCOMPARE(db.add(QString::fromLatin1("\xe9=")), 5);
    // 0xC9 is not folded onto 0xE9 and sorts below it, so it takes index 5 and pushes the e acute
    // on.
    QCOMPARE(db.add(QString::fromLatin1("\xc9=")), 5);
    // Order is that of the bytes in the file: the euro sign (0x80) sorts
    // before the e acute (0xE9).
    QCOMPARE(db.add(text::fromBytes("\x80=")), 5);
  }

  // Loading the bytes of line files gives what assigning their lines gives:
  // the same order, the same lines kept of those equal but for case.
  void filesLoadAsTheirLines_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // CR LF, bare LF and bare CR endings are mixed, and the last line has no ending.
    QTest::newRow("repeats and case") << QByteArray("b=2|\r\nB=2|\na_=\rA=1|\r\naZ=\r\nb=1|\r\nA=1|") << QByteArray();
    QTest::newRow("long common starts") << QByteArray(
                                               "Site 000123=x|\r\nsite 000123=x|\r\nSite 000123=y|\r\nSITE 00012=")
                                        << QByteArray("site 0001234=\r\nSite 000123=X|\r\n");
    QTest::newRow("bytes above 127") << QByteArray("\xe9=\r\n\xc9=\r\n\x80=\r\ne=\r\nE=") << QByteArray("\x80=1\r\n");
    // The comparison is with what linesOfBytes makes of the same bytes, so lines after the NUL
    // must be dropped alike.
    QTest::newRow("empty lines, a NUL ends a file")
        << QByteArray("\r\n\r\nz=\r\n\r\n\0a=\r\n") << QByteArray("\n\ny=\r");
    QTest::newRow("second file repeats the first") << QByteArray("a=1|\r\nb=") << QByteArray("A=1|\r\nB=\r\nc=");
    QTest::newRow("empty files") << QByteArray() << QByteArray();
    // Enough lines for the sort to partition them: equal lines but for case
    // far apart in either file, the first given still kept.
    QByteArray many[2];
    // Names cycle through 37 values, so each name comes back about eleven times, alternating
    // between the two files by the parity of i.
    for (int i = 0; i < 400; ++i) {
      QByteArray name = "site " + QByteArray::number(i * 7 % 37);
      for (qsizetype c = 0; c < name.size(); ++c)
        if ((i >> c) & 1) name[c] = char(QChar::toUpper(uint(uchar(name[c]))));
      many[i % 2] += name + "=" + QByteArray::number(i % 3) + "|\r\n";
    }
    QTest::newRow("many lines equal but for case") << many[0] << many[1];
  }
  // byBytes starts with a line of its own, so assignFiles must replace content, not add to it.
  void filesLoadAsTheirLines() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    SiteDatabase byLines;
    byLines.assign(linesOfBytes(first) + linesOfBytes(second));
    SiteDatabase byBytes;
    byBytes.assign({"stale="});
    byBytes.assignFiles({first, second});
    QCOMPARE(byBytes.lines(), byLines.lines());
  }

  // Loaded lines stay bytes of the file: a copy (the extractor takes one)
  // keeps reading them after the file's bytes are changed or the database
  // loads another file.
  void copiesKeepTheirLoadedLines() {
    QByteArray file("b=2|\r\na=1|\r\n");
    SiteDatabase db;
    db.assignFiles({file});
    const SiteDatabase copy = db;
    // Overwriting the source buffer must not reach the lines the copy already holds.
    file.fill('x');
    db.assignFiles({QByteArray("z=")});
    db.add("c=3|");
    QCOMPARE(copy.lines(), QStringList({"a=1|", "b=2|"}));
    QCOMPARE(copy.names(), QStringList({"a", "b"}));
    // indexOfName ignores case, so "B" finds "b=2|" at index 1.
    QCOMPARE(copy.indexOfName("B"), 1);
    QCOMPARE(db.lines(), QStringList({"c=3|", "z="}));
  }

  void namesStayAlignedThroughChanges() {
    SiteDatabase db;
    NameMirror mirror;
    // "C=1|" is refused as a repeat of "c=1|". "noequals|" is kept with an empty name and sorts by
    // its whole line.
    for (const QString line : {"m=1|", "c=1|", "x=1|", "noequals|", "c=2|", "C=1|"}) {
      const auto at = db.add(line);
      mirror.added(at, line);
    }
    QCOMPARE(mirror.names, db.names());
    QCOMPARE(db.names(), QStringList({"c", "c", "m", "", "x"}));

    const QString moved = "z=9|";
    const qsizetype to = db.replace(0, moved);
    QCOMPARE(to, 4);
    mirror.replaced(0, to, moved);
    QCOMPARE(mirror.names, db.names());

    const QString back = "a=0|";
    // After the first replace the lines are c=2|, m=1|, noequals|, x=1|, z=9|. Index 3 is "x=1|",
    // and its replacement "a=0|" sorts to 0.
    const qsizetype to2 = db.replace(3, back);
    QCOMPARE(to2, 0);
    mirror.replaced(3, to2, back);
    QCOMPARE(mirror.names, db.names());
    QCOMPARE(db.lines(), QStringList({"a=0|", "c=2|", "m=1|", "noequals|", "z=9|"}));

    // Index 2 is now "m=1|".
    db.removeAt(2);
    mirror.names.removeAt(2);
    QCOMPARE(mirror.names, db.names());
    QCOMPARE(db.lines(), QStringList({"a=0|", "c=2|", "noequals|", "z=9|"}));
  }

  void replaceKeepsEqualLinesInTheirOrder() {
    // Equal lines can come from a replace; a stable re-sort keeps a line
    // that stood after its equal after it.
    SiteDatabase db;
    db.assign({"a=", "k=", "z="});
    // Unlike add, replace accepts a line equal but for case to one already there. "K=" stays after
    // "k=", where it was put.
    QCOMPARE(db.replace(2, "K="), 2);
    QCOMPARE(db.lines(), QStringList({"a=", "k=", "K="}));
    // The new "k=" replaces the first line and stays before the equal "k=" at index 1.
    QCOMPARE(db.replace(0, "k="), 0);
    QCOMPARE(db.lines(), QStringList({"k=", "k=", "K="}));
  }

  void lookupByName() {
    SiteDatabase db;
    // The lines cover one without "=", one with an empty name, a name with a trailing space and
    // names equal but for case.
    db.assign({"nothing here|", "=u0|", "Site=u2|", "site =u3|", "SITE=u1|x|"});
    // Equal names: the first in list order wins, case ignored.
    QCOMPARE(db.indexOfName("sItE"), db.lines().indexOf("SITE=u1|x|"));
    QCOMPARE(db.lookup("site")[SiteField::Site_Url], "u1");
    // A trailing space is part of the name, so "site " finds only "site =u3|".
    QCOMPARE(db.lookup("site ")[SiteField::Site_Url], "u3");
    // An empty name finds the first line starting with "=", never a line
    // without "=".
    QCOMPARE(db.lookup("")[SiteField::Site_Url], "u0");
    db.removeAt(db.lines().indexOf("=u0|"));
    // With "=u0|" gone, the empty name finds nothing; "nothing here|" has no "=" and so no name.
    QCOMPARE(db.indexOfName(""), -1);
    // An unknown name gives a default definition: every field empty and the method not POST.
    const SiteDefinition none = db.lookup("absent");
    QVERIFY(none.fields == SiteDefinition().fields);
    QVERIFY(!none.isPost());
  }

  // Names that are prefixes of one another, differ in case or in bytes that
  // sort around "=", through changes: each look-up gives the first line of
  // that name in list order, as a scan from the top would.
  void lookupAgreesWithAScanFromTheTop() {
    SiteDatabase db;
    // Space, "!" and "2" sort below "=", and 0x80 above it. "Site==7|" has the name "Site", and
    // "a=b=c|" the name "a".
    db.assign({"Sit=1|", "Site=2|", "SITE=3|", "Site2=4|", "Site =5|", "Site!=6|", "Site==7|",
               text::fromBytes("Site\x80=8|"), "site=0|", "Sitf=9|", "plain|", "a=b=c|",
               text::fromBytes("\xe9t\xe9=10|")});
    // The reference goes line by line in list order. It takes a line whose first "=" sits exactly
    // at the name's length and whose text before it equals the name, ignoring case.
    const auto scan = [&db](const QString &name) {
      for (qsizetype i = 0; i < db.size(); ++i) {
        const qsizetype eq = db.at(i).indexOf(u'=');
        if (eq == name.size() && SiteDatabase::compareNoCase(db.at(i).left(eq), name) == 0) return i;
      }
      return qsizetype(-1);
    };
    // Some names exist in no line ("Sitg", "S"). "a=b" can never match, because a name ends at its
    // line's first "=".
    const QStringList names{"Sit",
                            "site",
                            "SITE",
                            "Site2",
                            "Site ",
                            "Site!",
                            "Site",
                            text::fromBytes("Site\x80"),
                            "Sitf",
                            "Sitg",
                            "plain",
                            "a",
                            "a=b",
                            "",
                            "S",
                            text::fromBytes("\xc9t\xe9"),
                            text::fromBytes("\xe9t\xe9")};
    const auto agree = [&] {
      for (const QString &name : names) QCOMPARE(db.indexOfName(name), scan(name));
    };
    agree();
    // Of the three "site" lines, "SITE=0|" sorts first, since "0" comes before "2" and "3" once
    // case is ignored.
    QVERIFY(db.lookup("site")[SiteField::Site_Url] == "0");
    // "SIT=11|" is not equal to "Sit=1|" even ignoring case, so it is added.
    db.add("SIT=11|");
    db.replace(db.indexOfName("Site2"), "site=12|");
    db.removeAt(db.indexOfName("Sitf"));
    agree();
    // The replace adds "site=12|", which sorts after "site=0|", so the first "site" line is still
    // the one with URL "0".
    QCOMPARE(db.lookup("SITE")[SiteField::Site_Url], "0");
  }

  void scramblerFollowsTheRunningKey() {
    // Worked by hand from the key rule: the key advances on the stored byte.
    QCOMPARE(packedlist::pack(QByteArray("Ab\0", 3)), QByteArray("\x33\x5b\x9e"));
    QCOMPARE(packedlist::unpack(QByteArray("\x33\x5b\x9e")), QByteArray("Ab\0", 3));
  }

  // Unpacking takes several bytes a step: every length of a tail and any
  // key give back what was packed.
  void unpackUndoesPack_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("key");
    // Besides the usual start key, the keys are zero, all ones and one with only its top and
    // bottom bits set.
    for (const int key : {int(packedlist::StartKey), 0, 0xFFFF, 0x8001})
      for (const int length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1001})
        QTest::addRow("%d bytes, key %d", length, key) << length << key;
  }
  void unpackUndoesPack() {
    QFETCH(int, length);
    QFETCH(int, key);
    QByteArray text(length, Qt::Uninitialized);
    // Bytes vary from one position to the next: position 2 holds 146 and position 300 holds
    // char(21901), whose low byte is used.
    for (int i = 0; i < length; ++i) text[i] = char(i * 73 + i / 256);
    const QByteArray packed = packedlist::pack(text, quint16(key));
    QCOMPARE(packedlist::unpack(packed, quint16(key)), text);
  }

  void packedListRoundTrip() {
    QByteArray text = "one\r\ntwo\rthree\nfour\r\n\r\n";
    text += "high \xe9\xff\x80 bytes\n";
    // The explicit length 18 keeps the NUL; the line list read back must end at "after".
    text += QByteArray("after\0hidden\r\nmore", 18);
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));

    const QByteArray packed = packedlist::pack(text);
    // Packing maps each byte to one byte, so the size is unchanged.
    QCOMPARE(packed.size(), text.size());
    QVERIFY(packed != text);
    QVERIFY(!packed.contains("one"));
    // Every byte value from 0 to 255 survives a round trip.
    QCOMPARE(packedlist::unpack(packedlist::pack(all)), all);

    QTemporaryDir dir;
    const QString path = dir.filePath("data.mvc");
    writeBytes(path, packed);
    QStringList lines{"old"};
    // The old "old" entry must be replaced. An empty line between CR LF pairs stays, the final
    // ending adds no empty line, and reading stops at the NUL.
    LoadPackedList(path, lines, packedlist::StartKey);
    QCOMPARE(lines,
             QStringList({"one", "two", "three", "four", "", text::fromBytes("high \xe9\xff\x80 bytes"), "after"}));
  }

  void packedListIntoSiteDatabase() {
    QTemporaryDir dir;
    const QString path = dir.filePath("engines.mvc");
    // "a=1|" repeats "A=1|" but for case, so only "A=1|", the first given, is kept.
    writeBytes(path, packedlist::pack("b=2|\r\nA=1|\r\na=1|\r\n"));
    SiteDatabase db;
    LoadPackedList(path, db, packedlist::StartKey);
    QCOMPARE(db.lines(), QStringList({"A=1|", "b=2|"}));

    // An empty file empties the database instead of leaving the earlier lines.
    writeBytes(path, QByteArray());
    LoadPackedList(path, db, packedlist::StartKey);
    QVERIFY(db.isEmpty());
  }

  // A missing file, and one that is no regular file (a FIFO would block the
  // program in its open), raise with the reason and leave the target.
  void unreadableFileLeavesTheTarget_data() {
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << false << "Cannot open file \"%1\". No such file or directory";
    QTest::newRow("FIFO") << true << "Cannot open file \"%1\". Not a regular file";
  }
  void unreadableFileLeavesTheTarget() {
    QFETCH(bool, fifo);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.mvc");
    // Only the FIFO case creates the file; the missing case leaves the path absent.
    if (fifo) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QStringList lines{"kept"};
    SiteDatabase db;
    db.assign({"kept="});
    // appErrorOf gives the message the call raised; each of the three readers must give the same
    // reason for the same path.
    QCOMPARE(appErrorOf([&] { LoadPackedList(path, lines, packedlist::StartKey); }), reason.arg(path));
    QCOMPARE(appErrorOf([&] { LoadPackedList(path, db, packedlist::StartKey); }), reason.arg(path));
    QCOMPARE(appErrorOf([&] { readCustomDatabase(path); }), reason.arg(path));
    // Both targets keep their earlier content after the failed loads.
    QCOMPARE(lines, QStringList{"kept"});
    QCOMPARE(db.lines(), QStringList{"kept="});
  }

  void customDatabaseFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("custom.mvd");
    const QStringList lines{"A=1|", "", QString::fromLatin1("b=\xe9|")};
    writeCustomDatabase(path, lines);
    // Every line ends with CR LF, the last one included. The e acute is written as the single byte
    // 0xE9, and the empty line gives a bare CR LF.
    QCOMPARE(readBytes(path), QByteArray("A=1|\r\n\r\nb=\xe9|\r\n"));
    QCOMPARE(readCustomDatabase(path), lines);

    // The 23 bytes are "x=1|" with CR, "y=2|" with LF, "z=3|" with CR LF, then a NUL, then "w=4|"
    // with CR LF.
    writeBytes(path, QByteArray("x=1|\ry=2|\nz=3|\r\n\0w=4|\r\n", 23));
    // Reading takes each ending as a line end and stops at the NUL, so "w=4|" is not read.
    QCOMPARE(readCustomDatabase(path), QStringList({"x=1|", "y=2|", "z=3|"}));

    // An empty list gives a file of zero bytes, with no lone line ending.
    writeCustomDatabase(path, {});
    QCOMPARE(readBytes(path), QByteArray());
  }

  void failedCustomWriteKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("custom.mvd");
    const QByteArray old = "old=1|\r\n";
    writeBytes(path, old);
    QString message;
    try {
      // The limit of 64 bytes holds only within this block, and the 200-character line cannot fit
      // under it.
      FileSizeLimit limit(64);
      writeCustomDatabase(path, {QString(200, u'x')});
    } catch (const AppError &e) {
      message = e.message();
    }
    QCOMPARE(message, "Unable to write to " + path + ": File too large");
    // The failed write leaves the old bytes in place.
    QCOMPARE(readBytes(path), old);
    // Listing hidden files as well shows that the failed write leaves no other file in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"custom.mvd"});
  }
};

// The class is declared in this .cpp file, so its moc output is included here for Q_OBJECT to
// link.
QTEST_GUILESS_MAIN(TestSiteData)
#include "test_sitedata.moc"
