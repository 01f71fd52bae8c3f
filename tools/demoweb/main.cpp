// demoweb: serves the demo web on 127.0.0.1 so that submissions and the
// database update can be tried without the internet.
// Usage: demoweb [port [update-archive]] (port 8741 by default; without an
// archive there is no update to fetch). Every request is logged in one line
// on stdout; SIGINT or SIGTERM ends it.

#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "tests/support/fakeserver.h"
#include "tools/demoweb/demosite.h"

namespace {

int signalPipe[2];

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);

  quint16 port = 8741;
  if (argc > 1) {
    bool ok = false;
    const uint value = QByteArray(argv[1]).toUInt(&ok);
    if (!ok || value == 0 || value > 65535) {
      std::fprintf(stderr, "usage: demoweb [port [update-archive]]   (port 1-65535, default 8741)\n");
      return 2;
    }
    port = quint16(value);
  }
  DemoSite site;
  if (argc > 2) {
    QFile archive(QFile::decodeName(argv[2]));
    if (!archive.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "demoweb: cannot read the update archive %s\n", argv[2]);
      return 1;
    }
    site.setUpdateArchive(archive.readAll());
  }

  // Signals only write to a socket; the event loop reads it and quits.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
    std::perror("demoweb: socketpair");
    return 1;
  }
  QSocketNotifier notifier(signalPipe[1], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  fake::FakeServer server;
  server.setFallback([&site](const fake::Request &request) {
    const fake::Reply reply = site.handle(request);
    std::printf("%s %s -> %d %s\n", request.method.constData(), request.target.constData(), reply.status,
                reply.reason.constData());
    std::fflush(stdout);
    return reply;
  });
  if (!server.listen(port)) {
    std::fprintf(stderr, "demoweb: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                 qPrintable(server.errorString()));
    return 1;
  }
  std::printf("Demo web at %s/\n", qPrintable(server.url()));
  std::fflush(stdout);
  return app.exec();
}
