#include "console/posix/atomic_output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "console/posix/break_signal.h"

namespace fmwiden {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Leaves room for the temporary name's prefix and suffix within the system's name limit.
constexpr size_t kMaxTemporaryStem = 200;

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error));
}

class AtomicOutputFile final : public OutputFile {
 public:
  AtomicOutputFile(int fd, std::string temporary, std::string destination, std::string shown)
      : fd_(fd),
        temporary_(std::move(temporary)),
        destination_(std::move(destination)),
        shown_(std::move(shown)) {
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
    committed_ = true;
  }

 private:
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

  void Discard() {
    close(fd_);
    fd_ = -1;
    unlink(temporary_.c_str());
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

}  // namespace

std::unique_ptr<OutputFile> CreateAtomicOutput(const std::string& target, unsigned sequence) {
  mode_t existingMode = 0;
  bool exists = false;
  std::string destination = DestinationFor(target, existingMode, exists);

  size_t slash = destination.rfind('/');
  std::string directory = slash == std::string::npos ? "" : destination.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
  if (name.empty()) ThrowSystemError(target, EISDIR);

  // Hidden, so that no song search finds it while it grows.
  std::string stem =
      directory + "." + name.substr(0, kMaxTemporaryStem) + "." + std::to_string(getpid()) + "-";
  for (unsigned attempt = 0;; ++attempt) {
    std::string temporary = stem + std::to_string(sequence + attempt) + ".tmp";
    // Mode 0666 lets the umask decide, as for a plain create.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) fchmod(fd, existingMode);
      return std::make_unique<AtomicOutputFile>(fd, std::move(temporary), std::move(destination),
                                                target);
    }
    if (errno != EEXIST || attempt >= 100) ThrowSystemError(target, errno);
  }
}

}  // namespace fmwiden
