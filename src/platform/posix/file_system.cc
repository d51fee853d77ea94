#include "platform/posix/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "platform/posix/system_calls.h"
#include "platform/shared/breaks.h"
#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

// A file up to this size is read whole, with one read, when it is first read from; a larger one
// piece by piece where it is read.
constexpr uint64_t kWholeFileLimit = 1024 * 1024;
// Seconds within which a file's status-change time may lie in the same tick of its file system's
// clock as a rewrite that follows (coarse clocks, a server's clock a little off).
constexpr time_t kSameTickMargin = 2;

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error));
}

// A limit of the process or the system is said as such, not as a name that leads nowhere: out of
// memory ends the run as everywhere, out of descriptors fails with the system's words ("Too many
// open files").
void ThrowIfOutOfResources(const std::string& path, int error) {
  if (error == ENOMEM) throw std::bad_alloc();
  if (error == EMFILE || error == ENFILE) ThrowSystemError(path, error);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A file changed just before it was opened can be rewritten once more within the same tick of the
// file system's clock, with the same size, and its times would not tell.
bool ChangedLately(const struct stat& status) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return StatusChangeTime(status).tv_sec + kSameTickMargin >= now.tv_sec;
}

class PosixInputFile final : public InputFile {
 public:
  // status: the file's as it was opened. pool: a buffer lent for the file's bytes, given back
  // when the file is closed.
  // changedLately: the file's bytes are compared once more when it is checked (ChangedLately).
  PosixInputFile(int fd, std::string path, std::string absolute, Location at,
                 const struct stat& status, std::vector<uint8_t>& pool, bool changedLately)
      : fd_(fd),
        path_(std::move(path)),
        absolute_(std::move(absolute)),
        at_(std::move(at)),
        status_(status),
        pool_(pool),
        changedLately_(changedLately) {
    bytes_.swap(pool_);
  }
  ~PosixInputFile() override {
    close(fd_);
    bytes_.swap(pool_);
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  // Never past the size the file had when it was opened: a file that grows meanwhile is not
  // followed to the end of the disk.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    ThrowIfBreakRequested();
    if (!loaded_ && Length() <= kWholeFileLimit) Load();
    if (offset >= Length()) return 0;
    buffer = buffer.first(std::min<uint64_t>(buffer.size(), Length() - offset));
    if (loaded_) {
      if (offset >= bytes_.size()) return 0;
      const size_t count = std::min<uint64_t>(buffer.size(), bytes_.size() - offset);
      std::memcpy(buffer.data(), bytes_.data() + offset, count);
      return count;
    }
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t got = Read(buffer.subspan(done), offset + done);
      if (got == 0) break;
      done += static_cast<size_t>(got);
      // A short read up to the end the file had spares the read that would only say so.
      if (done < buffer.size() && offset + done >= Length()) break;
    }
    return done;
  }

  std::string Path() const override { return path_; }
  std::optional<FileIdentity> Identity() const override {
    return FileIdentity{static_cast<uint64_t>(status_.st_dev),
                        static_cast<uint64_t>(status_.st_ino),
                        static_cast<uint32_t>(status_.st_mode & 07777), absolute_};
  }
  std::optional<uint64_t> Size() const override { return Length(); }

  // The name's file now against the opened file as it was opened: the same file, so its size and
  // times are the opened file's too. The status-change time counts as well, since a rewritten
  // file can be given back its modification time (touch -d), not its status-change time.
  void CheckUnchanged() override {
    ThrowIfBreakRequested();
    struct stat now {};
    if (fstatat(at_.directory, at_.name.c_str(), &now, 0) != 0 || now.st_dev != status_.st_dev ||
        now.st_ino != status_.st_ino || now.st_size != status_.st_size ||
        !SameTime(ModificationTime(now), ModificationTime(status_)) ||
        !SameTime(StatusChangeTime(now), StatusChangeTime(status_)) || !SameBytesAsRead()) {
      throw FileError(path_, "the file changed while it was converted");
    }
  }

 private:
  uint64_t Length() const { return static_cast<uint64_t>(status_.st_size); }

  // The file as it was opened, in one read; a file that shrank meanwhile gives what it has.
  void Load() {
    bytes_.resize(Length());
    size_t done = 0;
    while (done < bytes_.size()) {
      const ssize_t got = Read(std::span(bytes_).subspan(done), -1);
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    bytes_.resize(done);
    loaded_ = true;
  }

  // A file read whole and changed lately is read once more (from the page cache, as a rule) and
  // compared; a file read in pieces is not.
  bool SameBytesAsRead() {
    if (!changedLately_ || !loaded_) return true;
    std::vector<uint8_t> again(bytes_.size() + 1);
    size_t done = 0;
    while (done < again.size()) {
      const ssize_t got = Read(std::span(again).subspan(done), static_cast<int64_t>(done));
      done += static_cast<size_t>(got);
      // A regular file reads short only at its end.
      if (got == 0 || done < again.size()) break;
    }
    return done == bytes_.size() && std::memcmp(again.data(), bytes_.data(), done) == 0;
  }

  // offset -1: from where the last read ended.
  ssize_t Read(std::span<uint8_t> buffer, int64_t offset) {
    for (;;) {
      const ssize_t got = offset < 0 ? read(fd_, buffer.data(), buffer.size())
                                     : pread(fd_, buffer.data(), buffer.size(), offset);
      if (got >= 0) return got;
      if (errno != EINTR) ThrowSystemError(path_, errno);
      ThrowIfBreakRequested();
    }
  }

  int fd_;
  std::string path_;
  std::string absolute_;
  Location at_;  // where the system finds path_
  struct stat status_;
  std::vector<uint8_t>& pool_;
  std::vector<uint8_t> bytes_;
  bool loaded_ = false;
  bool changedLately_;
};

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// The entry's type as the directory tells it; a link, or a file system that does not tell, needs a
// look at the file itself. A hidden name (beginning with ".") is found only when named exactly.
bool Admitted(DIR* directory, const dirent& entry, SearchMask mask, bool wildcards) {
  std::string_view name = entry.d_name;
  if (name == "." || name == "..") return false;
  if (mask == SearchMask::kEverything) return true;
  if (name.front() == '.' && wildcards) return false;
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return fstatat(dirfd(directory), entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

// The directory a path's last component is in, as the directory's listing is held under.
std::string DirectoryKey(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

PosixFileSystem::PosixFileSystem(Charset nameEncoding)
    : nameEncoding_(nameEncoding),
      caseVariants_(nameEncoding, [this](const std::string& path) { return Locate(path); }) {}

PosixFileSystem::~PosixFileSystem() {
  for (const HeldDirectory& held : held_) close(held.fd);
  if (currentHandle_ >= 0) close(currentHandle_);
}

int PosixFileSystem::CurrentHandle() {
  if (currentHandle_ == kNotOpened) {
    currentHandle_ = OpenDirectoryHandle(AT_FDCWD, ".");
    if (currentHandle_ < 0) currentHandle_ = kUnavailable;
  }
  return currentHandle_ >= 0 ? currentHandle_ : AT_FDCWD;
}

const std::string* PosixFileSystem::CurrentText() {
  if (!currentDirectory_) {
    // Opened first: a directory moved between the two is at worst shown by its newer name.
    CurrentHandle();
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return nullptr;
      buffer.resize(buffer.size() * 2);
    }
    currentDirectory_ = buffer.data();
  }
  return &*currentDirectory_;
}

// The held directory whose path is the longest beginning of the absolute path (at a "/"), else the
// current one for a path under it; the root and what lies elsewhere are named as they are.
Location PosixFileSystem::Locate(std::string_view given) {
  if (given.empty()) return {CurrentHandle(), std::string(given)};
  // A relative path too may lie in a held directory ("out/SONG.RES" with /Oout).
  std::string absolute;
  if (given.front() != '/') {
    const std::string* current = CurrentText();
    if (current == nullptr) return {CurrentHandle(), std::string(given)};
    absolute = SystemAbsolutePath(given, *current);
  }
  const std::string_view path = absolute.empty() ? given : std::string_view(absolute);
  int directory = AT_FDCWD;
  size_t length = 0;
  const auto consider = [&](const std::string& held, int fd) {
    if (held.size() <= 1 || held.size() <= length || !path.starts_with(held)) return;
    if (path.size() > held.size() && path[held.size()] != '/') return;
    directory = fd;
    length = held.size();
  };
  if (const std::string* current = CurrentText()) consider(*current, CurrentHandle());
  for (const HeldDirectory& held : held_) consider(held.path, held.fd);
  if (directory == AT_FDCWD) return {AT_FDCWD, std::string(path)};
  std::string_view rest = path.substr(length);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return {directory, rest.empty() ? std::string(".") : std::string(rest)};
}

std::string PosixFileSystem::Absolute(std::string_view path) {
  const std::string* current = CurrentText();
  return current ? SystemAbsolutePath(path, *current) : std::string();
}

int PosixFileSystem::LookAt(const std::string& path, struct stat* status, bool followLinks) {
  const Location at = Locate(path);
  return fstatat(at.directory, at.name.c_str(), status, followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
}

std::string PosixFileSystem::Resolve(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  const std::vector<std::string_view> components = NativeComponents(path);
  const bool endsWithSeparator = !components.empty() && path.back() == '/';
  std::string parent = absolute ? "/" : "";
  for (size_t i = 0; i + 1 < components.size(); ++i) parent = Join(parent, components[i]);
  const std::string spelled = components.empty() ? parent : Join(parent, components.back());

  // A path that exists as spelled is its own answer, whatever other spellings its directories
  // hold: one look-up for nearly every path.
  struct stat status {};
  if (components.empty() || LookAt(spelled, &status, false) == 0) {
    return endsWithSeparator ? spelled + '/' : spelled;
  }
  // Next most often only the last component is missing: a new file in an existing directory.
  std::string resolved = absolute ? "/" : "";
  size_t next = 0;
  const struct stat* known = nullptr;  // what the look-up in resolved needs to know of it
  if (components.size() > 1 && LookAt(parent, &status, false) == 0) {
    resolved = parent;
    next = components.size() - 1;
    if (!S_ISLNK(status.st_mode)) known = &status;
  }
  bool asSpelled = true;  // resolved is the path as given so far
  bool onDisk = true;     // every component so far exists; once one does not, the rest is kept
  for (size_t i = next; i < components.size(); ++i) {
    std::string candidate = Join(resolved, components[i]);
    const bool knownMissing = asSpelled && i + 1 == components.size();
    if (onDisk && (knownMissing || LookAt(candidate, &status, false) != 0)) {
      auto variant = caseVariants_.Find(resolved.empty() ? "." : resolved, components[i], known);
      if (variant) {
        candidate = Join(resolved, *variant);
        asSpelled = false;
      } else {
        onDisk = false;
      }
    }
    resolved = std::move(candidate);
    known = nullptr;
  }
  if (endsWithSeparator) resolved += '/';
  return resolved;
}

std::string PosixFileSystem::ResolvePath(std::string_view path) {
  ThrowIfBreakRequested();
  return Resolve(path);
}

std::string PosixFileSystem::CurrentDirectory() {
  ThrowIfBreakRequested();
  const std::string* current = CurrentText();
  if (current == nullptr) ThrowSystemError(".", errno);
  return *current;
}

std::string PosixFileSystem::MakeAbsolute(std::string_view path, std::string_view cwd) {
  return SystemAbsolutePath(path, cwd);
}

bool PosixFileSystem::HoldDirectory(std::string_view path) {
  ThrowIfBreakRequested();
  const std::string resolved = Resolve(path);
  const Location at = Locate(resolved);
  const int fd = OpenDirectoryHandle(at.directory, at.name.c_str());
  // A directory this process may write into but not read, where no handle can be had without
  // reading it, is named by its path.
  if (fd < 0) {
    ThrowIfOutOfResources(resolved, errno);
    struct stat status {};
    return errno == EACCES && LookAt(resolved, &status, true) == 0 && S_ISDIR(status.st_mode);
  }
  const std::string* current = CurrentText();
  std::string held = SystemAbsolutePath(resolved, current ? *current : "/");
  if (held.size() > 1 && held.back() == '/') held.pop_back();
  // Only the directory in force is held: a later /O replaces an earlier one, so a command line
  // of many /O keeps one descriptor, not one each.
  for (const HeldDirectory& former : held_) close(former.fd);
  held_.clear();
  held_.push_back({std::move(held), fd});
  return true;
}

std::string PosixFileSystem::PathNow(std::string_view path) {
  const HeldDirectory* under = nullptr;
  for (const HeldDirectory& held : held_) {
    if (held.path.size() <= 1 || !path.starts_with(held.path)) continue;
    if (path.size() > held.path.size() && path[held.path.size()] != '/') continue;
    if (under == nullptr || held.path.size() > under->path.size()) under = &held;
  }
  if (under == nullptr) return std::string(path);
  const std::optional<std::string> now = PathOfOpenDirectory(under->fd);
  if (!now) return std::string(path);
  return *now + std::string(path.substr(under->path.size()));
}

// One look where the name is there as spelled, as the names the run found are.
std::optional<FileIdentity> PosixFileSystem::IdentityOf(std::string_view path) {
  ThrowIfBreakRequested();
  std::string name(path);
  struct stat status {};
  if (LookAt(name, &status, true) != 0) {
    if (errno != ENOENT) return std::nullopt;
    name = Resolve(path);
    if (LookAt(name, &status, true) != 0) return std::nullopt;
  }
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                      static_cast<uint32_t>(status.st_mode & 07777), Absolute(name)};
}

std::vector<std::string> PosixFileSystem::FindFiles(std::string_view pattern, SearchMask mask) {
  ThrowIfBreakRequested();
  const size_t slash = pattern.rfind('/');
  const std::string_view dir = slash == std::string_view::npos ? "" : pattern.substr(0, slash + 1);
  const std::string_view last = pattern.substr(dir.size());
  const std::string directory = dir.empty() ? "" : Resolve(dir);
  const bool wildcards = HasWildcards(last);

  std::vector<std::string> found;
  DIR* listing = OpenListing(Locate(directory.empty() ? "." : directory));
  if (listing == nullptr) {
    // Out of memory or of descriptors is the run's limit, not a folder without matches.
    ThrowIfOutOfResources(directory.empty() ? "." : directory, errno);
    return found;
  }
  while (const dirent* entry = readdir(listing)) {
    if (MatchesPattern(entry->d_name, last, nameEncoding_) &&
        Admitted(listing, *entry, mask, wildcards)) {
      found.emplace_back(entry->d_name);
    }
  }
  closedir(listing);
  std::sort(found.begin(), found.end());
  return found;
}

bool PosixFileSystem::IsDirectory(std::string_view path) {
  ThrowIfBreakRequested();
  struct stat status {};
  return LookAt(Resolve(path), &status, true) == 0 && S_ISDIR(status.st_mode);
}

// The name as given first: a name found by a directory search opens as it is. The file is opened
// before anything is known of it, without waiting (a FIFO) and without taking a terminal, and the
// descriptor decides: nothing is read from what is no regular file.
std::unique_ptr<InputFile> PosixFileSystem::OpenForReading(std::string_view path) {
  ThrowIfBreakRequested();
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  std::string name(path);
  Location at = Locate(name);
  int fd = openat(at.directory, at.name.c_str(), kFlags);
  int error = errno;
  if (fd < 0 && error == ENOENT) {
    if (std::string resolved = Resolve(path); resolved != name) {
      name = std::move(resolved);
      at = Locate(name);
      fd = openat(at.directory, at.name.c_str(), kFlags);
      error = errno;
    }
  }
  if (fd < 0) {
    struct stat status {};
    // A socket cannot be opened at all: it is no file either.
    if (error == ENXIO && fstatat(at.directory, at.name.c_str(), &status, 0) == 0 &&
        !S_ISREG(status.st_mode)) {
      throw FileError(name, kNotRegularFile);
    }
    ThrowSystemError(name, error);
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = errno;
    close(fd);
    if (S_ISDIR(status.st_mode)) ThrowSystemError(name, EISDIR);
    if (status.st_mode != 0) throw FileError(name, kNotRegularFile);
    ThrowSystemError(name, error);
  }
  std::string absolute = Absolute(name);
  return std::make_unique<PosixInputFile>(fd, std::move(name), std::move(absolute), std::move(at),
                                          status, inputBuffer_, ChangedLately(status));
}

OutputContext& PosixFileSystem::Output() {
  if (!output_) output_.emplace(nameEncoding_);
  return *output_;
}

// The name is looked at once: as spelled when the last output was there already (the next one
// most likely is too), else in the held listing of its directory, which also tells a name spelled
// otherwise on disk, and says without a look at the disk that a name is free. Nothing on disk
// changes before the first write (the sweep of dead temporaries comes with it).
std::unique_ptr<OutputFile> PosixFileSystem::CreateAtomically(
    std::string_view path, const InputFile* source, std::span<const FileIdentity> inputs) {
  ThrowIfBreakRequested();
  OutputContext& context = Output();
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const bool ordinaryName = !name.empty() && name != "." && name != "..";
  if (outputsExisted_ && ordinaryName) {
    Location at = Locate(path);
    Occupancy occupancy = LookAtName(context.writer, at);
    if (occupancy.present || occupancy.look.failure) {
      return CreateAtomicOutput(context, std::string(path), std::move(at), std::move(occupancy),
                                Absolute(path), source, inputs);
    }
  }
  std::string target;
  if (ordinaryName) {
    const CaseVariants::Entry entry = caseVariants_.Lookup(DirectoryKey(path), name);
    if (entry.known) {
      target = path.substr(0, path.size() - name.size());
      target += entry.name.value_or(std::string(name));
      outputsExisted_ = entry.name.has_value();
      Location at = Locate(target);
      Occupancy occupancy = entry.name ? LookAtName(context.writer, at) : FreeName(at);
      std::string absolute = Absolute(target);
      return CreateAtomicOutput(context, std::move(target), std::move(at), std::move(occupancy),
                                std::move(absolute), source, inputs);
    }
  }
  target = Resolve(path);
  Location at = Locate(target);
  Occupancy occupancy = LookAtName(context.writer, at);
  outputsExisted_ = occupancy.present;
  std::string absolute = Absolute(target);
  return CreateAtomicOutput(context, std::move(target), std::move(at), std::move(occupancy),
                            std::move(absolute), source, inputs);
}

void PosixFileSystem::KeepBackup(std::string_view path, std::string_view backup,
                                 std::span<const FileIdentity> inputs) {
  ThrowIfBreakRequested();
  const std::string from = Resolve(path);
  const std::string to = Resolve(backup);
  fmwiden::KeepBackup(Output(), from, Locate(from), to, Locate(to), Absolute(to), inputs);
}

}  // namespace fmwiden
