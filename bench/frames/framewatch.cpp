/*
 * Reads X events on a thread of its own. Each created window gets a Damage object, and each damage
 * notification is stamped with the time, tagged with the window's process id and appended to a
 * shared frame list under a mutex. Each new frame is announced through a condition variable and
 * the optional onFrame callback. Waiters scan the same list for the first matching frame at or
 * after a given time, so a frame drawn before anyone asked is still found. Frames are only ever
 * added.
 */
#include "bench/frames/framewatch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <ctime>
#include <unordered_map>

double FrameWatch::now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // For example, 12 s and 500000000 ns give 12.5.
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

FrameWatch::FrameWatch() {
  c_ = xcb_connect(nullptr, nullptr);
  // Each early return leaves ok_ false and starts no reader thread, so the destructor only
  // disconnects.
  if (!c_ || xcb_connection_has_error(c_)) return;
  const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c_, &xcb_damage_id);
  if (!ext || !ext->present) return;
  damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
  // The extension's version is negotiated before its other requests; the reply itself is only
  // freed.
  free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
  xcb_intern_atom_reply_t *atom =
      xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen("_NET_WM_PID"), "_NET_WM_PID"), nullptr);
  if (!atom) return;
  pidAtom_ = atom->atom;
  free(atom);
  const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Substructure notification on the root reports a CreateNotify for each new top-level window.
  xcb_change_window_attributes(c_, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c_);
  ok_ = true;
  reader_ = std::thread([this] { run(); });
}

FrameWatch::~FrameWatch() {
  if (reader_.joinable()) {
    // Shutting the socket ends the reader's wait with an error.
    xcb_connection_t *c = c_;
    shutdown(xcb_get_file_descriptor(c), SHUT_RDWR);
    reader_.join();
  }
  if (c_) xcb_disconnect(c_);
}

void FrameWatch::setOnFrame(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  onFrame_ = std::move(call);
}

pid_t FrameWatch::windowPid(std::uint32_t window) {
  xcb_get_property_reply_t *reply =
      xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  pid_t pid = 0;
  if (reply && xcb_get_property_value_length(reply) == 4)
    pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
  free(reply);
  return pid;
}

void FrameWatch::run() {
  std::unordered_map<std::uint32_t, pid_t> pids;  // 0 while not known
  while (xcb_generic_event_t *event = xcb_wait_for_event(c_)) {
    const double at = now();
    // The top bit marks events sent by another client; it is masked off.
    const unsigned type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
      xcb_damage_create(c_, xcb_generate_id(c_), create->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(c_);
      pids[create->window] = 0;
    } else if (type == damageEvent_) {
      const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
      // Taken back at once, so the next drawing is told again.
      xcb_damage_subtract(c_, notify->damage, XCB_NONE, XCB_NONE);
      xcb_flush(c_);
      pid_t &pid = pids[notify->drawable];
      // The pid is looked up at the first frame rather than at creation, when the window may not
      // carry _NET_WM_PID yet. A window that still has none is asked again at its next frame.
      if (pid == 0) pid = windowPid(notify->drawable);
      std::function<void()> call;
      {
        std::lock_guard lock(mutex_);
        frames_.push_back({notify->drawable, pid, at});
        // The callback is copied under the lock and called after the lock is released, so it can
        // reach back into the watch without deadlocking.
        call = onFrame_;
      }
      changed_.notify_all();
      if (call) call();
    }
    free(event);
  }
}

double FrameWatch::wait(const std::function<bool(const Frame &)> &match, double since, double timeout) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  for (;;) {
    for (const Frame &f : frames_)
      if (f.at >= since && match(f)) return f.at;
    // With a timeout of 0, one scan is made and -1 is returned at once. Each wake before the
    // deadline rescans the whole list.
    if (timeout <= 0 || changed_.wait_until(lock, deadline) == std::cv_status::timeout) return -1;
  }
}

double FrameWatch::waitForProcessFrame(pid_t pid, double since, double timeout) {
  return wait([pid](const Frame &f) { return f.pid == pid; }, since, timeout);
}

double FrameWatch::waitForWindowFrame(std::uint32_t window, double since, double timeout) {
  return wait([window](const Frame &f) { return f.window == window; }, since, timeout);
}

double FrameWatch::windowFrame(std::uint32_t window, double since) { return waitForWindowFrame(window, since, 0); }
