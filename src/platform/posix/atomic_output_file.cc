#include "platform/posix/atomic_output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shared/atomic_output.h"
#include "platform/shared/breaks.h"

namespace fmwiden {
namespace {

// Leaves room for the temporary name's prefix and suffix within the system's name limit.
constexpr size_t kMaxTemporaryStem = 200;
constexpr unsigned kMaxTemporaryAttempts = 100;
constexpr size_t kCopyBlock = 16 * 1024;

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error), FileAccess::kWrite);
}

// Beside the destination, hidden so that no song search finds it, with this process's number so
// that other runs choose other names.
Location TemporaryName(const OutputContext& context, const Location& destination, unsigned number) {
  const size_t slash = destination.name.rfind('/');
  const std::string name =
      slash == std::string::npos ? destination.name : destination.name.substr(slash + 1);
  return Beside(destination, "." + name.substr(0, kMaxTemporaryStem) + "." +
                                 std::to_string(context.processId) + "-" + std::to_string(number) +
                                 ".tmp");
}

// Where the symbolic links at at end: the name a rename replaces to write through them, found
// link by link rather than as an absolute path, which may be longer than the system takes. A
// relative link is read against the directory the link is in, as the system reads it.
Location ThroughLinks(Location at) {
  constexpr int kMaxLinks = 40;  // as the system follows them
  for (int link = 0; link < kMaxLinks; ++link) {
    struct stat status {};
    if (fstatat(at.directory, at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(status.st_mode)) {
      return at;
    }
    std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1,
                       '\0');
    const ssize_t length = readlinkat(at.directory, at.name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return at;
    target.resize(static_cast<size_t>(length));
    at = target.front() == '/' ? Location{AT_FDCWD, target} : Beside(at, target);
  }
  return at;
}

// The name under which the system reaches the file open at fd.
std::string OpenFileName(int fd) {
  char name[32];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  return name;
}

// Gives the unnamed file open at fd the name to: for a privileged process through the descriptor
// itself, which needs no /proc (a chroot has none), else through its name in /proc. Sets errno.
bool LinkOpenFile(const OutputContext& context, int fd, const Location& to) {
  if (context.user == 0 && linkat(fd, "", to.directory, to.name.c_str(), AT_EMPTY_PATH) == 0) {
    return true;
  }
  if (context.user == 0 && (errno == EEXIST || !context.procFileNames)) return false;
  return linkat(AT_FDCWD, OpenFileName(fd).c_str(), to.directory, to.name.c_str(),
                AT_SYMLINK_FOLLOW) == 0;
}

// Whether this process may write the file, by its mode bits: the bits alone, since a privileged
// user passes every access test and a rename would replace a read-only file silently.
bool Writable(const struct stat& status, const OutputContext& context) {
  if (context.user == 0) return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (status.st_uid == context.user) return (status.st_mode & S_IWUSR) != 0;
  bool member = status.st_gid == context.group;
  for (gid_t group : context.groups) member = member || group == status.st_gid;
  return (status.st_mode & (member ? S_IWGRP : S_IWOTH)) != 0;
}

// Why a file with this status may not be replaced by a rename: it is a directory, it is no regular
// file, it is the source or another input of the run. None when it may.
std::optional<std::string> RefusalOf(const struct stat& status,
                                     const std::optional<FileIdentity>& source,
                                     std::span<const FileIdentity> inputs) {
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(status.st_mode)) return kNotRegularFile;
  const FileIdentity identity{static_cast<uint64_t>(status.st_dev),
                              static_cast<uint64_t>(status.st_ino)};
  if (source && *source == identity) return kLeadsToSource;
  if (std::find(inputs.begin(), inputs.end(), identity) != inputs.end()) return kLeadsToInput;
  return std::nullopt;
}

