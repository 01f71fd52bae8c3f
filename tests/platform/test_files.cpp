// Reading data files whole (regular files only, capped) and replacing files
// in one step (through links, with recognisable temporary files).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/atomicfile.h"
#include "platform/regularfile.h"
#include "tests/support/apperror.h"

namespace {

// QVERIFY and QCOMPARE return only from this helper on failure; they record the failure, but the
// calling test goes on running.
void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path) {
  QFile f(path);
  // A file that cannot be opened reads as an empty array, the same as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString &folder) {
  // Hidden and System are included so that dot-files and special files show up; the list is sorted
  // by name.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void makeOld(const QString &path, int minutesAgo) {
  // utimes sets the access and modification times together, both to the current time minus the
  // given minutes, with zero microseconds.
  const timeval when{::time(nullptr) - minutesAgo * 60, 0};
  const timeval times[2] = {when, when};
  QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
}

}  // namespace

class TestFiles : public QObject {
  Q_OBJECT
 private slots:
  void readsRegularFilesOnly_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QString>("error");  // after "<verb> file "<path>". "; empty: read
    QTest::newRow("file") << "file" << qint64(10) << "";
    // A missing file gives neither bytes nor an error: the optional stays empty.
    QTest::newRow("missing") << "missing" << MaxDatabaseFileBytes << "";
    // A link that leads nowhere is treated like a missing file.
    QTest::newRow("link to nothing") << "dangling" << MaxDatabaseFileBytes << "";
    // Ten bytes against a cap of 9 is one byte over, and the message states the cap in bytes.
    QTest::newRow("one byte over the cap")
        << "file" << qint64(9) << "Cannot read|The file is larger than 9 bytes, the most read here";
    // resize makes the file one byte longer than MaxDatabaseFileBytes without writing data to it.
    // The message then states that cap as "64 MB".
    QTest::newRow("larger than a database")
        << "sparse" << MaxDatabaseFileBytes << "Cannot read|The file is larger than 64 MB, the most read here";
    QTest::newRow("folder") << "folder" << MaxDatabaseFileBytes << "Cannot open|Not a regular file";
    QTest::newRow("FIFO") << "fifo" << MaxDatabaseFileBytes << "Cannot open|Not a regular file";
    // The link is followed and its target checked, so a device is refused as not regular.
    QTest::newRow("link to a device") << "zero" << MaxDatabaseFileBytes << "Cannot open|Not a regular file";
    QTest::newRow("link loop") << "loop" << MaxDatabaseFileBytes << "Cannot open|Too many levels of symbolic links";
  }
  void readsRegularFilesOnly() {
    QFETCH(QString, kind);
    QFETCH(qint64, cap);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.mvc");
    const QByteArray name = QFile::encodeName(path);
    if (kind == "file") writeBytes(path, "0123456789");
    if (kind == "dangling") QVERIFY(QFile::link(dir.filePath("nothing"), path));
    if (kind == "sparse") {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(MaxDatabaseFileBytes + 1));
    }
    if (kind == "folder") QVERIFY(QDir(dir.path()).mkdir("data.mvc"));
    if (kind == "fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == "zero") QVERIFY(QFile::link("/dev/zero", path));
    // The link is named data.mvc and points to "data.mvc", which is itself.
    if (kind == "loop") QCOMPARE(::symlink("data.mvc", name.constData()), 0);

    std::optional<QByteArray> bytes;
    // appErrorOf runs the lambda and returns the AppError message, or an empty string when nothing
    // is thrown.
    const QString message = appErrorOf([&] { bytes = readRegularFile(path, cap); });
    if (error.isEmpty()) {
      QCOMPARE(message, QString());
      QCOMPARE(bytes.has_value(), kind == "file");
      if (bytes) QCOMPARE(*bytes, QByteArray("0123456789"));
    } else {
      // The error column splits at "|" into a verb and a reason, which wrap the quoted path. For
      // example, the FIFO row expects: Cannot open file "<path>". Not a regular file.
      QCOMPARE(message, error.section('|', 0, 0) + " file \"" + path + "\". " + error.section('|', 1));
    }
  }

  // Saving through a link replaces the file it leads to; the link stays.
  void writesThroughLinks_data() {
    QTest::addColumn<QStringList>("links");  // each a link to the next; the last names the real file
    QTest::newRow("relative") << QStringList{"data.mvd", "store/real.mvd"};
    QTest::newRow("chain") << QStringList{"data.mvd", "second.mvd", "store/real.mvd"};
  }
  void writesThroughLinks() {
    QFETCH(QStringList, links);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("store"));
    const QString real = dir.filePath(links.last());
    writeBytes(real, "old");
    // The mode is set to 0600 so that the check below can show the replaced file keeps it.
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    // Relative links: resolved from the link's own folder.
    for (int i = 0; i + 1 < links.size(); ++i) {
      const QByteArray link = QFile::encodeName(dir.filePath(links[i]));
      // Each link stores the next name as written, a relative one, so data.mvd leads to
      // store/real.mvd as resolved from the link's own folder.
      QCOMPARE(::symlink(QFile::encodeName(links[i + 1]).constData(), link.constData()), 0);
    }

    writeFileAtomically(dir.filePath("data.mvd"), "new bytes");
    QCOMPARE(readBytes(real), QByteArray("new bytes"));
    // Every link is still a symbolic link after the write, so the write replaced the file at the
    // end of the chain, not the link.
    for (int i = 0; i + 1 < links.size(); ++i) QVERIFY(QFileInfo(dir.filePath(links[i])).isSymLink());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
    // Only the permission bits, masked by 07777, are compared, and they must still be 0600.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    // No temporary file is left behind in the target's folder.
    QCOMPARE(entries(dir.filePath("store")), QStringList{"real.mvd"});

    // A link to a file not made yet makes it.
    QVERIFY(QFile::remove(real));
    // The chain now leads to a missing file, and writing through it creates that file while the
    // first link stays a link.
    writeFileAtomically(dir.filePath("data.mvd"), "first");
    QCOMPARE(readBytes(real), QByteArray("first"));
    QVERIFY(QFileInfo(dir.filePath("data.mvd")).isSymLink());
  }

  // The temporary file takes the target's name and a fixed part; a name of
  // the most bytes the constant allows can still be written.
  void longestNameStillWrites() {
    QTemporaryDir dir;
    // The name is made of ASCII letters, so its length in characters equals its length in bytes.
    const QString longest = dir.filePath(QString(MaxAtomicFileNameBytes, u'n'));
    writeFileAtomically(longest, "x");
    QCOMPARE(readBytes(longest), QByteArray("x"));
    const QString tooLong = dir.filePath(QString(MaxAtomicFileNameBytes + 1, u'n'));
    // One byte more fails, and the message carries the system's "File name too long" text.
    QCOMPARE(appErrorOf([&] { writeFileAtomically(tooLong, "x"); }),
             "Unable to write to " + tooLong + ": File name too long");
  }

  void sweepRemovesStaleTemporaryFilesOnly() {
    QTemporaryDir dir;
    const QString prefix = QString::fromLatin1(TemporaryFilePrefix);
    const QString stale = prefix + "session.mvd.a1B2c3";
    const QString fresh = prefix + "session.mvd.d4E5f6";
    // This name lacks the prefix. Although it is an hour old, it must survive, so the sweep goes
    // by name and not by age alone.
    const QString otherHidden = ".session.mvd.g7H8i9";
    for (const QString &name : {stale, fresh, otherHidden, QString("session.mvd")}) writeBytes(dir.filePath(name), "x");
    QVERIFY(QDir(dir.path()).mkdir(prefix + "folder"));
    // At eleven minutes old the file is removed, while the file just written with the same prefix
    // is kept. The age limit therefore lies above zero and at most eleven minutes.
    makeOld(dir.filePath(stale), 11);
    makeOld(dir.filePath(otherHidden), 60);
    // An old folder carrying the prefix is kept, so only files are swept.
    makeOld(dir.filePath(prefix + "folder"), 60);

    sweepStaleTemporaryFiles(dir.path());
    // The expected list is in name order, matching entries(), and the target file itself is
    // untouched.
    QCOMPARE(entries(dir.path()), QStringList({prefix + "folder", fresh, otherHidden, "session.mvd"}));
  }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
