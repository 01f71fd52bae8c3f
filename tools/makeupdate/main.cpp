// makeupdate <archive> <entry>=<file>...
// Writes the demo web's database update: a RAR 5 archive holding each file
// under its entry name (e.g. data/data.mvc=<packed database>).

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

#include "tests/support/rarbuilder.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: makeupdate <archive> <entry>=<file>...\n");
    return 2;
  }
  QList<rarbuild::Entry> entries;
  for (int i = 2; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    const qsizetype eq = arg.indexOf('=');
    QFile file(QFile::decodeName(arg.mid(eq + 1)));
    if (eq <= 0 || !file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "makeupdate: cannot read %s\n", argv[i]);
      return 1;
    }
    entries << rarbuild::Entry::file(arg.left(eq), file.readAll());
  }
  QSaveFile out(QFile::decodeName(argv[1]));
  if (!out.open(QIODevice::WriteOnly) || out.write(rarbuild::rar5(entries)) < 0 || !out.commit()) {
    std::fprintf(stderr, "makeupdate: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