// What stands at path by now must be replaceable by a rename: nothing, or a file RefusalOf
// allows. The reason it is not, or none. status: what stands there, when something does.
std::optional<std::string> Unreplaceable(const Location& path,
                                         const std::optional<FileIdentity>& source,
                                         std::span<const FileIdentity> inputs,
                                         struct stat* status = nullptr) {
  struct stat found {};
  if (status == nullptr) status = &found;
  if (fstatat(path.directory, path.name.c_str(), status, 0) != 0) {
    status->st_mode = 0;
    if (errno == ENOENT) return std::nullopt;
    return std::strerror(errno);
  }
  return RefusalOf(*status, source, inputs);
}

// The temporary file of an output on this system: without a name (O_TMPFILE) where the system
// offers it, else under a hidden name beside the target.
class PosixTemporaryOutput final : public TemporaryOutput {
 public:
  PosixTemporaryOutput(OutputContext& context, std::string shown, Location destination, bool exists,
                       std::optional<FileIdentity> source, std::span<const FileIdentity> inputs)
      : context_(context),
        shown_(std::move(shown)),
        destination_(std::move(destination)),
        exists_(exists),
        source_(source),
        inputs_(inputs.begin(), inputs.end()) {}
  ~PosixTemporaryOutput() override { Discard(); }
  PosixTemporaryOutput(const PosixTemporaryOutput&) = delete;
  PosixTemporaryOutput& operator=(const PosixTemporaryOutput&) = delete;

  mode_t mode = 0666;  // given at creation; the umask applies, except to a replaced file's
  bool keepMode = false;
  uid_t owner = 0;
  gid_t ownerGroup = 0;

  void WriteOut(std::span<const uint8_t> bytes) override {
    if (fd_ < 0) Open();
    size_t done = 0;
    while (done < bytes.size()) {
      // Past the process's file size limit (ulimit -f) the write fails with EFBIG, since SIGXFSZ
      // is ignored (platform.cc): "File too large", for this file alone.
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

  void PutInPlace() override {
    if (fd_ < 0) Open();
    if (temporary_.name.empty()) {
      PutUnnamedInPlace();
    } else {
      PutNamedInPlace();
    }
  }

  // An unnamed file goes with its descriptor; a named one is removed.
  void Discard() noexcept override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.name.empty()) unlinkat(temporary_.directory, temporary_.name.c_str(), 0);
    temporary_.name.clear();
  }

