/*
 * Makes the program's folder layout inside a QTemporaryDir and gives file helpers for it. The
 * helpers report failures through QVERIFY2, which records the failure and returns from the helper,
 * not from the calling test. The constructor likewise stops at the first folder it cannot make.
 */
#include "tests/support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TempAppDir::TempAppDir() {
  QDir root(dir_.path());
  for (const char *folder : {"data/session", "data/custom", "data/meta", "data/html", "reports", "help"})
    QVERIFY2(root.mkpath(QString::fromLatin1(folder)), folder);
}

QString TempAppDir::filePath(const QString &relative) const {
  // An empty relative path gives the directory itself, so entries() with no argument lists the top
  // level.
  return relative.isEmpty() ? path() : path() + QLatin1Char('/') + relative;
}

void TempAppDir::writeFile(const QString &relative, const QByteArray &bytes) const {
  const QString target = filePath(relative);
  QVERIFY2(QDir().mkpath(QFileInfo(target).absolutePath()), qPrintable(target));
  QFile file(target);
  QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(target));
  QVERIFY2(file.write(bytes) == bytes.size(), qPrintable(target));
}

QByteArray TempAppDir::readFile(const QString &relative) const {
  QFile file(filePath(relative));
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QByteArray bytes = file.readAll();
  // readAll can give a null array for a file with no bytes; swapping in a non-null empty one keeps
  // a null result meaning only "could not be opened".
  if (bytes.isNull()) bytes = QByteArray("");  // an empty file is not a missing one
  return bytes;
}

QStringList TempAppDir::entries(const QString &relativeFolder) const {
  return QDir(filePath(relativeFolder))
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
