// Real archives, written by the test builder, through the archive component
// on libarchive: what lands in the target folder, what is refused and with
// which code, and what never leaves the folder.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/rarbuilder.h"
#include "workbench/update/rar/trar.h"

using rarbuild::Entry;
using rarbuild::Options;

namespace {

using Build = QByteArray (*)(const QList<Entry> &, const Options &);

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening WriteOnly truncates an existing file. The result is true only when the open succeeds and
// every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file and folder under `root`, relative, hidden ones included.
QStringList tree(const QString &root) {
  // Lists each level by name, with every entry followed by its own subtree, so "dir/" comes before
  // "dir/file.txt". Folders get a trailing "/". A symbolic link to a folder is listed bare and
  // never descended into, so a link that points outside cannot pull outside files into the
  // listing.
  QStringList out;
  const QDir dir(root);
  for (const QFileInfo &info :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    out << info.fileName() + (info.isDir() && !info.isSymLink() ? "/" : "");
    if (info.isDir() && !info.isSymLink())
      for (const QString &sub : tree(info.filePath())) out << info.fileName() + "/" + sub;
  }
  return out;
}

// An archive file in a scratch folder with the target folder beside it, and
// a component whose events are recorded.
struct Bench {
  // The folder and everything in it go away when the Bench is destroyed, so no test has to clean
  // up.
  QTemporaryDir scratch;
  TRAR rar;
  // Holds the codes in the order OnError reports them, across Test and Extract alike, unless a
  // test clears it in between.
  QList<int> errors;
  QStringList done;         // "name ok" per unpacked or tested entry
  QList<qint64> positions;  // of every data block
  // The sum of every block size the data handler receives. unpacksUnderTheTarget compares it with
  // the archive's total file bytes.
  qint64 blockBytes = 0;

  Bench() {
    // The target sits inside the scratch folder, beside "u.rar". This lets hostileNamesStayInside
    // list the whole scratch folder and see anything written next to the target.
    QDir(scratch.path()).mkdir("target");
    rar.ArchiveName = scratch.filePath("u.rar");
    rar.TargetDir = target();
    rar.OnError = [this](TRAR *, int code) { errors << code; };
    rar.OnExtract = [this](TRAR *, const rar::RARHeaderData &h, bool ok) {
      // The bool goes to arg as an integer, so each record reads "name 1" or "name 0".
      done << QStringLiteral("%1 %2").arg(h.FileName).arg(ok);
    };
    // Test reports through the same recorder, so a Test followed by an Extract lists every entry
    // twice in `done`.
    rar.OnTested = rar.OnExtract;
    rar.OnProcessData = [this](TRAR *, const char *, int size, qint64 position) {
      blockBytes += size;
      positions << position;
      // Answering 1 lets the entry go on; cancelledByTheDataHandler shows that 0 stops it.
      return 1;
    };
  }
  QString target() const { return scratch.filePath("target"); }
  void archive(const QByteArray &bytes) { QVERIFY(writeFile(rar.ArchiveName, bytes)); }
};

}  // namespace

// These declarations let the data tables carry a builder function pointer and an Entry through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(rarbuild::Entry)

class TestRar : public QObject {
  Q_OBJECT

  static void formats() {
    // Gives the _data slots that call it one row per archive builder, so each test runs once for
    // RAR 4 and once for RAR 5.
    QTest::addColumn<Build>("build");
    QTest::newRow("RAR 4") << Build(rarbuild::rar4);
    QTest::newRow("RAR 5") << Build(rarbuild::rar5);
  }

 private slots:
  void unpacksUnderTheTarget_data() { formats(); }
  void unpacksUnderTheTarget() {
    QFETCH(Build, build);
    Bench b;
    // The big entry uses a backslash and the next ones use slashes. The expected tree shows that
    // both become folder separators.
    Entry large = Entry::file("data\\big.mvc", QByteArray(70000, 'x'));
    large.largeSizes = true;
    b.archive(build(
        {Entry::file("dir\\file.txt", "one"), Entry::directory("empty"), Entry::file("dir/sub/two.txt", "2"), large},
        {}));
    // Test and Extract must not leave the process's current folder changed.
    const QString before = QDir::currentPath();
    QVERIFY(b.rar.Test());
    QVERIFY(b.rar.Extract());
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(b.errors, QList<int>{});
    // "data/" and "dir/sub/" are never entries of their own; they are created on the way to the
    // files under them.
    QCOMPARE(tree(b.target()),
             (QStringList{"data/", "data/big.mvc", "dir/", "dir/file.txt", "dir/sub/", "dir/sub/two.txt", "empty/"}));
    QCOMPARE(readFile(b.target() + "/dir/file.txt"), QByteArray("one"));
    QCOMPARE(readFile(b.target() + "/data/big.mvc"), QByteArray(70000, 'x'));
    // Blocks of each entry add up to its size; the test fed none of them.
    QCOMPARE(b.blockBytes, 70000 + 3 + 1);
    // The last block belongs to the big entry, and its position is 70000, that entry's full size.
    // Positions therefore count the bytes of the current entry delivered so far. A count across
    // all entries would reach 70004.
    QCOMPARE(b.positions.last(), 70000);
  }

