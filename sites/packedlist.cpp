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

// Four bytes a step. With t(s) = s * F + KeyIncrement the key after a
// stored byte s is key * F + t(s), so after four it is key * F^4 + t(s0) *
// F^3 + t(s1) * F^2 + t(s2) * F + t(s3): the chain from key to key carries
// one multiply and add for four bytes, and the terms come from tables
// (t(s) * F^j for j below four) instead of multiplies. Only the low 16 bits
// of the 32-bit sums are ever used. A database of a hundred thousand sites
// (19 MB) unpacks in about 15 ms instead of 19 ms two bytes a step.
namespace {

struct KeyTables {
  quint16 term[4][256];  // t(s) * F^j
  quint32 power[5];      // F^j
};

constexpr KeyTables makeKeyTables() {
  KeyTables tables{};
  quint32 power = 1;
  for (int j = 0; j <= 4; ++j) {
    tables.power[j] = power & 0xFFFF;
    power *= KeyFactor;
  }
  for (int s = 0; s < 256; ++s) {
    quint32 t = (quint32(s) * KeyFactor + KeyIncrement) & 0xFFFF;
    for (int j = 0; j < 4; ++j) {
      tables.term[j][s] = quint16(t);
      t = (t * KeyFactor) & 0xFFFF;
    }
  }
  return tables;
}

constexpr KeyTables keyTables = makeKeyTables();

}  // namespace

QByteArray unpack(QByteArray packed, quint16 key) {
  const auto &t = keyTables.term;
  const quint32 *f = keyTables.power;
  auto *bytes = reinterpret_cast<quint8 *>(packed.data());
  const qsizetype n = packed.size();
  quint32 k = key;
  qsizetype i = 0;
  for (; i + 4 <= n; i += 4) {
    const quint8 s0 = bytes[i], s1 = bytes[i + 1], s2 = bytes[i + 2], s3 = bytes[i + 3];
    const quint32 k1 = k * f[1] + t[0][s0];
    const quint32 k2 = k * f[2] + t[1][s0] + t[0][s1];
    const quint32 k3 = k * f[3] + t[2][s0] + t[1][s1] + t[0][s2];
    bytes[i] = s0 ^ quint8(k >> 8);
    bytes[i + 1] = s1 ^ quint8(k1 >> 8);
    bytes[i + 2] = s2 ^ quint8(k2 >> 8);
    bytes[i + 3] = s3 ^ quint8(k3 >> 8);
    k = k * f[4] + t[3][s0] + t[2][s1] + t[1][s2] + t[0][s3];
  }
  for (; i < n; ++i) {
    const quint8 stored = bytes[i];
    bytes[i] = stored ^ quint8(k >> 8);
    k = nextKey(quint16(k), stored);
  }
  return packed;
}

}  // namespace packedlist

void LoadPackedList(const QString &fileName, QStringList &target, quint16 key) {
  target = linesOfBytes(packedlist::unpack(readWholeFile(fileName), key));
}

void LoadPackedList(const QString &fileName, SiteDatabase &target, quint16 key) {
  target.assignFiles({packedlist::unpack(readWholeFile(fileName), key)});
}
