#pragma once
// Byte-faithful text helpers. Data files, fetched pages and database keys are
// 8-bit text: Latin-1 maps every byte to one character and back, so nothing is
// lost, and upper-casing follows ASCII only so lengths never change.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace text {

QString fromBytes(const QByteArray &bytes);
QByteArray toBytes(const QString &text);

QString asciiUpper(const QString &text);
QByteArray asciiUpper(const QByteArray &bytes);

// Splits at CR LF, lone CR or lone LF. A final line break ends the last line
// rather than starting an empty one.
QStringList splitLines(const QString &text);

// Position of needle in haystack from `from` on, or -1. An empty needle is
// found nowhere.
qsizetype find(const QString &haystack, const QString &needle, qsizetype from = 0);
qsizetype findNoCase(const QString &haystack, const QString &needle, qsizetype from = 0);

// Lines joined with CR LF after every line, as the program writes its files.
QString joinCrLf(const QStringList &lines);

}  // namespace text
