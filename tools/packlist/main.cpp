// packlist pack|unpack <input> <output>
// Turns a text file into a packed line list and back, byte for byte, so the
// repository keeps the databases as readable text.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "sites/linefile.h"
#include "sites/packedlist.h"

int main(int argc, char **argv) {
  const bool pack = argc == 4 && std::strcmp(argv[1], "pack") == 0;
  const bool unpack = argc == 4 && std::strcmp(argv[1], "unpack") == 0;
  if (!pack && !unpack) {
    std::fprintf(stderr, "usage: packlist pack|unpack <input> <output>\n");
    return 2;
  }
  try {
    const QByteArray in = readWholeFile(QString::fromLocal8Bit(argv[2]));
    writeFileAtomically(QString::fromLocal8Bit(argv[3]), pack ? packedlist::pack(in) : packedlist::unpack(in));
  } catch (const AppError &e) {
    std::fprintf(stderr, "packlist: %s\n", e.what());
    return 1;
  }
  return 0;
}
