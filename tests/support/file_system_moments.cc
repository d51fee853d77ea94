// A test double of the file system under the built program, loaded before the C library
// (LD_PRELOAD), that makes a race happen at a known moment rather than by luck:
//
//   FMWIDEN_PLANT_AT=<path> FMWIDEN_PLANT_FROM=<path>
//       the moment before the program's first link or rename whose new name has the last component
//       of PLANT_AT, PLANT_FROM is renamed to PLANT_AT: a file planted right after the last look.
//   FMWIDEN_COARSE_TIMES=<name>
//       every status of a file of that last component reports the size and times of its first,
//       as a file system whose clock ticks coarsely reports a same-size rewrite.
//   FMWIDEN_PORTABLE=1
//       no file without a name (O_TMPFILE) and no rename with flags (renameat2), as on a system or
//       file system that has neither: the portable road.
//   FMWIDEN_CASE_BLIND=<directory>
//       below that directory (absolute, as the program names it), names are found without regard
//       to the case of ASCII letters, and a file reached by a spelling other than its own on disk
//       has a file number of that spelling: a FAT file system through FUSE.
//
// Nothing else is changed; unset, every call goes straight to the C library.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* LastComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool planted = false;

void PlantBefore(const char* newName) {
  const char* at = std::getenv("FMWIDEN_PLANT_AT");
  const char* from = std::getenv("FMWIDEN_PLANT_FROM");
  if (planted || at == nullptr || from == nullptr || newName == nullptr) return;
  if (std::strcmp(LastComponent(newName), LastComponent(at)) != 0) return;
  planted = true;
  syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, at, 0);
}

bool frozen = false;
struct stat first;

void Coarsen(const char* path, struct stat* status) {
  const char* name = std::getenv("FMWIDEN_COARSE_TIMES");
  if (name == nullptr || path == nullptr || std::strcmp(LastComponent(path), name) != 0) return;
  if (!frozen) {
    first = *status;
    frozen = true;
    return;
  }
  if (status->st_ino != first.st_ino || status->st_size != first.st_size) return;
  status->st_mtim = first.st_mtim;
  status->st_ctim = first.st_ctim;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The case-blind tree: where a name given relative to a descriptor lies, spelled as given.
constexpr int kTracked = 1024;
std::string spelledPaths[kTracked];  // of the descriptors opened in the tree
uint64_t spellings[kTracked];        // their file-number change, 0 for their own spelling

std::string SpelledPath(int dirfd, const char* path) {
  if (std::getenv("FMWIDEN_CASE_BLIND") == nullptr || path == nullptr) return {};
  if (path[0] == '/') return path;
  std::string base;
  if (dirfd == AT_FDCWD) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    base = cwd;
  } else if (dirfd >= 0 && dirfd < kTracked && !spelledPaths[dirfd].empty()) {
    base = spelledPaths[dirfd];
  } else {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return {};
    base.assign(target, static_cast<size_t>(length));
  }
  if (path[0] == '\0') return base;
  return base + "/" + path;
}

// The spelled path as on disk below the tree, one component after the other; empty when it
// lies outside.
std::string OnDisk(const std::string& spelled) {
  const char* root = std::getenv("FMWIDEN_CASE_BLIND");
  if (root == nullptr || spelled.compare(0, std::strlen(root), root) != 0) return {};
  std::string disk = root;
  size_t at = std::strlen(root);
  while (at < spelled.size()) {
    while (at < spelled.size() && spelled[at] == '/') ++at;
    const size_t end = std::min(spelled.find('/', at), spelled.size());
    std::string name = spelled.substr(at, end - at);
    at = end;
    if (name.empty()) break;
    if (name != "." && name != "..") {
      if (DIR* listing = opendir(disk.c_str())) {
        while (const dirent* entry = readdir(listing)) {
          if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            name = entry->d_name;
            break;
          }
        }
        closedir(listing);
      }
    }
    disk += "/" + name;
  }
  return disk;
}

uint64_t SpellingOf(const std::string& spelled, const std::string& disk) {
  if (spelled == disk) return 0;
  uint64_t hash = 1469598103934665603ULL;
  for (char c : spelled) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return (hash | 1) << 20;
}

}  // namespace

extern "C" {

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) {
  PlantBefore(newpath);
  static auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return next(olddirfd, oldpath, newdirfd, newpath, flags);
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
  PlantBefore(newpath);
  static auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(olddirfd, oldpath, newdirfd, newpath);
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
              unsigned int flags) {
  if (flags != 0 && std::getenv("FMWIDEN_PORTABLE") != nullptr) {
    errno = EINVAL;
    return -1;
  }
  PlantBefore(newpath);
  static auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(olddirfd, oldpath, newdirfd, newpath, flags);
}

int fstatat(int dirfd, const char* path, struct stat* status, int flags) {
  static auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  const std::string spelled = SpelledPath(dirfd, path);
  const std::string disk = spelled.empty() ? std::string() : OnDisk(spelled);
  const int result =
      disk.empty() ? next(dirfd, path, status, flags) : next(AT_FDCWD, disk.c_str(), status, flags);
  if (result == 0 && !disk.empty()) status->st_ino ^= SpellingOf(spelled, disk);
  if (result == 0) Coarsen(path, status);
  return result;
}

int openat(int dirfd, const char* path, int flags, ...) {
  static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if ((flags & __O_TMPFILE) == __O_TMPFILE && std::getenv("FMWIDEN_PORTABLE") != nullptr) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const std::string spelled = SpelledPath(dirfd, path);
  const std::string disk = spelled.empty() ? std::string() : OnDisk(spelled);
  const int fd =
      disk.empty() ? next(dirfd, path, flags, mode) : next(AT_FDCWD, disk.c_str(), flags, mode);
  if (fd >= 0 && fd < kTracked) {
    spelledPaths[fd] = disk.empty() ? std::string() : spelled;
    spellings[fd] = disk.empty() ? 0 : SpellingOf(spelled, disk);
  }
  return fd;
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  return openat(dirfd, path, flags, mode);
}

int fstat(int fd, struct stat* status) {
  static auto next = Next<int (*)(int, struct stat*)>("fstat");
  const int result = next(fd, status);
  if (result == 0 && fd >= 0 && fd < kTracked) status->st_ino ^= spellings[fd];
  return result;
}

int fstat64(int fd, struct stat64* status) {
  return fstat(fd, reinterpret_cast<struct stat*>(status));
}

int close(int fd) {
  static auto next = Next<int (*)(int)>("close");
  if (fd >= 0 && fd < kTracked) {
    spelledPaths[fd].clear();
    spellings[fd] = 0;
  }
  return next(fd);
}

int fstatat64(int dirfd, const char* path, struct stat64* status, int flags) {
  return fstatat(dirfd, path, reinterpret_cast<struct stat*>(status), flags);
}

}  // extern "C"