  // The middle entry's data fails its CRC: 12, the walk goes on, and neither
  // a partial file nor a temporary one is left; the old file stays.
  void damagedEntryLeavesNothing_data() { formats(); }
  void damagedEntryLeavesNothing() {
    QFETCH(Build, build);
    Bench b;
    Entry bad = Entry::file("b.txt", QByteArray(5000, 'b'));
    bad.damaged = true;
    b.archive(build({Entry::file("a.txt", "a"), bad, Entry::file("c.txt", "c")}, {}));
    // This file already exists before the run. The damaged entry must leave it exactly as it was.
    QVERIFY(writeFile(b.target() + "/b.txt", "old"));

    QVERIFY(!b.rar.Test());
    QCOMPARE(b.errors, QList<int>{rar::BadData});
    // Every entry is still reported: the failed one as 0, the one after it as 1.
    QCOMPARE(b.done, (QStringList{"a.txt 1", "b.txt 0", "c.txt 1"}));
    // Clearing between the two runs makes Extract's records compare on their own.
    b.errors.clear();
    b.done.clear();
    QVERIFY(!b.rar.Extract());
    QCOMPARE(b.errors, QList<int>{rar::BadData});
    QCOMPARE(b.done, (QStringList{"a.txt 1", "b.txt 0", "c.txt 1"}));
    // Only the three names appear, so no partial or temporary file is left beside b.txt.
    QCOMPARE(tree(b.target()), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QCOMPARE(readFile(b.target() + "/b.txt"), QByteArray("old"));
    QCOMPARE(readFile(b.target() + "/c.txt"), QByteArray("c"));
  }

  void hostileNamesStayInside_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<Entry>("hostile");
    for (const auto &[label, build] : {std::pair{"RAR 4", Build(rarbuild::rar4)}, {"RAR 5", Build(rarbuild::rar5)}}) {
      const QList<std::pair<const char *, Entry>> hostile{
          {"parent folder", Entry::file("..\\evil.txt", "x")},
          {"absolute", Entry::file("/abs.txt", "x")},
          {"drive", Entry::file("C:\\x.txt", "x")},
          {"drive relative", Entry::file("C:x.txt", "x")},
          {"climbing back out", Entry::file("a/../../x.txt", "x")},
          {"control character", Entry::file("a\x01.txt", "x")},
          {"symlink", Entry::symlink("link", "/etc/passwd")},
          {"symlink folder", Entry::symlink("up", "..")},
      };
      // Two formats times eight names gives sixteen rows, each labelled "format, case".
      for (const auto &[what, entry] : hostile) QTest::addRow("%s, %s", label, what) << build << entry;
    }
  }
  void hostileNamesStayInside() {
    QFETCH(Build, build);
    QFETCH(Entry, hostile);
    Bench b;
    // "up/ok.txt" follows every hostile entry. In the "symlink folder" case, "up" would otherwise
    // lead to ".." and carry ok.txt out of the target.
    b.archive(build({hostile, Entry::file("up/ok.txt", "ok")}, {}));
    QVERIFY(!b.rar.Extract());
    // There is exactly one failure: the hostile entry is refused, and the ordinary entry after it
    // still unpacks.
    QCOMPARE(b.errors, QList<int>{rar::CreateFailed});
    // The listing covers the whole scratch folder, so a file escaping to the target's parent, such
    // as "..\\evil.txt", would show up here. "up/" must be a real folder.
    QCOMPARE(tree(b.scratch.path()), (QStringList{"target/", "target/up/", "target/up/ok.txt", "u.rar"}));
  }

