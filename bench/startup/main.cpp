// bench_startup: the time from starting the program to its first frame on
// screen, as the database of Classifieds/FFA sites grows.
//
//   bench_startup --program PATH [--sites 0,100000] [--runs 7]
//
// It needs an X server that really draws (DISPLAY; run.sh starts Xvfb and a
// window manager). Each run starts the real program, its own main with its
// lock and start-up recovery, in a copy of the built application directory
// whose data/data.mvc holds N sites, and polls the screen's pixels until the
// main window's first frame is there. The clock starts just before the
// process is spawned and stops at the first poll that sees the frame; CPU is
// the time all the program's threads had run when it is ended right then. Runs of the different
// sizes alternate, so a change in the machine's load meets all of them.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/text.h"
#include "sites/packedlist.h"
#include "sites/sitedefinition.h"

extern char **environ;

namespace {

qint64 monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void sleepMs(double ms) {
  timespec t{time_t(ms / 1000), long(std::fmod(ms, 1000.0) * 1e6)};
  nanosleep(&t, nullptr);
}

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "bench_startup: %s\n", what);
  std::exit(1);
}

// ---- the screen

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Screen {
 public:
  Screen() {
    int number = 0;
    connection_ = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(connection_)) fail("cannot reach the X server named in DISPLAY");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < number; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    if (it.data->root_depth != 24 && it.data->root_depth != 32) fail("the screen's depth is not 24 or 32 bits");
  }
  ~Screen() { xcb_disconnect(connection_); }

  // Rows of the rectangle, all asked for before the first answer is read so
  // one poll is one round trip; a few rows keep each poll short for the X
  // server, which serves the program in the same thread.
  std::vector<quint32> rows(const Rect &r, const std::vector<int> &ys) {
    std::vector<xcb_get_image_cookie_t> cookies;
    for (int y : ys)
      cookies.push_back(xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, qint16(r.x), qint16(r.y + y),
                                      quint16(r.width), 1, ~0u));
    std::vector<quint32> pixels;
    pixels.reserve(ys.size() * std::size_t(r.width));
    for (const auto &cookie : cookies) {
      xcb_get_image_reply_t *reply = xcb_get_image_reply(connection_, cookie, nullptr);
      if (!reply || xcb_get_image_data_length(reply) < r.width * 4) fail("cannot read the screen");
      const auto *data = reinterpret_cast<const quint32 *>(xcb_get_image_data(reply));
      for (int x = 0; x < r.width; ++x) pixels.push_back(data[x] & 0xffffffu);
      std::free(reply);
    }
    return pixels;
  }

  // The shown top-level window of process pid (its _NET_WM_PID), in screen
  // coordinates; width 0 when there is none yet.
  Rect windowOf(pid_t pid) { return search(root_, pid); }

 private:
  xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  Rect search(xcb_window_t window, pid_t pid) {
    if (!pidAtom_) pidAtom_ = atom("_NET_WM_PID");
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                      *static_cast<const quint32 *>(xcb_get_property_value(property)) == quint32(pid);
    std::free(property);
    if (ours) {
      xcb_get_window_attributes_reply_t *attributes =
          xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
      const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attributes);
      if (viewable) {
        Rect r;
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        xcb_translate_coordinates_reply_t *position = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        if (geometry && position) r = {position->dst_x, position->dst_y, geometry->width, geometry->height};
        std::free(geometry);
        std::free(position);
        return r;
      }
    }
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    Rect found;
    if (tree) {
      const xcb_window_t *children = xcb_query_tree_children(tree);
      for (int i = 0; i < xcb_query_tree_children_length(tree) && found.width == 0; ++i)
        found = search(children[i], pid);
      std::free(tree);
    }
    return found;
  }

  xcb_connection_t *connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

// ---- the program

