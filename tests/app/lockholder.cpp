// Holds the lock on the application directory named by its argument, as a
// running program would, until its standard input closes or it is killed.
// Prints "held" once it holds the lock; when another program holds it,
// prints the box a start would show and ends.

#include <QApplication>

#include <unistd.h>
#include <cstdio>

#include "app/applock.h"
#include "platform/gui/messages.h"

namespace {

class PrintedBoxes : public messages::BoxHook {
 public:
  messages::BoxReply show(const messages::ShownBox &box) override {
    std::printf("%s\n", qPrintable(box.text.simplified()));
    return {};
  }
};

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2) return 2;
  QApplication app(argc, argv);
  PrintedBoxes boxes;
  messages::setBoxHook(&boxes);
  const auto lock = lockApplicationDirectory(QString::fromLocal8Bit(argv[1]));
  if (lock) std::puts("held");
  std::fflush(stdout);
  if (!lock) return 1;
  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  return 0;
}
