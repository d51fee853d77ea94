#include "platform/posix/directory_changes.h"

#include <time.h>

#include "platform/posix/system_calls.h"

namespace fmwiden {
namespace {

// Seconds within which a change may fall into the same tick of the file system's clock as the
// modification time the directory had when it was read (coarse clocks, FAT's two seconds, a
// server's clock a little off): a directory changed so lately is read again at the next look.
constexpr time_t kSameTickMargin = 2;

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

struct DirectoryChanges::State {
  bool watching = false;
  bool justRead = false;  // not looked at since it was read
  bool settled = false;   // its modification time is old enough to tell of any later change
  struct stat read {};    // as it was when it was read
};

DirectoryChanges::DirectoryChanges() : state_(std::make_unique<State>()) {}

DirectoryChanges::~DirectoryChanges() = default;

void DirectoryChanges::Stop() {
  state_->watching = false;
}

bool DirectoryChanges::Watch(int, const std::string&, const struct stat& status) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  State& state = *state_;
  state.read = status;
  state.watching = true;
  state.justRead = true;
  state.settled = ModificationTime(status).tv_sec + kSameTickMargin < now.tv_sec;
  return true;
}

// A name that came or went changes the directory's modification time; the status-change time
// also tells of a modification time set back (touch -d). Just after the read, the times tell of a
// change made while it was read, also in a directory that is not settled.
bool DirectoryChanges::Follow(const Location& at, const Change&) {
  State& state = *state_;
  const bool justRead = state.justRead;
  state.justRead = false;
  if (!state.watching || (!state.settled && !justRead)) return false;
  struct stat now {};
  return fstatat(at.directory, at.name.c_str(), &now, 0) == 0 && now.st_dev == state.read.st_dev &&
         now.st_ino == state.read.st_ino &&
         Same(ModificationTime(now), ModificationTime(state.read)) &&
         Same(StatusChangeTime(now), StatusChangeTime(state.read));
}

}  // namespace fmwiden