  // Whatever points at another file, by either reader's account, is refused
  // by the test and the unpacking alike; nothing is made for it and the walk
  // goes on.
  void linksAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const Entry ok = Entry::file("ok.txt", "ok");
    // A builder called with one argument uses default Options.
    QTest::newRow("RAR 4 symlink") << rarbuild::rar4({Entry::symlink("data/a.mvc", "../x"), ok});
    QTest::newRow("RAR 5 symlink") << rarbuild::rar5({Entry::symlink("data/a.mvc", "../x"), ok});
    QTest::newRow("RAR 5 hard link") << rarbuild::rar5({Entry::hardLink("data/a.mvc", "ok.txt"), ok});
    QTest::newRow("RAR 5 file copy") << rarbuild::rar5({Entry::fileCopy("data/a.mvc", "ok.txt"), ok});
  }
  void linksAreRefused() {
    QFETCH(QByteArray, bytes);
    Bench b;
    b.archive(bytes);
    QVERIFY(!b.rar.Test());
    QVERIFY(!b.rar.Extract());
    // There is one refusal from Test and one from Extract, with no error for ok.txt.
    QCOMPARE(b.errors, (QList<int>{rar::CreateFailed, rar::CreateFailed}));
    QCOMPARE(b.done, (QStringList{"data/a.mvc 0", "ok.txt 1", "data/a.mvc 0", "ok.txt 1"}));
    // No "data/" folder remains, so nothing, not even the parent folder, is left for the refused
    // entry.
    QCOMPARE(tree(b.target()), QStringList{"ok.txt"});
  }

  // An entry must give exactly the bytes its header declares, however its
  // CRC agrees.
  void sizeMismatchIsBadData_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<quint64>("declared");
    for (const auto &[label, build] : {std::pair{"RAR 4", Build(rarbuild::rar4)}, {"RAR 5", Build(rarbuild::rar5)}}) {
      // The entry really holds 100 bytes. Rows declare more, fewer or none of them.
      QTest::addRow("%s, declared larger", label) << build << quint64(5000);
      QTest::addRow("%s, declared smaller", label) << build << quint64(10);
      QTest::addRow("%s, declared empty", label) << build << quint64(0);
    }
  }
  void sizeMismatchIsBadData() {
    QFETCH(Build, build);
    QFETCH(quint64, declared);
    Bench b;
    Entry wrong = Entry::file("data/data.mvc", QByteArray(100, 'd'));
    wrong.unpackedSize = declared;
    b.archive(build({wrong, Entry::file("ok.txt", "ok")}, {}));
    QVERIFY(!b.rar.Test());
    QVERIFY(!b.rar.Extract());
    // The number of errors is left open, but each one must be BadData.
    QVERIFY(!b.errors.isEmpty());
    for (int code : b.errors) QCOMPARE(code, int(rar::BadData));
    // The mismatched entry is the first one reported, and it fails.
    QVERIFY(b.done.startsWith("data/data.mvc 0"));
    QVERIFY(!tree(b.target()).contains("data/data.mvc"));
  }

  // Links already in the target folder are not followed either.
  void existingLinkInTheTarget() {
    Bench b;
    QTemporaryDir outside;
    // "dir" in the target is a link to a folder outside it, so "dir/file.txt" would land outside
    // if the link were followed.
    QVERIFY(QFile::link(outside.path(), b.target() + "/dir"));
    b.archive(rarbuild::rar4({Entry::file("dir/file.txt", "x"), Entry::file("file.txt", "y")}));
    // "file.txt" becomes a link to a path that does not yet exist outside. Following it would
    // create "elsewhere".
    QVERIFY(QFile::link(outside.path() + "/elsewhere", b.target() + "/file.txt"));
    QVERIFY(!b.rar.Extract());
    // Only "dir/file.txt" fails. "file.txt" succeeds by replacing the link.
    QCOMPARE(b.errors, QList<int>{rar::CreateFailed});
    // Both "dir/file.txt" and "elsewhere" are missing from the outside folder, so neither link was
    // written through.
    QCOMPARE(tree(outside.path()), QStringList{});
    QCOMPARE(readFile(b.target() + "/file.txt"), QByteArray("y"));  // the link itself was replaced
    QVERIFY(!QFileInfo(b.target() + "/file.txt").isSymLink());
  }

  void refusedArchives_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    const QList<Entry> one{Entry::file("a.txt", "a")};
    // Later rows cut or alter this one-entry RAR 4 archive.
    const QByteArray rar = rarbuild::rar4(one);
    QTest::newRow("zip") << QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0') << int(rar::BadArchive);
    QTest::newRow("gzip") << QByteArray::fromHex("1f8b08000000000000030300000000000000000000") << int(rar::BadArchive);
    QTest::newRow("tar") << QByteArray("a.txt").leftJustified(257, '\0') +
                                QByteArray("ustar").leftJustified(1024 - 257, '\0')
                         << int(rar::BadArchive);
    QTest::newRow("empty file") << QByteArray() << int(rar::BadArchive);
    // A valid RAR is placed after a 64-byte prefix. The expected code shows the reader does not
    // search past leading bytes for it.
    QTest::newRow("RAR behind other bytes") << QByteArray(
                                                   "\x7f"
                                                   "ELF")
                                                       .leftJustified(64, '\0') +
                                                   rar
                                            << int(rar::BadArchive);
    // Only the first 7 bytes of the valid RAR 4 archive are kept.
    QTest::newRow("signature only") << rar.left(7) << int(rar::BadArchive);
    // One bit is flipped in the byte at offset 8, and everything else is kept as built.
    QTest::newRow("broken main header") << rar.left(8) + char(rar[8] ^ 1) + rar.mid(9) << int(rar::BadArchive);
    Options solid, volume, comment, locked;
    // The chained assignment sets one flag on each of the four Options.
    solid.solid = volume.volume = comment.comment = locked.encryptedHeaders = true;
    QTest::newRow("RAR 4 solid") << rarbuild::rar4(one, solid) << int(rar::UnknownFormat);
    QTest::newRow("RAR 4 volume") << rarbuild::rar4(one, volume) << int(rar::UnknownFormat);
    QTest::newRow("RAR 5 volume") << rarbuild::rar5(one, volume) << int(rar::UnknownFormat);
    QTest::newRow("RAR 4 comment") << rarbuild::rar4(one, comment) << int(rar::UnknownFormat);
    QTest::newRow("RAR 5 comment") << rarbuild::rar5(one, comment) << int(rar::UnknownFormat);
    QTest::newRow("RAR 4 encrypted headers") << rarbuild::rar4(one, locked) << int(rar::MissingPassword);
    QTest::newRow("RAR 5 encrypted headers") << rarbuild::rar5(one, locked) << int(rar::MissingPassword);
  }
  void refusedArchives() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    Bench b;
    b.archive(bytes);
    QVERIFY(!b.rar.Test());
    QVERIFY(!b.rar.Extract());
    // Test and Extract each report the same code once.
    QCOMPARE(b.errors, (QList<int>{code, code}));
    QCOMPARE(tree(b.target()), QStringList{});
  }

  void missingArchive() {
    Bench b;
    // No archive was written, so opening fails and only OnError hears of it.
    QVERIFY(!b.rar.Extract());
    QCOMPARE(b.errors, QList<int>{rar::OpenFailed});
  }

  void solidRar5IsRead() {
    Bench b;
    Options solid;
    solid.solid = true;
    b.archive(rarbuild::rar5({Entry::file("a.txt", "a"), Entry::file("b.txt", "b")}, solid));
    // Unlike the "RAR 4 solid" row of refusedArchives, a solid RAR 5 archive unpacks.
    QVERIFY(b.rar.Extract());
    QCOMPARE(tree(b.target()), (QStringList{"a.txt", "b.txt"}));
  }

  // Cut anywhere after the first entry: what came whole is unpacked, then a
  // header or data read fails with 12; a cut entry leaves no file.
  void truncated_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QStringList>("done");
    for (const auto &[label, build] : {std::pair{"RAR 4", Build(rarbuild::rar4)}, {"RAR 5", Build(rarbuild::rar5)}}) {
      // The archive holds "a" and 90 bytes of b. Chopping 2 bytes spares both entries, yet Extract
      // still fails with BadData. Chopping 20 falls inside b's 90 data bytes, so b is reported as
      // 0. Chopping 100 exceeds those 90 bytes and reaches b's header, so b is never reported.
      QTest::addRow("%s, inside the end block", label) << build << 2 << QStringList{"a.txt 1", "b.txt 1"};
      QTest::addRow("%s, inside the last data", label) << build << 20 << QStringList{"a.txt 1", "b.txt 0"};
      QTest::addRow("%s, inside the last header", label) << build << 100 << QStringList{"a.txt 1"};
    }
  }
  void truncated() {
    QFETCH(Build, build);
    QFETCH(int, cut);
    QFETCH(QStringList, done);
    Bench b;
    QByteArray bytes = build({Entry::file("a.txt", "a"), Entry::file("b.txt", QByteArray(90, 'b'))}, {});
    bytes.chop(cut);
    b.archive(bytes);
    QVERIFY(!b.rar.Extract());
    QCOMPARE(b.done, done);
    QCOMPARE(b.errors.last(), int(rar::BadData));
    QStringList whole;
    // Builds the expected tree from the records, keeping only whole entries. For example, "a.txt
    // 1" gives "a.txt" and "b.txt 0" is dropped, so a cut entry must leave no file.
    for (const QString &d : done)
      if (d.endsWith(" 1")) whole << d.chopped(2);
    QCOMPARE(tree(b.target()), whole);
  }

  // A handler answering 0 cancels the entry: nothing is written for it and
  // the walk ends.
  void cancelledByTheDataHandler() {
    Bench b;
    // 100000 bytes makes sure the handler is called for a.txt before anything is written.
    b.archive(rarbuild::rar5({Entry::file("a.txt", QByteArray(100000, 'a')), Entry::file("b.txt", "b")}));
    b.rar.OnProcessData = [](TRAR *, const char *, int, qint64) { return 0; };
    QVERIFY(!b.rar.Extract());
    QCOMPARE(b.errors, QList<int>{rar::Cancelled});
    // b.txt is never reached, because cancelling ends the whole walk.
    QCOMPARE(b.done, QStringList{"a.txt 0"});
    QCOMPARE(tree(b.target()), QStringList{});
  }

  void encryptedEntriesAreRefused_data() { formats(); }
  void encryptedEntriesAreRefused() {
    QFETCH(Build, build);
    Bench b;
    Entry locked = Entry::file("locked.txt", "garbled");
    locked.encrypted = true;
    b.archive(build({Entry::file("a.txt", "a"), locked, Entry::file("c.txt", "c")}, {}));
    QStringList asked;
    b.rar.OnReqPassword = [&](TRAR *, const rar::RARHeaderData &h, QString &password) {
      asked << h.FileName;
      // Supplying a password does not help; the entry is still refused.
      password = QStringLiteral("secret");
    };
    QVERIFY(!b.rar.Extract());
    QCOMPARE(asked, QStringList{"locked.txt"});
    QCOMPARE(b.errors, QList<int>{rar::MissingPassword});
    // c.txt is missing, so the walk stops at the encrypted entry. A damaged entry, by contrast,
    // lets the walk go on.
    QCOMPARE(tree(b.target()), QStringList{"a.txt"});
  }

  // The name list picks entries whatever their case and separators.
  void namedEntriesOnly() {
    Bench b;
    b.archive(rarbuild::rar4({Entry::file("A.TXT", "a"), Entry::file("Dir\\B.txt", "b"), Entry::file("c.txt", "c")}));
    // The requested names differ from the archive's in case and separator, yet still match. Files
    // keep the archive's spelling on disk.
    b.rar.FilesToExtract = {"a.txt", "dir/b.TXT"};
    QVERIFY(b.rar.Extract());
    QCOMPARE(tree(b.target()), (QStringList{"A.TXT", "Dir/", "Dir/B.txt"}));
  }

  // A file in the way of a folder, or a folder in the way of a file.
  void entryInTheWay() {
    Bench b;
    // A plain file named "dir" blocks the folder that "dir/x.txt" needs. An empty folder named
    // "name" blocks the file "name".
    QVERIFY(writeFile(b.target() + "/dir", "a file"));
    QVERIFY(QDir(b.target()).mkdir("name"));
    b.archive(rarbuild::rar4({Entry::file("dir/x.txt", "x"), Entry::file("name", "n"), Entry::file("ok", "ok")}));
    QVERIFY(!b.rar.Extract());
    QCOMPARE(b.errors, (QList<int>{rar::CreateFailed, rar::CreateFailed}));
    // Both obstacles stay as they were, and only "ok" is added.
    QCOMPARE(tree(b.target()), (QStringList{"dir", "name/", "ok"}));
  }
};

// Supplies main with a core application and no GUI.
QTEST_GUILESS_MAIN(TestRar)
#include "test_rar.moc"
