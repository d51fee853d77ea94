#include "platform/posix/directory_changes.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>

namespace fmwiden {
namespace {

constexpr uint32_t kEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

}  // namespace

// The notifications belong to one process: a child made by fork shares their queue and would take
// changes away from its parent.
struct DirectoryChanges::State {
  static constexpr int kNotOpened = -2;
  int notifications = kNotOpened;  // opened when first needed; -1 when the system offers none
  int watch = -1;
};

DirectoryChanges::DirectoryChanges() : state_(std::make_unique<State>()) {}

DirectoryChanges::~DirectoryChanges() {
  if (state_->notifications >= 0) close(state_->notifications);
}

void DirectoryChanges::Stop() {
  if (state_->watch >= 0) inotify_rm_watch(state_->notifications, state_->watch);
  state_->watch = -1;
}

// Through the descriptor where /proc names it (the path may be too long, or lead elsewhere by
// now), else by the path.
bool DirectoryChanges::Watch(int fd, const std::string& path, const struct stat&) {
  Stop();
  State& state = *state_;
  if (state.notifications == State::kNotOpened) {
    state.notifications = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  if (state.notifications < 0) return false;
  constexpr uint32_t kWatched = kEntryChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  char opened[32];
  std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", fd);
  state.watch = inotify_add_watch(state.notifications, opened, kWatched);
  if (state.watch < 0) state.watch = inotify_add_watch(state.notifications, path.c_str(), kWatched);
  return state.watch >= 0;
}

// Every change waiting is taken, also those of a watch given up before.
bool DirectoryChanges::Follow(const Location&, const Change& change) {
  State& state = *state_;
  bool told = state.watch >= 0;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(state.notifications, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return told;
    // Room left for the longest change means that the read took every change there was.
    const bool drained =
        static_cast<size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
    for (ssize_t offset = 0; offset < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) told = false;
      if (!told || event->wd != state.watch) continue;
      if (event->mask & kDirectoryGone) {
        told = false;
      } else if (event->len > 0) {
        const std::string_view name = event->name;  // padded with NUL bytes
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) change(true, name);
        if (event->mask & (IN_DELETE | IN_MOVED_FROM)) change(false, name);
      }
    }
    if (drained) return told;
  }
}

}  // namespace fmwiden