 private:
  void Open() {
    if (context_.unnamedTemporaries) {
      const Location directory = ParentOf(destination_);
      fd_ = openat(directory.directory, directory.name.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                   mode);
      // What a plain create would meet as well is reported now; anything else means that the
      // file system offers no unnamed files.
      if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS ||
                      errno == ENOSPC || errno == EDQUOT)) {
        Fail(errno);
      }
    }
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
      Location temporary = TemporaryName(context_, destination_, context_.sequence++);
      fd_ = openat(temporary.directory, temporary.name.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0) {
        temporary_ = std::move(temporary);
      } else if (errno != EEXIST || attempt >= kMaxTemporaryAttempts) {
        Fail(errno);
      }
    }
    if (exists_) TakeOverOwnerAndMode();
  }

  // A replaced file keeps its owner where this process may give it, and its mode.
  void TakeOverOwnerAndMode() {
    if (context_.user == 0 && (owner != context_.user || ownerGroup != context_.group) &&
        fchown(fd_, owner, ownerGroup) != 0) {
      Fail(errno);
    }
    if (keepMode && (mode & context_.umask) != 0 && fchmod(fd_, mode) != 0) Fail(errno);
  }

  // What stands at the name by now must be replaceable. A file that took a name found free (one
  // planted while a question waited) is an existing output: refused when this process could not
  // write it, else its mode and owner are kept.
  void CheckDestination() {
    struct stat status {};
    if (auto reason = Unreplaceable(destination_, source_, inputs_, &status)) Fail(*reason);
    if (exists_ || status.st_mode == 0) return;
    if (!Writable(status, context_)) Fail(EACCES);
    mode = status.st_mode & 0777;
    keepMode = true;
    owner = status.st_uid;
    ownerGroup = status.st_gid;
    exists_ = true;
    TakeOverOwnerAndMode();
    // The file was made with another mode than this one.
    if (fchmod(fd_, mode) != 0) Fail(errno);
  }

  void PutNamedInPlace() {
    CheckDestination();
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) Fail(errno);
    if (!RenameTemporary()) Fail(errno);
    temporary_.name.clear();
  }

  // A new file gets its name in one step; it stays open until then, since closing it would let it
  // go. A replacement, or a new file whose name something took meanwhile, gets a hidden name
  // first, and then the name at once.
  void PutUnnamedInPlace() {
    bool placed = false;
    if (!exists_) {
      placed = LinkOpenFile(context_, fd_, destination_);
      if (!placed && errno != EEXIST) Fail(errno);
    }
    if (!placed) {
      CheckDestination();
      LinkUnderTemporaryName();
      if (!RenameTemporary()) Fail(errno);
      temporary_.name.clear();
    }
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) Fail(errno);
  }

  bool RenameTemporary() const {
    return renameat(temporary_.directory, temporary_.name.c_str(), destination_.directory,
                    destination_.name.c_str()) == 0;
  }

  void LinkUnderTemporaryName() {
    for (unsigned attempt = 0;; ++attempt) {
      Location temporary = TemporaryName(context_, destination_, context_.sequence++);
      if (LinkOpenFile(context_, fd_, temporary)) {
        temporary_ = std::move(temporary);
        return;
      }
      if (errno != EEXIST || attempt >= kMaxTemporaryAttempts) Fail(errno);
    }
  }

  [[noreturn]] void Fail(int error) { ThrowSystemError(shown_, error); }
  [[noreturn]] void Fail(const std::string& reason) {
    throw FileError(shown_, reason, FileAccess::kWrite);
  }

  OutputContext& context_;
  std::string shown_;
  Location destination_;  // the file that is replaced: symbolic links followed
  bool exists_;
  std::optional<FileIdentity> source_;
  std::vector<FileIdentity> inputs_;
  int fd_ = -1;
  Location temporary_;  // its name empty while the file has no name
};

// The process number in a temporary name ".<name>.<pid>-<n>.tmp"; none when the name is not one.
std::optional<pid_t> TemporaryOwner(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_suffix(kSuffix.size());
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || !digits(name.substr(dash + 1))) return std::nullopt;
  const size_t dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || dot == 0 || !digits(name.substr(dot + 1, dash - dot - 1))) {
    return std::nullopt;
  }
  const long long pid = std::stoll(std::string(name.substr(dot + 1, dash - dot - 1)));
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

void RemoveStaleTemporaries(const OutputContext& context, const Location& directory) {
  const int fd = openat(directory.directory, directory.name.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    const std::optional<pid_t> owner = TemporaryOwner(entry->d_name);
    if (!owner || *owner == context.processId) continue;
    if (kill(*owner, 0) == 0 || errno != ESRCH) continue;
    struct stat status {};
    if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      unlinkat(fd, entry->d_name, 0);
    }
  }
  closedir(listing);
}

OutputContext::OutputContext() {
  procFileNames = access("/proc/self/fd", X_OK) == 0;
  processId = getpid();
  umask = ::umask(022);
  ::umask(umask);
  user = geteuid();
  group = getegid();
  unnamedTemporaries = procFileNames || user == 0;
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    groups.resize(static_cast<size_t>(count));
    groups.resize(static_cast<size_t>(std::max(0, getgroups(count, groups.data()))));
  }
}

