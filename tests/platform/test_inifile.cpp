/*
 * Checks TIniFile, which loads an INI-style file into an object and writes each change back, by
 * comparing the exact bytes on disk against expected bytes. Table-driven rows run one write,
 * section erase or key delete in a fresh QTemporaryDir, then compare whether the file exists, its
 * bytes and the directory listing. Other slots cover look-ups that ignore case, value round trips,
 * refused input that would read back differently, and Batch objects that write once at Commit or
 * roll back. The rest covers errors from unreadable files and failed writes, memory use on large
 * files, and file modes.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/inifile.h"
#include "tests/support/apperror.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/peakmemory.h"

namespace {

// A file that is missing or cannot be opened reads as an empty array, so callers that must tell
// these apart also check QFile::exists.
QByteArray readBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure the macros return from this helper only, after marking the running test as failed.
void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

// Holds a comment line, a section with two keys followed by a blank line, and a second section,
// all ending in CR LF, so rows can check that comments and blank lines survive edits and where new
// keys land.
const QByteArray kSample =
    "; kept comment\r\n"
    "[List]\r\n"
    "0=alpha\r\n"
    "1=beta\r\n"
    "\r\n"
    "[Session]\r\n"
    "Count=1\r\n";

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and its partner
// slot runs once per row, reading that row with QFETCH.
class TestIniFile : public QObject {
  Q_OBJECT
 private slots:
  // Each row pairs one operation with the exact bytes expected afterwards, so line endings, line
  // order and where new lines go are all pinned down.
  void changesGiveExactFileBytes_data() {
    QTest::addColumn<QByteArray>("before");  // null: no file
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");  // null: still no file

    QTest::newRow("replace in place keeps order")
        << kSample << "write"
        << "list"
        << "0"
        << "gamma" << QByteArray("; kept comment\r\n[List]\r\n0=gamma\r\n1=beta\r\n\r\n[Session]\r\nCount=1\r\n");
    // Section "s" matches "[S]" and key "KEY" matches "Key". Only the value changes, and both
    // names keep the spelling already in the file.
    QTest::newRow("replace keeps the stored spelling of the key") << QByteArray("[S]\r\nKey=1\r\n") << "write"
                                                                  << "s"
                                                                  << "KEY"
                                                                  << "2" << QByteArray("[S]\r\nKey=2\r\n");
    // The new key goes after "1=beta" and before the blank line, so the blank still separates
    // [List] from [Session].
    QTest::newRow("new key appended to its section before trailing blanks")
        << kSample << "write"
        << "List"
        << "2"
        << "delta"
        << QByteArray("; kept comment\r\n[List]\r\n0=alpha\r\n1=beta\r\n2=delta\r\n\r\n[Session]\r\nCount=1\r\n");
    // [A] has no lines before [B] starts, so "k=v" lands directly under the [A] header.
    QTest::newRow("new key in an empty section follows its header")
        << QByteArray("[A]\r\n[B]\r\nx=1\r\n") << "write"
        << "A"
        << "k"
        << "v" << QByteArray("[A]\r\nk=v\r\n[B]\r\nx=1\r\n");
    // kSample already ends in CR LF, so the new section follows it with no blank line added.
    QTest::newRow("new section appended to the file") << kSample << "write"
                                                      << "Extra"
                                                      << "k"
                                                      << "v" << kSample + "[Extra]\r\nk=v\r\n";
    // A null "before" means no file is written first; the write creates a file holding just this
    // section.
    QTest::newRow("missing file is created with one section") << QByteArray() << "write"
                                                              << "S"
                                                              << "k"
                                                              << "v" << QByteArray("[S]\r\nk=v\r\n");
    // A lone LF and a lone CR each end a line, and the last line has no terminator. After a write,
    // every line comes back with CR LF, not just the changed one.
    QTest::newRow("lone LF and CR lines come back as CR LF") << QByteArray("[A]\nx=1\ry=2") << "write"
                                                             << "A"
                                                             << "y"
                                                             << "3" << QByteArray("[A]\r\nx=1\r\ny=3\r\n");
    // Only the first "=" splits key from value. The value is stored as given: blanks, quotes, ";"
    // and further "=" are neither trimmed nor escaped.
    QTest::newRow("value with =, ;, quotes and leading blanks")
        << QByteArray("[A]\r\n") << "write"
        << "A"
        << "k"
        << "  a=b; \"c\" 'd' " << QByteArray("[A]\r\nk=  a=b; \"c\" 'd' \r\n");
    // Erasing takes the header, its keys and the blank line under them. The comment above the
    // section stays.
    QTest::newRow("erase section case ignored") << kSample << "erase"
                                                << "LIST"
                                                << ""
                                                << "" << QByteArray("; kept comment\r\n[Session]\r\nCount=1\r\n");
    // The expected bytes keep their LF endings, so a change that matches nothing leaves the file
    // untouched rather than rewriting it.
    QTest::newRow("erase missing section leaves the file alone") << QByteArray("[A]\nx=1\n") << "erase"
                                                                 << "B"
                                                                 << ""
                                                                 << "" << QByteArray("[A]\nx=1\n");
    QTest::newRow("erase on a missing file creates nothing") << QByteArray() << "erase"
                                                             << "B"
                                                             << ""
                                                             << "" << QByteArray();
    // Only "0=alpha" goes; the blank line and the other section are unchanged.
    QTest::newRow("delete key case ignored")
        << kSample << "delete"
        << "list"
        << "0"
        << "" << QByteArray("; kept comment\r\n[List]\r\n1=beta\r\n\r\n[Session]\r\nCount=1\r\n");
  }

  // Runs one operation on a fresh object, then checks the file's existence, its bytes, and the
  // directory listing. The listing includes hidden entries, so any leftover temporary file fails
  // the row.
  void changesGiveExactFileBytes() {
    QFETCH(QByteArray, before);
    QFETCH(QString, op);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath("test.mvd");
    // Only a null "before" skips writing, so the rows for a missing file really start with no file
    // at all.
    if (!before.isNull()) writeBytes(path, before);

    // Any op other than "write" or "erase" falls through to DeleteKey.
    TIniFile ini(path);
    if (op == "write")
      ini.WriteString(section, key, value);
    else if (op == "erase")
      ini.EraseSection(section);
    else
      ini.DeleteKey(section, key);

    QCOMPARE(QFile::exists(path), !after.isNull());
    QCOMPARE(readBytes(path), after);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             after.isNull() ? QStringList() : QStringList{"test.mvd"});
  }

  // Section names come back in their stored spelling. Key lists keep file order and skip comment
  // lines. Values keep surrounding blanks, and an empty value is returned as "" rather than the
  // default.
  void readsWithCaseIgnoredAndDefaults() {
    QTemporaryDir dir;
    const QString path = dir.filePath("cat.mvd");
    writeBytes(path, "[CatType]\r\nfirst=1\r\n; note\r\nSecond=\r\nthird= x \r\n[Sub Cat1]\r\nA=b=c\r\n");
    // The object is const, so every read here goes through const members.
    const TIniFile ini(path);

    QCOMPARE(ini.FileName(), path);
    QCOMPARE(ini.ReadSections(), QStringList({"CatType", "Sub Cat1"}));
    QCOMPARE(ini.ReadSection("cattype"), QStringList({"first", "Second", "third"}));
    QCOMPARE(ini.ReadSection("missing"), QStringList());
    QCOMPARE(ini.ReadString("CATTYPE", "FIRST", "d"), QString("1"));
    QCOMPARE(ini.ReadString("CatType", "second", "d"), QString(""));
    QCOMPARE(ini.ReadString("CatType", "third", "d"), QString(" x "));
    // Only the first "=" splits, so the value of "A" is "b=c".
    QCOMPARE(ini.ReadString("sub cat1", "a", "d"), QString("b=c"));
    QCOMPARE(ini.ReadString("CatType", "absent", "d"), QString("d"));
    // A missing section gives the default, here "".
    QCOMPARE(ini.ReadString("absent", "first", ""), QString(""));
    QVERIFY(ini.SectionExists("SUB CAT1"));
    // Section names must match in full: "Sub" does not match "Sub Cat1".
    QVERIFY(!ini.SectionExists("Sub"));
    QVERIFY(ini.ValueExists("cattype", "SECOND"));
    // A comment line is never a key, even when it is looked up by its full text.
    QVERIFY(!ini.ValueExists("cattype", "; note"));

    // A file that does not exist reads as empty without error, unlike the unreadable files tested
    // further down.
    const TIniFile missing(dir.filePath("none.mvd"));
    QCOMPARE(missing.ReadSections(), QStringList());
    QCOMPARE(missing.ReadString("a", "b", "dflt"), QString("dflt"));
  }

  void valuesRoundTripThroughTheFile_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks around") << "  padded  ";
    QTest::newRow("separators") << "a=b;c|d[e]";
    QTest::newRow("quotes") << "\"quoted\" and 'single'";
    // Includes characters up to 0xff and the DEL control character, which must come back
    // unchanged.
    QTest::newRow("latin-1") << QString::fromLatin1("caf\xe9 \xff\x7f");
    QTest::newRow("long") << QString(20000, QChar(u'v'));
  }
  void valuesRoundTripThroughTheFile() {
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.mvd");
    // The writing object is a temporary that is gone before the read, so "back" can only find the
    // value by parsing the file.
    TIniFile(path).WriteString("My Site", "description", value);
    const TIniFile back(path);
    QCOMPARE(back.ReadString("my site", "DESCRIPTION", "x"), value);
  }

  // Each row holds a name or value that would parse differently once written. A line break would
  // start a new line, possibly a header or another key. An "=" in a key would move the split, and
  // a key opening with "[" or ";", even after blanks, would read as a header or a comment.
  void refusesWhatWouldReadBackDifferently_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("LF in a value") << "S"
                                   << "description"
                                   << "Great shoes\n[Special offer] this week";
    QTest::newRow("CR in a value") << "S"
                                   << "title"
                                   << "x\rurl=planted";
    QTest::newRow("NUL in a value") << "S"
                                    << "title" << QString("a") + QChar(u'\0') + "b";
    QTest::newRow("LF in a key") << "S"
                                 << "a\nb"
                                 << "v";
    QTest::newRow("= in a key") << "S"
                                << "a=b"
                                << "v";
    QTest::newRow("key opening with [") << "S"
                                        << "[T]"
                                        << "v";
    QTest::newRow("key opening with [ after blanks") << "S"
                                                     << " \t[T]"
                                                     << "v";
    QTest::newRow("key opening with ;") << "S"
                                        << ";note"
                                        << "v";
    QTest::newRow("LF in a section") << "S\nT"
                                     << "k"
                                     << "v";
  }
  // The write must raise an error whose message starts with "Unable to write to <path>: ". Both
  // the file bytes and the object's own view must stay exactly as before.
  void refusesWhatWouldReadBackDifferently() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.mvd");
    const QByteArray before = "[S]\r\ntitle=kept\r\n";
    writeBytes(path, before);
    TIniFile ini(path);
    const QString message = appErrorOf([&] { ini.WriteString(section, key, value); });
    QVERIFY2(message.startsWith("Unable to write to " + path + ": "), qPrintable(message));
    QCOMPARE(readBytes(path), before);
    QCOMPARE(ini.ReadSections(), QStringList{"S"});
    QCOMPARE(ini.ReadSection("S"), QStringList{"title"});
    QCOMPARE(ini.ReadString("S", "title", ""), QString("kept"));
  }

  // Look-ups go through an index; it must give the first section and the
  // first key of a name, case ignored, after every kind of change.
  void lookUpsFollowEveryChange() {
    QTemporaryDir dir;
    const QString path = dir.filePath("dup.mvd");
    // The file has two sections that differ only in case, "[A]" and "[a]", and the first holds "k"
    // and "K". The comment line belongs to the first of them.
    writeBytes(path, "[A]\r\nk=first\r\nK=second\r\n; note\r\n[a]\r\nk=other\r\nz=1\r\n[B]\r\nx=1\r\n");
    TIniFile ini(path);
    // Of "k" and "K" in the first [A], the first one in file order answers.
    QCOMPARE(ini.ReadString("a", "K", ""), QString("first"));
    QVERIFY(!ini.ValueExists("A", "z"));  // only in the second [a]

    // Only the first "k" is replaced; "K" stays. The new key is added to the first [A], as the key
    // list below shows.
    ini.WriteString("A", "k", "changed");
    ini.WriteString("A", "new", "n");
    QCOMPARE(ini.ReadString("A", "K", ""), QString("changed"));
    QCOMPARE(ini.ReadSection("A"), QStringList({"k", "K", "new"}));

    ini.DeleteKey("a", "K");  // every entry of the name in every [A]
    QCOMPARE(ini.ReadSection("A"), QStringList({"new"}));
    QCOMPARE(ini.ReadString("A", "new", ""), QString("n"));
    // After the delete, "k" is added again as a new key and must be found at once.
    ini.WriteString("A", "k", "again");
    QCOMPARE(ini.ReadString("a", "k", ""), QString("again"));

    ini.EraseSection("A");  // both of them
    QCOMPARE(ini.ReadString("b", "X", ""), QString("1"));
    // No [A] is left, so [a] is added at the end, after [B], spelled as passed. The comment line
    // went with the erased section.
    ini.WriteString("a", "z", "2");
    QCOMPARE(readBytes(path), QByteArray("[B]\r\nx=1\r\n[a]\r\nz=2\r\n"));
    // A fresh parse and the object that made the changes must agree, so the index kept up to date
    // matches one built from scratch.
    QCOMPARE(TIniFile(path).ReadString("A", "Z", ""), QString("2"));
    QCOMPARE(ini.ReadString("A", "Z", ""), QString("2"));
  }

  // Keys added to a section above others move every line below it, and
  // the indexes grow as they fill; look-ups and the file stay right through
  // a batch of hundreds of such changes.
  void lookUpsHoldThroughManyChangesAbove() {
    QTemporaryDir dir;
    const QString path = dir.filePath("many.mvd");
    // Has a blank line after the first [A], a tail comment, and a second [a] whose key must stay
    // out of look-ups in the first.
    writeBytes(path, "; head\r\n[A]\r\na0=x\r\n\r\n[B]\r\nb0=y\r\n; tail\r\n[a]\r\nlater=z\r\n");
    TIniFile ini(path);
    // These build the expected bytes of the two sections as the loop writes them.
    QByteArray a = "[A]\r\na0=x\r\n", b = "[B]\r\nb0=y\r\n";
    {
      // Inside the batch, changes are held until Commit, so hundreds of writes cost one file
      // write.
      TIniFile::Batch batch(ini);
      for (int i = 1; i <= 300; ++i) {
        const QString n = QString::number(i);
        ini.WriteString("a", "a" + n, "first " + n);
        ini.WriteString("B", "b" + n, "second " + n);
        a += "a" + n.toLatin1() + "=first " + n.toLatin1() + "\r\n";
        b += "b" + n.toLatin1() + "=second " + n.toLatin1() + "\r\n";
      }
      // After 600 insertions, a key from the original file is replaced by a name in different
      // case, checking that its recorded position is still right.
      ini.WriteString("A", "A0", "changed");
      a.replace("a0=x", "a0=changed");
      batch.Commit();
    }
    const QByteArray expected = "; head\r\n" + a + "\r\n" + b + "; tail\r\n[a]\r\nlater=z\r\n";
    QCOMPARE(readBytes(path), expected);
    // Runs every check on both the changed object and a fresh parse of the written file.
    for (const TIniFile &file : {ini, TIniFile(path)}) {
      for (int i = 1; i <= 300; ++i) {
        const QString n = QString::number(i);
        QCOMPARE(file.ReadString("A", "A" + n, ""), "first " + n);
        QCOMPARE(file.ReadString("b", "B" + n, ""), "second " + n);
        QVERIFY(!file.ValueExists("A", "b" + n));
      }
      QCOMPARE(file.ReadString("a", "a0", ""), QString("changed"));
      QVERIFY(!file.ValueExists("A", "later"));  // only in the second [a]
      // 300 added keys plus the original "b0".
      QCOMPARE(file.ReadSection("B").size(), 301);
    }
  }

  // Only a missing file is an empty one; a file that cannot be read is an
  // error, so it is never written over as if it were empty.
  void unreadableFileIsAnError_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("link loop") << "loop"
                               << "Cannot open file \"%1\". Too many levels of symbolic links";
    QTest::newRow("FIFO") << "fifo"
                          << "Cannot open file \"%1\". Not a regular file";
    QTest::newRow("over its cap") << "big"
                                  << "Cannot read file \"%1\". The file is larger than 16 bytes, the most read here";
  }
  void unreadableFileIsAnError() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("session.mvd");
    const QByteArray name = QFile::encodeName(path);
    // A link that points to its own name, so opening it loops.
    if (kind == "loop") QCOMPARE(::symlink("session.mvd", name.constData()), 0);
    if (kind == "fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    // 21 bytes, over the 16-byte cap passed below.
    if (kind == "big") writeBytes(path, "[List]\r\n0=seventeen\r\n");
    // The second constructor argument caps the bytes read. The constructor itself raises the
    // error, so nothing can later write over the file.
    QCOMPARE(appErrorOf([&] { TIniFile ini(path, 16); }), message.arg(path));
  }

  void sectionKeyListHasNoLengthLimit() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.mvd");
    QByteArray bytes = "[List]\r\n";
    QStringList keys;
    // 3000 keys in one section must all come back, in file order.
    for (int i = 0; i < 3000; ++i) {
      keys << QString::number(i);
      bytes += QByteArray::number(i) + "=name\r\n";
    }
    writeBytes(path, bytes);
    QCOMPARE(TIniFile(path).ReadSection("List"), keys);
  }

  // A large file costs a small multiple of its size to read and hold, in
  // the shapes the program's INI files take (an index of names, a category
  // map, a batch file) and in the shapes dearest per byte: short entries,
  // small sections, comment lines. Before, a line cost a few strings of its
  // own: a 60 MB map took about 2 GB.
  void aLargeFileTakesMemoryInProportion_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("line");  // "#" stands for the line's number
    QTest::newRow("index of names") << QByteArray("[Session]\r\nCount=9\r\n[List]\r\n")
                                    << QByteArray("#=Tag set number #\r\n");
    QTest::newRow("category map") << QByteArray("[CatType]\r\nCat1=\r\n")
                                  << QByteArray("[Sub #]\r\nArts=arts-#\r\nBusiness=biz\r\nComputers=pc-#\r\n");
    QTest::newRow("batch file") << QByteArray("[count]\r\ncount=40\r\n[batchlist]\r\n")
                                << QByteArray("http://pages.example/#/=\r\n");
    QTest::newRow("short entries") << QByteArray("[S]\r\n") << QByteArray("#=\r\nk=\r\n");
    QTest::newRow("small sections") << QByteArray() << QByteArray("[#]\r\nk=v\r\n");
    QTest::newRow("comments and blank lines") << QByteArray("[S]\r\n") << QByteArray(";#\r\n\r\n");
  }
  void aLargeFileTakesMemoryInProportion() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, line);
    // A sanitizer's allocator would inflate the peak, so the measurement is skipped under one.
    if (!peakmemory::measurable) QSKIP("a sanitizer's allocator keeps freed memory aside");
    QTemporaryDir dir;
    const QString path = dir.filePath("large.mvd");
    qint64 size = 0;
    {
      // [K] first and [Z] last, so one look-up at each end shows the whole file was parsed.
      QByteArray bytes = "[K]\r\nk=\r\n" + head;
      // The bytes live in this block, so they are freed before the measured read and do not count
      // toward its peak.
      bytes.reserve(16 << 20);
      // Appends numbered copies of the line until the file is just under 16 MiB.
      for (int i = 0; bytes.size() < (16 << 20) - 100; ++i)
        bytes += QByteArray(line).replace('#', QByteArray::number(i));
      bytes += "[Z]\r\nLAST=line\r\n";
      writeBytes(path, bytes);
      size = bytes.size();
    }
    bool read = false;
    const qint64 rise = peakmemory::riseDuring([&] {
      const TIniFile ini(path);
      // The object lives only inside the lambda, so its whole cost falls within the measured rise.
      read = ini.ValueExists("K", "k") && ini.ReadString("z", "last", "") == "line";
    });
    // A negative rise means the peak could not be read.
    QVERIFY2(rise >= 0, "the kernel does not tell the peak memory");
    // The peak may rise by at most four times the file size; for a 16 MiB file that is 64 MiB.
    QVERIFY2(rise <= 4 * size, qPrintable(QStringLiteral("%1 MB for a file of %2 MB").arg(rise >> 20).arg(size >> 20)));
    QVERIFY(read);
  }

  void failedWriteLeavesEverythingAsItWas_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "missing folder"
                                    << "No such file or directory";
    QTest::newRow("folder in the way") << "folder in the way"
                                       << "Is a directory";
    QTest::newRow("write cut short") << "write cut short"
                                     << "File too large";
  }
  void failedWriteLeavesEverythingAsItWas() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath("data.mvd");
    // "missing folder" puts the file in a folder that does not exist; "write cut short" starts
    // from kSample.
    if (how == "missing folder")
      path = dir.filePath("nofolder/data.mvd");
    else if (how == "write cut short")
      writeBytes(path, kSample);
    // The object is built before the folder appears, so it read the path as a missing, empty file.
    TIniFile ini(path);
    // A folder that takes the file's place after it was read.
    if (how == "folder in the way") QVERIFY(QDir(dir.path()).mkdir("data.mvd"));
    const QStringList entriesBefore =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QString message;
    try {
      // Only the "write cut short" row gets a 16-byte file size limit, so writing the
      // 100-character value fails partway.
      FileSizeLimit limit(how == "write cut short" ? 16 : RLIM_INFINITY);
      ini.WriteString("List", "0", QString(100, QChar(u'z')));
    } catch (const AppError &e) {
      message = e.message();
    }
    QCOMPARE(message, "Unable to write to " + path + ": " + reason);
    // The listing must match the one taken before the write, so no partial or temporary file is
    // left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
    QVERIFY(!QDir(dir.filePath("nofolder")).exists());
    // The object rolls back too: either the old "alpha" still answers, or the key never existed.
    if (how == "write cut short") {
      QCOMPARE(readBytes(path), kSample);
      QCOMPARE(ini.ReadString("List", "0", ""), QString("alpha"));
    } else {
      QVERIFY(!ini.ValueExists("List", "0"));
    }
  }

  // Inside a batch, reads see the changes at once while the file keeps its old bytes until Commit.
  void batchWritesOnceAtCommitOrNotAtAll() {
    QTemporaryDir dir;
    const QString path = dir.filePath("data.mvd");
    writeBytes(path, kSample);
    TIniFile ini(path);
    {
      TIniFile::Batch batch(ini);
      ini.EraseSection("List");
      ini.WriteString("List", "0", "gamma");
      ini.WriteString("Session", "Count", "0");
      QCOMPARE(ini.ReadString("List", "0", ""), QString("gamma"));
      QCOMPARE(readBytes(path), kSample);
      batch.Commit();
    }
    // The erase and re-add put [List] after [Session]. The blank line that ended the old [List]
    // went with it.
    const QByteArray committed = "; kept comment\r\n[Session]\r\nCount=0\r\n[List]\r\n0=gamma\r\n";
    QCOMPARE(readBytes(path), committed);

    // Left without Commit (an exception on the way): nothing reaches the file
    // and the object forgets the changes.
    try {
      TIniFile::Batch batch(ini);
      ini.WriteString("List", "1", "delta");
      throw AppError("interrupted");
    } catch (const AppError &) {
    }
    QVERIFY(!ini.ValueExists("List", "1"));
    QCOMPARE(readBytes(path), committed);

    // A failed write at Commit raises and returns the object to where the
    // batch began.
    QString message;
    {
      // The limit is set only around Commit, so the writes queue up normally and only the single
      // real write fails.
      TIniFile::Batch batch(ini);
      ini.WriteString("List", "1", QString(100, QChar(u'z')));
      try {
        FileSizeLimit limit(16);
        batch.Commit();
      } catch (const AppError &e) {
        message = e.message();
      }
    }
    QCOMPARE(message, "Unable to write to " + path + ": File too large");
    QVERIFY(!ini.ValueExists("List", "1"));
    QCOMPARE(readBytes(path), committed);
  }

  // A new file gets mode 0644, and rewriting an existing file keeps its mode, here 0600.
  void newFileIs0644AndOldModeIsKept() {
    QTemporaryDir dir;
    const QString fresh = dir.filePath("fresh.mvd");
    TIniFile(fresh).WriteString("a", "b", "c");
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));

    const QString kept = dir.filePath("kept.mvd");
    writeBytes(kept, "[a]\r\n");
    QCOMPARE(::chmod(QFile::encodeName(kept).constData(), 0600), 0);
    TIniFile(kept).WriteString("a", "b", "c");
    QCOMPARE(::stat(QFile::encodeName(kept).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
  }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
