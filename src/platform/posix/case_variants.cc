#include "platform/posix/case_variants.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "text/path_characters.h"

namespace fmwiden {
namespace {

// Beyond this many names a directory is read on every look-up rather than held.
constexpr size_t kMaxKeptNames = 8192;

constexpr uint32_t kEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

}  // namespace

CaseVariants::CaseVariants(Charset nameEncoding, Locator locate)
    : nameEncoding_(nameEncoding), locate_(std::move(locate)) {}

Location CaseVariants::Where(const std::string& directory) const {
  return locate_ ? locate_(directory) : Location{AT_FDCWD, directory};
}

CaseVariants::~CaseVariants() {
  if (notifications_ >= 0) close(notifications_);
}

std::optional<std::string> CaseVariants::Find(const std::string& directory, std::string_view name,
                                              const struct stat* status) {
  struct stat own {};
  if (status == nullptr) {
    const Location at = Where(directory);
    if (fstatat(at.directory, at.name.c_str(), &own, 0) != 0) return std::nullopt;
    status = &own;
  }
  if (!S_ISDIR(status->st_mode)) return std::nullopt;
  const bool same =
      current_ && directory == directory_ && status->st_dev == device_ && status->st_ino == inode_;
  if (same) ApplyChanges();
  if (!same || !current_) Hold(directory);
  if (current_) return Variant(UpperCasedName(name, nameEncoding_)).name;
  return ReadOnce(directory, name).name;
}

CaseVariants::Entry CaseVariants::Lookup(const std::string& directory, std::string_view name) {
  if (current_ && directory == directory_) ApplyChanges();
  if (!current_ || directory != directory_) Hold(directory);
  if (!current_) return ReadOnce(directory, name);
  const std::string folded = UpperCasedName(name, nameEncoding_);
  if (entries_.count({folded, std::string(name)}) > 0) return {true, std::string(name)};
  return Variant(folded);
}

// The first spelling of the folded name in byte order, among the names held.
CaseVariants::Entry CaseVariants::Variant(const std::string& folded) const {
  Entry entry{true, std::nullopt};
  auto first = entries_.lower_bound({folded, std::string()});
  if (first != entries_.end() && first->first == folded) entry.name = first->second;
  return entry;
}

// A directory is held from the second look-up in it on: a run that asks once, as a run of one
// file does, sets no watch, which costs more to take down at the end than a read of the directory.
void CaseVariants::Hold(const std::string& directory) {
  if (directory != askedOnce_) {
    Forget();
    askedOnce_ = directory;
    return;
  }
  Load(directory);
}

// The directory read for this one look-up; known false when it cannot be read.
CaseVariants::Entry CaseVariants::ReadOnce(const std::string& directory, std::string_view name) {
  Entry entry;
  DIR* dir = OpenListing(Where(directory));
  if (dir == nullptr) return entry;
  entry.known = true;
  bool exact = false;
  while (const dirent* found = readdir(dir)) {
    std::string_view candidate = found->d_name;
    if (candidate == name) {
      exact = true;
    } else if (!exact && SameNameIgnoringCase(candidate, name, nameEncoding_) &&
               (!entry.name || candidate < *entry.name)) {
      entry.name = std::string(candidate);
    }
  }
  closedir(dir);
  if (exact) entry.name = std::string(name);
  return entry;
}

void CaseVariants::Forget() {
  current_ = false;
  entries_.clear();
  if (watch_ >= 0) inotify_rm_watch(notifications_, watch_);
  watch_ = -1;
}

// The watch is set before the directory is read, so that a change made while it is read shows
// afterwards as a change.
void CaseVariants::Load(const std::string& directory) {
  Forget();
  if (notifications_ == kNotOpened) notifications_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notifications_ < 0) return;
  // The directory opened, then watched through its descriptor where /proc names it (the path may
  // be too long, or lead elsewhere by now), else by its path.
  DIR* dir = OpenListing(Where(directory));
  if (dir == nullptr) return;
  constexpr uint32_t kWatched = kEntryChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  char opened[32];
  std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", dirfd(dir));
  watch_ = inotify_add_watch(notifications_, opened, kWatched);
  if (watch_ < 0) watch_ = inotify_add_watch(notifications_, directory.c_str(), kWatched);
  if (watch_ < 0) {
    closedir(dir);
    return;
  }
  struct stat status {};
  bool complete = fstat(dirfd(dir), &status) == 0;
  while (const dirent* entry = complete ? readdir(dir) : nullptr) {
    entries_.emplace(UpperCasedName(entry->d_name, nameEncoding_), entry->d_name);
    complete = entries_.size() <= kMaxKeptNames;
  }
  closedir(dir);
  if (!complete) return Forget();
  directory_ = directory;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  current_ = true;
  // Changes made while the directory was read.
  ApplyChanges();
}

void CaseVariants::ApplyChanges() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(notifications_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    // Room left for the longest change means that the read took every change there was.
    const bool drained =
        static_cast<size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
    for (ssize_t offset = 0; offset < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        Forget();
        continue;
      }
      if (!current_ || event->wd != watch_) continue;
      if (event->mask & kDirectoryGone) {
        Forget();
        continue;
      }
      if (event->len == 0) continue;
      std::string name = event->name;  // padded with NUL bytes
      if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
        entries_.emplace(UpperCasedName(name, nameEncoding_), name);
        if (entries_.size() > kMaxKeptNames) Forget();
      } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
        entries_.erase({UpperCasedName(name, nameEncoding_), name});
      }
    }
    if (drained) return;
  }
}

}  // namespace fmwiden
