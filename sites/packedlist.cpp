#include "sites/packedlist.h"

#include "sites/linefile.h"
#include "sites/sitedatabase.h"

namespace packedlist {

namespace {

quint16 nextKey(quint16 key, quint8 stored) { return quint16((quint32(key) + stored) * KeyFactor + KeyIncrement); }

}  // namespace

QByteArray pack(const QByteArray &text, quint16 key) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const quint8 stored = quint8(text.at(i)) ^ quint8(key >> 8);
    out[i] = char(stored);
    key = nextKey(key, stored);
  }
  return out;
}

// Two bytes a step: the key after both is key * F^2 + (t0 * F + t1), where t
// is stored * F + KeyIncrement, so the chain from key to key carries one
// multiply and add for two bytes instead of two of each, which halves the
// time of a database of a hundred thousand sites. Only the low 16 bits of
// the 32-bit sums are ever used.
QByteArray unpack(QByteArray packed, quint16 key) {
  constexpr quint32 factor2 = quint32(KeyFactor) * KeyFactor;
  auto *bytes = reinterpret_cast<quint8 *>(packed.data());
  const qsizetype n = packed.size();
  quint32 k = key;
  qsizetype i = 0;
  for (; i + 2 <= n; i += 2) {
    const quint32 t0 = bytes[i] * quint32(KeyFactor) + KeyIncrement;
    const quint32 t1 = bytes[i + 1] * quint32(KeyFactor) + KeyIncrement;
    bytes[i] ^= quint8(k >> 8);
    bytes[i + 1] ^= quint8((k * KeyFactor + t0) >> 8);
    k = k * factor2 + (t0 * KeyFactor + t1);
  }
  if (i < n) bytes[i] ^= quint8(k >> 8);
  return packed;
}

}  // namespace packedlist

void LoadPackedList(const QString &fileName, QStringList &target, quint16 key) {
  target = linesOfBytes(packedlist::unpack(readWholeFile(fileName), key));
}

void LoadPackedList(const QString &fileName, SiteDatabase &target, quint16 key) {
  target.assignFiles({packedlist::unpack(readWholeFile(fileName), key)});
}
