#include "platform/posix/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/system_calls.h"

namespace fmwiden {
namespace {

// A directory's listing, and its temporaries removed by the descriptor that proves them dead.
class PosixTemporaryFolder final : public TemporaryFolder {
 public:
  explicit PosixTemporaryFolder(DIR* listing) : listing_(listing), fd_(dirfd(listing)) {}
  ~PosixTemporaryFolder() override { closedir(listing_); }
  PosixTemporaryFolder(const PosixTemporaryFolder&) = delete;
  PosixTemporaryFolder& operator=(const PosixTemporaryFolder&) = delete;

  void ForEachName(const std::function<void(const std::string&)>& visit) override {
    while (const dirent* entry = readdir(listing_)) visit(entry->d_name);
  }

  // Each is locked for the life of the run that writes it, so a lock that can be taken proves it
  // dead; the name is removed only while it still leads to the file that was locked.
  void RemoveIfUnheld(const std::string& name) override {
    const int file =
        openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return;
    struct stat status {
    }, named{};
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
        flock(file, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        status.st_dev == named.st_dev && status.st_ino == named.st_ino) {
      unlinkat(fd_, name.c_str(), 0);
    }
    close(file);
  }

 private:
  DIR* listing_;
  int fd_;
};

}  // namespace

void DrawNameKey(uint64_t key[2]) {
  if (RandomBytes(key, 2 * sizeof key[0])) return;
  // No random source: names still differ between runs, if less secretly.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  key[0] = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32);
  key[1] = static_cast<uint64_t>(now.tv_sec) ^ reinterpret_cast<uintptr_t>(key);
}

void RemoveDeadTemporaries(const Location& directory) {
  DIR* listing = OpenListing(directory);
  if (listing == nullptr) return;
  PosixTemporaryFolder folder(listing);
  fmwiden::RemoveDeadTemporaries(folder);
}

}  // namespace fmwiden
