/*
 * Feeds each file of the fuzz targets' seed corpora to the matching rdbfuzz check as one row of a
 * data-driven test. Each slot pairs a _data function, which names one corpus directory under
 * RDB_FUZZ_SEEDS_DIR, with a body that reads that file and expects the check to return an empty
 * message.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "recorddb/fuzz/rdb_fuzz_checks.h"

// Replays the fuzz targets' seed corpora, so the properties they check hold in
// every ordinary test run, not only in a fuzzing session.
class TestRdbFuzzSeeds : public QObject {
  Q_OBJECT

  static void addSeeds(const char *corpus) {
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(RDB_FUZZ_SEEDS_DIR "/") + QLatin1String(corpus));
    // Files only, sorted by name, so the rows come in the same order on every run.
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // An empty or missing corpus fails here instead of passing with zero rows.
    QVERIFY2(!names.isEmpty(), qPrintable("no seeds in " + dir.path()));
    for (const QString &name : names) QTest::newRow(qPrintable(name)) << dir.filePath(name);
  }

  static QByteArray read(const QString &path) {
    QFile file(path);
    // A file that cannot be opened is checked as empty input rather than skipped.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static const std::uint8_t *bytes(const QByteArray &data) {
    return reinterpret_cast<const std::uint8_t *>(data.constData());
  }

 private slots:
  void expand_data() { addSeeds("expand"); }
  void expand() {
    QFETCH(QString, path);
    const QByteArray data = read(path);
    // A non-empty message from the check describes the property that broke, and comparing against
    // an empty string prints it as the failure.
    QCOMPARE(QString::fromStdString(rdbfuzz::CheckExpand(bytes(data), std::size_t(data.size()))), QString());
  }

  void compressRoundTrip_data() { addSeeds("roundtrip"); }
  void compressRoundTrip() {
    QFETCH(QString, path);
    const QByteArray data = read(path);
    QCOMPARE(QString::fromStdString(rdbfuzz::CheckCompressRoundTrip(bytes(data), std::size_t(data.size()))), QString());
  }

  void grepMatch_data() { addSeeds("grep"); }
  void grepMatch() {
    QFETCH(QString, path);
    const QByteArray data = read(path);
    QCOMPARE(QString::fromStdString(rdbfuzz::CheckGrepMatch(bytes(data), std::size_t(data.size()))), QString());
  }

  void fetchFields_data() { addSeeds("fields"); }
  void fetchFields() {
    QFETCH(QString, path);
    const QByteArray data = read(path);
    QCOMPARE(QString::fromStdString(rdbfuzz::CheckFetchFields(bytes(data), std::size_t(data.size()))), QString());
  }

  void openFile_data() { addSeeds("open"); }
  void openFile() {
    QFETCH(QString, path);
    const QByteArray data = read(path);
    QCOMPARE(QString::fromStdString(rdbfuzz::CheckOpenFile(bytes(data), std::size_t(data.size()))), QString());
  }
};

QTEST_GUILESS_MAIN(TestRdbFuzzSeeds)
#include "test_rdb_fuzz_seeds.moc"
