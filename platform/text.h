#pragma once
// Byte-faithful text helpers. Data files, fetched pages and database keys are
// 8-bit text in the program's code page (codepage/cp1252.h): every byte is
// one character and comes back as the same byte, and typed quotes, dashes
// and the euro sign have bytes of their own. Upper-casing follows ASCII only
// so lengths never change.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace text {

QString fromBytes(QByteArrayView bytes);
// A character the code page cannot hold becomes "?"; text that may hold
// such characters (typed by the user) is checked with firstUnencodable and
// refused before it gets here.
QByteArray toBytes(const QString &text);

// The first character of text that the code page cannot hold (a whole
// character, both halves of a surrogate pair), or an empty string when it
// can hold all of them.
QString firstUnencodable(const QString &text);

QString asciiUpper(const QString &text);
QByteArray asciiUpper(const QByteArray &bytes);

// Splits at CR LF, lone CR or lone LF, and at the paragraph and line
// separators a multi-line edit holds for Enter and Shift+Enter (no byte of
// the code page decodes to either). A final line break ends the last line
// rather than starting an empty one.
QStringList splitLines(const QString &text);

// Position of needle in haystack from `from` on, or -1. An empty needle is
// found nowhere.
qsizetype find(const QString &haystack, const QString &needle, qsizetype from = 0);
qsizetype findNoCase(const QString &haystack, const QString &needle, qsizetype from = 0);

// Lines joined with CR LF after every line, as the program writes its files.
QString joinCrLf(const QStringList &lines);

}  // namespace text
