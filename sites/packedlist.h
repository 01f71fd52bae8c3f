#pragma once
// Packed line lists: read-only files of text lines kept through a byte
// scrambler. Each stored byte s gives the text byte s XOR (key >> 8); then the
// 16-bit key becomes (key + s) * KeyFactor + KeyIncrement. No header, length
// or check value. Every packed file of the program uses these three values;
// files packed with other values decode to garbage and nothing notices.

#include <QByteArray>
#include <QString>
#include <QStringList>

class SiteDatabase;

namespace packedlist {

constexpr quint16 StartKey = 29417;
constexpr quint16 KeyFactor = 40503;
constexpr quint16 KeyIncrement = 13849;

QByteArray pack(const QByteArray &text, quint16 key = StartKey);
// Decodes in place: a file read for it is not copied.
QByteArray unpack(QByteArray packed, quint16 key = StartKey);

}  // namespace packedlist

// Reads and decodes the whole file and replaces the target's content with its
// lines (a site database keeps its order and drops repeats). The target is
// untouched when the file cannot be read (AppError).
void LoadPackedList(const QString &fileName, QStringList &target, quint16 key);
void LoadPackedList(const QString &fileName, SiteDatabase &target, quint16 key);
