#include "console/posix/atomic_output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/posix/break_signal.h"

namespace fmwiden {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Leaves room for the temporary name's prefix and suffix within the system's name limit.
constexpr size_t kMaxTemporaryStem = 200;
constexpr unsigned kMaxTemporaryAttempts = 100;

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error));
}

// Where a temporary file for destination is named: beside it, hidden, so that no song search
// finds it while it grows, and with this process's number so that other runs choose other names.
std::string TemporaryStem(const std::string& destination) {
  const size_t slash = destination.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : destination.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
  return directory + "." + name.substr(0, kMaxTemporaryStem) + "." + std::to_string(getpid()) + "-";
}

std::string TemporaryName(const std::string& stem, unsigned number) {
  return stem + std::to_string(number) + ".tmp";
}

// The name under which the system reaches the file open at fd.
std::string OpenFileName(int fd) {
  char name[32];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  return name;
}

class AtomicOutputFile final : public OutputFile {
 public:
  // An empty temporary name: the file has none yet (O_TMPFILE) and gets one only at Commit.
  AtomicOutputFile(int fd, std::string temporary, std::string destination, std::string shown,
                   unsigned sequence)
      : fd_(fd),
        temporary_(std::move(temporary)),
        destination_(std::move(destination)),
        shown_(std::move(shown)),
        sequence_(sequence) {
    buffer_.reserve(kBufferSize);
  }

  ~AtomicOutputFile() override {
    if (fd_ >= 0) Discard();
  }

  void Write(std::span<const uint8_t> bytes) override {
    ThrowIfBreakRequested();
    if (fd_ < 0) ThrowSystemError(shown_, EBADF);
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
      WriteThrough(bytes);
    } else {
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
  }

  void Commit() override {
    if (committed_) return;
    ThrowIfBreakRequested();
    if (fd_ < 0) ThrowSystemError(shown_, EBADF);
    // No fsync: the rename is what keeps readers from a torn file and an older file whole, and
    // a flush to the disk per song made a batch cost twenty times what copying the files costs.
    // Errors of writing show at write and close; surviving a power cut was never promised.
    Flush();
    if (temporary_.empty()) {
      CommitUnnamed();
    } else {
      CommitNamed();
    }
    committed_ = true;
  }

 private:
  void CommitNamed() {
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) {
      int error = errno;
      unlink(temporary_.c_str());
      ThrowSystemError(shown_, error);
    }
    if (rename(temporary_.c_str(), destination_.c_str()) != 0) {
      int error = errno;
      unlink(temporary_.c_str());
      ThrowSystemError(shown_, error);
    }
  }

  // The file gets its name in one step; it stays open until then, since closing it would let it
  // go. A file that took the name meanwhile is replaced as a rename would replace it.
  void CommitUnnamed() {
    const std::string self = OpenFileName(fd_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, destination_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno != EEXIST) Fail(errno);
      LinkUnderTemporaryName(self);
      if (rename(temporary_.c_str(), destination_.c_str()) != 0) Fail(errno);
      temporary_.clear();
    }
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) ThrowSystemError(shown_, errno);
  }

  void LinkUnderTemporaryName(const std::string& self) {
    const std::string stem = TemporaryStem(destination_);
    for (unsigned attempt = 0;; ++attempt) {
      std::string temporary = TemporaryName(stem, sequence_ + attempt);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = std::move(temporary);
        return;
      }
      if (errno != EEXIST || attempt >= kMaxTemporaryAttempts) Fail(errno);
    }
  }

  void Flush() {
    if (buffer_.empty()) return;
    WriteThrough(buffer_);
    buffer_.clear();
  }

  void WriteThrough(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
      if (written < 0) {
        if (errno == EINTR) {
          ThrowIfBreakRequested();
          continue;
        }
        Fail(errno);
      }
      if (written == 0) Fail(ENOSPC);
      done += static_cast<size_t>(written);
    }
  }

  // An unnamed file goes with its descriptor; a named one is removed.
  void Discard() {
    close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
  }

  // The temporary file goes at once, so that a caller who keeps this object after the error
  // leaves nothing behind either.
  [[noreturn]] void Fail(int error) {
    Discard();
    ThrowSystemError(shown_, error);
  }

  int fd_;
  std::string temporary_;
  std::string destination_;  // the file that is replaced: symbolic links followed
  std::string shown_;
  unsigned sequence_;
  std::vector<uint8_t> buffer_;
  bool committed_ = false;
};

// The file that a plain create would write into: an existing target with its links followed, or
// the target itself. Refuses a target that could not be overwritten in place: a rename would
// replace a read-only file silently.
std::string DestinationFor(const std::string& target, mode_t& existingMode, bool& exists) {
  struct stat status {};
  exists = stat(target.c_str(), &status) == 0;
  if (!exists) return target;
  if (S_ISDIR(status.st_mode)) ThrowSystemError(target, EISDIR);
  // Write bits first: the access test alone lets a privileged user through.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) ThrowSystemError(target, EACCES);
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) ThrowSystemError(target, errno);
  existingMode = status.st_mode & 0777;
  char real[PATH_MAX];
  return realpath(target.c_str(), real) != nullptr ? std::string(real) : target;
}

// A file without a name in the destination's directory, or -1 where the system or the file
// system offers none.
int CreateUnnamed(const std::string& destination, const std::string& target) {
  const size_t slash = destination.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : destination.substr(0, slash + 1);
  // Mode 0666 lets the umask decide, as for a plain create.
  int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  // What a plain create would meet as well is reported now; anything else means no O_TMPFILE.
  if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS || errno == ENOSPC ||
      errno == EDQUOT) {
    ThrowSystemError(target, errno);
  }
  return -1;
}

}  // namespace

std::unique_ptr<OutputFile> CreateAtomicOutput(const std::string& target, unsigned sequence,
                                               bool unnamedTemporaries) {
  mode_t existingMode = 0;
  bool exists = false;
  std::string destination = DestinationFor(target, existingMode, exists);
  if (destination.empty() || destination.back() == '/') ThrowSystemError(target, EISDIR);

  // A new file needs no temporary name at all: it is written without one and named when complete.
  if (!exists && unnamedTemporaries) {
    int fd = CreateUnnamed(destination, target);
    if (fd >= 0) {
      return std::make_unique<AtomicOutputFile>(fd, std::string(), std::move(destination), target,
                                                sequence);
    }
  }
  const std::string stem = TemporaryStem(destination);
  for (unsigned attempt = 0;; ++attempt) {
    std::string temporary = TemporaryName(stem, sequence + attempt);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) fchmod(fd, existingMode);
      return std::make_unique<AtomicOutputFile>(fd, std::move(temporary), std::move(destination),
                                                target, sequence);
    }
    if (errno != EEXIST || attempt >= kMaxTemporaryAttempts) ThrowSystemError(target, errno);
  }
}

}  // namespace fmwiden
