#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/posix/system_calls.h"

namespace fmwiden {
namespace {

// Deeper than this, the path is not looked for.
constexpr int kMaxLevels = 256;

bool Same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name in the directory open at parent that leads to the directory whose status is child.
// The listing's numbers point to it, except at a mount point, whose names are looked up too
// when no number matches.
std::optional<std::string> NameIn(int parent, const struct stat& child) {
  for (const bool byNumber : {true, false}) {
    const int listed = dup(parent);
    DIR* listing = listed < 0 ? nullptr : fdopendir(listed);
    if (listing == nullptr) {
      if (listed >= 0) close(listed);
      return std::nullopt;
    }
    rewinddir(listing);  // the copy shares its position with parent, read to its end before
    std::optional<std::string> found;
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || (byNumber && entry->d_ino != child.st_ino)) continue;
      struct stat status {};
      if (fstatat(parent, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(status.st_mode) && Same(status, child)) {
        found = std::string(name);
        break;
      }
    }
    closedir(listing);
    if (found) return found;
  }
  return std::nullopt;
}

}  // namespace

// Found as getcwd finds the current directory: each parent's listing names the directory below
// it, up to the root (the directory that is its own parent). None where a directory on the way
// cannot be read, or the directory was removed.
std::optional<std::string> PathOfOpenDirectory(int fd) {
  struct stat here {};
  if (fstat(fd, &here) != 0) return std::nullopt;
  std::string path;
  int current = fd;
  std::optional<std::string> result;
  for (int level = 0; level < kMaxLevels; ++level) {
    const int parent = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current != fd) close(current);
    current = parent;
    struct stat up {};
    if (parent < 0 || fstat(parent, &up) != 0) break;
    if (Same(up, here)) {
      result = path.empty() ? "/" : path;
      break;
    }
    const std::optional<std::string> name = NameIn(parent, here);
    if (!name) break;
    path = "/" + *name + path;
    here = up;
  }
  if (current >= 0 && current != fd) close(current);
  return result;
}

}  // namespace fmwiden