pid_t startProgram(const std::string &program, const std::string &dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char *> args{const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) fail("cannot start the program");
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Ends the program at once; the CPU time of all its threads, those that had
// ended included, with the kernel's microseconds.
double stopProgram(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool ended(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

void copyTree(const QString &from, const QString &to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + path.mid(from.size());
    if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
      qFatal("cannot copy %s", qPrintable(path));
  }
}

// Sites in no particular order and of mixed case, as a grown database holds
// them, each with the fields a submission needs.
QByteArray database(int sites) {
  std::vector<int> order(std::size_t(sites), 0);
  for (int i = 0; i < sites; ++i) order[std::size_t(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(sites));
  QStringList lines;
  lines.reserve(sites);
  for (int n : order) {
    const QString number = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    SiteDefinition site;
    site.name = (n % 2 ? QStringLiteral("site ") : QStringLiteral("Site ")) + number;
    site[SiteField::Site_Url] = QStringLiteral("http://www.links-") + number + QStringLiteral(".example.com/");
    site[SiteField::cgi_url] =
        QStringLiteral("http://www.links-") + number + QStringLiteral(".example.com/cgi-bin/add.cgi");
    site[SiteField::Title_Name] = QStringLiteral("title");
    site[SiteField::Url_Name] = QStringLiteral("url");
    site[SiteField::Email_Name] = QStringLiteral("email");
    site[SiteField::Desc_Name] = QStringLiteral("description");
    site.setPost(true);
    lines << site.format();
  }
  return packedlist::pack(text::toBytes(text::joinCrLf(lines)));
}

// ---- the frame

// What the main window's first frame looks like, learnt from one start that
// is left to settle: rows of the window's rectangle with the window shown
// and after it has gone, and which of their pixels the window changes.
struct Frame {
  Rect rect;
  std::vector<int> ys;
  std::vector<quint32> shown, background;
  std::vector<std::size_t> changed;  // pixel indexes where shown != background

  // The share of the changed pixels that show the window.
  double seen(const std::vector<quint32> &pixels) const {
    std::size_t same = 0;
    for (std::size_t i : changed) same += pixels[i] == shown[i];
    return double(same) / double(changed.size());
  }
};

constexpr double kSeen = 0.95;  // of the window's pixels: the frame is there
constexpr double kGone = 0.05;  // at most this share: the window has gone

Frame learnFrame(Screen &screen, const std::string &program, const std::string &dir) {
  Frame frame;
  const pid_t pid = startProgram(program, dir);
  const qint64 deadline = monotonicNs() + 60'000'000'000;
  while (frame.rect.width == 0) {
    if (ended(pid) || monotonicNs() > deadline) fail("the program showed no window");
    sleepMs(50);
    frame.rect = screen.windowOf(pid);
  }
  sleepMs(2000);
  frame.rect = screen.windowOf(pid);
  constexpr int kRows = 48;
  for (int i = 0; i < kRows; ++i) frame.ys.push_back(frame.rect.height * (2 * i + 1) / (2 * kRows));
  frame.shown = screen.rows(frame.rect, frame.ys);
  stopProgram(pid);
  sleepMs(500);
  frame.background = screen.rows(frame.rect, frame.ys);
  for (std::size_t i = 0; i < frame.shown.size(); ++i)
    if (frame.shown[i] != frame.background[i]) frame.changed.push_back(i);
  if (frame.changed.size() < frame.shown.size() / 2) fail("the window hardly differs from the screen behind it");
  return frame;
}

struct Sample {
  double wall = 0, cpu = 0, poll = 0;
};

Sample timeStart(Screen &screen, const Frame &frame, const std::string &program, const std::string &dir) {
  // The previous run's window must be gone, or its pixels would count.
  const qint64 settle = monotonicNs() + 10'000'000'000;
  while (frame.seen(screen.rows(frame.rect, frame.ys)) > kGone)
    if (monotonicNs() > settle) fail("the last window did not go");
  Sample sample;
  const qint64 start = monotonicNs();
  const pid_t pid = startProgram(program, dir);
  const qint64 deadline = start + 60'000'000'000;
  qint64 polls = 0;
  for (;;) {
    const qint64 asked = monotonicNs();
    const double seen = frame.seen(screen.rows(frame.rect, frame.ys));
    ++polls;
    if (seen >= kSeen) {
      sample.wall = double(asked - start) / 1e9;
      sample.poll = double(monotonicNs() - start) / 1e9 / double(polls);
      break;
    }
    if (ended(pid)) fail("the program ended before its window was drawn");
    if (asked > deadline) fail("no frame of the window within 60 s");
    sleepMs(0.5);
  }
  sample.cpu = stopProgram(pid);
  return sample;
}

// ---- figures

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

std::string loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return "?";
  return file.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QList<int> counts{0, 100000};
  int runs = 7;
  std::string program;
  QString keep;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--sites")) {
      counts.clear();
      for (const QString &n : args[i + 1].split(u',')) counts << n.toInt();
    } else if (args[i] == QLatin1String("--runs")) {
      runs = std::max(1, args[i + 1].toInt());
    } else if (args[i] == QLatin1String("--dir")) {
      keep = args[i + 1];
    } else if (args[i] == QLatin1String("--program")) {
      program = QFileInfo(args[i + 1]).absoluteFilePath().toStdString();
    }
  }
  if (program.empty() || counts.isEmpty()) {
    std::fprintf(stderr, "usage: bench_startup --program PATH [--sites 0,100000] [--runs 7]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  Screen screen;

  QTemporaryDir folder;
  std::vector<std::string> dirs;
  for (int sites : counts) {
    const QString dir = (keep.isEmpty() ? folder.path() : keep) + QStringLiteral("/%1").arg(sites);
    if (!keep.isEmpty()) QDir(dir).removeRecursively();
    copyTree(QStringLiteral(STAGED_APPDIR), dir);
    QFile file(dir + QStringLiteral("/data/data.mvc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(database(sites)) < 0)
      fail("cannot write the database");
    dirs.push_back(dir.toStdString());
  }

  std::printf("load average before: %s\n", loadAverage().c_str());
  const Frame frame = learnFrame(screen, program, dirs.front());
  std::printf("window %dx%d at %d,%d; %zu of %zu sampled pixels differ from the screen behind it\n", frame.rect.width,
              frame.rect.height, frame.rect.x, frame.rect.y, frame.changed.size(), frame.shown.size());
  // One start of each size first, not counted: the files and the program
  // come into the system's cache.
  for (const std::string &dir : dirs) timeStart(screen, frame, program, dir);

  const std::size_t n = dirs.size();
  std::vector<std::vector<double>> wall(n), cpu(n), wallRatio(n), cpuRatio(n);
  double longestPoll = 0;
  for (int r = 0; r < runs; ++r) {
    std::vector<Sample> round(n);
    // Alternate the order, so neither size always follows the other.
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = r % 2 ? n - 1 - k : k;
      round[i] = timeStart(screen, frame, program, dirs[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      wall[i].push_back(round[i].wall);
      cpu[i].push_back(round[i].cpu);
      wallRatio[i].push_back(round[i].wall / round[0].wall);
      cpuRatio[i].push_back(round[i].cpu / round[0].cpu);
      longestPoll = std::max(longestPoll, round[i].poll);
    }
  }
  std::printf("load average after: %s; a poll took %.2f ms at most on average over a run\n\n", loadAverage().c_str(),
              longestPoll * 1000);
  std::printf("| sites | wall to first frame | cpu to first frame | wall / %d sites | cpu / %d sites |\n", counts[0],
              counts[0]);
  std::printf("|---:|---:|---:|---:|---:|\n");
  for (std::size_t i = 0; i < n; ++i) {
    const Spread w = spread(wall[i]), c = spread(cpu[i]), wr = spread(wallRatio[i]), cr = spread(cpuRatio[i]);
    std::printf("| %d | %.3f / %.3f / %.3f s | %.3f / %.3f / %.3f s | %.2f / %.2f / %.2f | %.2f / %.2f / %.2f |\n",
                counts[int(i)], w.min, w.median, w.max, c.min, c.median, c.max, wr.min, wr.median, wr.max, cr.min,
                cr.median, cr.max);
  }
  return 0;
}