std::unique_ptr<OutputFile> CreateAtomicOutput(OutputContext& context, std::string target,
                                               Location at, const struct stat* entry,
                                               const InputFile* source,
                                               std::span<const FileIdentity> inputs) {
  struct stat status {};
  bool exists = entry != nullptr;
  if (exists) status = *entry;
  const bool directoryName = at.name.empty() || target.empty() || target.back() == '/';
  Location destination = std::move(at);
  if (exists && S_ISLNK(status.st_mode)) {
    // A link to nothing is replaced as nothing would be; a link to a file, through it.
    exists = fstatat(destination.directory, destination.name.c_str(), &status, 0) == 0;
    if (exists) destination = ThroughLinks(std::move(destination));
  }
  const std::optional<FileIdentity> from = source ? source->Identity() : std::nullopt;
  AtomicOutputStart start{target, std::nullopt, false, std::strerror(EBADF)};
  auto temporary = std::make_unique<PosixTemporaryOutput>(context, std::move(target), destination,
                                                          exists, from, inputs);
  if (from) temporary->mode = from->permissions & 0777;
  if (directoryName) {
    start.refusal = std::strerror(EISDIR);
  } else if (exists) {
    start.refusal = RefusalOf(status, from, inputs);
    start.replacesSource = start.refusal == kLeadsToSource;
    if (!start.refusal && !Writable(status, context)) start.refusal = std::strerror(EACCES);
    temporary->mode = status.st_mode & 0777;
    temporary->keepMode = true;
    temporary->owner = status.st_uid;
    temporary->ownerGroup = status.st_gid;
  }
  return MakeAtomicOutput(std::move(start), std::move(temporary), context.buffer);
}

void ReplaceWithLink(OutputContext& context, const std::string& shownFrom, const Location& from,
                     const std::string& shownTo, const Location& to,
                     std::span<const FileIdentity> inputs) {
  struct stat status {};
  if (fstatat(from.directory, from.name.c_str(), &status, 0) != 0) {
    const int error = errno;
    // A link to nothing holds nothing to keep.
    if (error == ENOENT &&
        fstatat(from.directory, from.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
      return;
    }
    ThrowSystemError(shownFrom, error);
  }
  if (!S_ISREG(status.st_mode)) throw FileError(shownFrom, kNotRegularFile, FileAccess::kWrite);
  const Location destination = ThroughLinks(to);
  if (auto reason = Unreplaceable(destination, std::nullopt, inputs))
    throw FileError(shownTo, *reason, FileAccess::kWrite);
  for (unsigned attempt = 0;; ++attempt) {
    const Location temporary = TemporaryName(context, destination, context.sequence++);
    if (linkat(from.directory, from.name.c_str(), temporary.directory, temporary.name.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
      // Checked again at the last moment: a link planted meanwhile must not lead to an input.
      std::optional<std::string> reason = Unreplaceable(destination, std::nullopt, inputs);
      if (reason || renameat(temporary.directory, temporary.name.c_str(), destination.directory,
                             destination.name.c_str()) != 0) {
        const int error = errno;
        unlinkat(temporary.directory, temporary.name.c_str(), 0);
        if (reason) throw FileError(shownTo, *reason, FileAccess::kWrite);
        ThrowSystemError(shownTo, error);
      }
      return;
    }
    if (errno == EEXIST && attempt < kMaxTemporaryAttempts) continue;
    if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
      ThrowSystemError(shownTo, errno);
    }
    break;
  }
  // No second name to be had: a copy, block by block.
  const int in = openat(from.directory, from.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) ThrowSystemError(shownFrom, errno);
  try {
    struct stat existing {};
    const bool there = fstatat(destination.directory, destination.name.c_str(), &existing,
                               AT_SYMLINK_NOFOLLOW) == 0;
    std::unique_ptr<OutputFile> output = CreateAtomicOutput(
        context, shownTo, destination, there ? &existing : nullptr, nullptr, inputs);
    std::vector<uint8_t> block(kCopyBlock);  // not on the stack, which may be small
    for (;;) {
      const ssize_t got = read(in, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ThrowSystemError(shownFrom, errno);
      if (got == 0) break;
      output->Write(std::span<const uint8_t>(block.data(), static_cast<size_t>(got)));
    }
    output->Commit();
  } catch (...) {
    close(in);
    throw;
  }
  close(in);
}

}  // namespace fmwiden
