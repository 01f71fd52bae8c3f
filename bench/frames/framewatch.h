#pragma once
// Watches an X display for the frames programs draw: every top-level window
// created on the display gets a Damage object, and each drawing into such a
// window is stamped with the monotonic clock as its event arrives. A thread
// of its own reads the events, so the stamps do not wait for whoever asks,
// also when that is the drawing program itself.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

class FrameWatch {
 public:
  // Connects to $DISPLAY; ok() is false when that fails or the display has
  // no Damage extension. Only windows created after this are watched.
  FrameWatch();
  ~FrameWatch();
  bool ok() const { return ok_; }

  // Seconds on the monotonic clock.
  static double now();

  // Called on the watch's own thread after each frame is stamped.
  void setOnFrame(std::function<void()> call);

  // The time of the first drawing at or after `since` into a window of
  // process `pid` (its _NET_WM_PID) or into the window `window`; a negative
  // number when none came within `timeout` seconds.
  double waitForProcessFrame(pid_t pid, double since, double timeout);
  double waitForWindowFrame(std::uint32_t window, double since, double timeout);
  // Without waiting: the same, negative when none came yet.
  double windowFrame(std::uint32_t window, double since);

 private:
  struct Frame {
    std::uint32_t window;
    pid_t pid;
    double at;
  };
  void run();
  pid_t windowPid(std::uint32_t window);
  double wait(const std::function<bool(const Frame &)> &match, double since, double timeout);

  xcb_connection_t *c_ = nullptr;
  bool ok_ = false;
  unsigned damageEvent_ = 0;
  std::uint32_t pidAtom_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Frame> frames_;
  std::function<void()> onFrame_;
  std::thread reader_;
};
