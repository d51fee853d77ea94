#include "console/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "console/path_characters.h"
#include "console/paths.h"
#include "console/posix/atomic_output_file.h"
#include "console/posix/break_signal.h"

namespace fmwiden {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error));
}

class PosixInputFile final : public InputFile {
 public:
  // size: the file's size when it was opened.
  PosixInputFile(int fd, std::string path, uint64_t size)
      : fd_(fd), path_(std::move(path)), size_(size) {}
  ~PosixInputFile() override { close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    ThrowIfBreakRequested();
    size_t done = 0;
    while (done < buffer.size()) {
      ssize_t got =
          pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) {
          ThrowIfBreakRequested();
          continue;
        }
        ThrowSystemError(path_, errno);
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
      // A short read up to the end the file had spares the read that would only say so.
      if (done < buffer.size() && offset + done >= size_) break;
    }
    return done;
  }

 private:
  int fd_;
  std::string path_;
  uint64_t size_;
};

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// The entry's type as the directory tells it; a link, or a file system that does not tell, needs a
// look at the file itself. A hidden name (beginning with ".") is found only when named exactly.
bool Admitted(const std::string& directory, const dirent& entry, SearchMask mask, bool wildcards) {
  std::string_view name = entry.d_name;
  if (name == "." || name == "..") return false;
  if (mask == SearchMask::kEverything) return true;
  if (name.front() == '.' && wildcards) return false;
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return stat(Join(directory, name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string PosixFileSystem::Resolve(std::string_view path) {
  const bool absolute = !path.empty() && IsSeparator(path.front());
  const std::vector<std::string_view> components = PathComponents(path, names_);
  const bool endsWithSeparator = !components.empty() && EndsWithSeparator(path, names_);
  std::string parent = absolute ? "/" : "";
  for (size_t i = 0; i + 1 < components.size(); ++i) parent = Join(parent, components[i]);
  const std::string spelled = components.empty() ? parent : Join(parent, components.back());

  // A path that exists as spelled is its own answer, whatever other spellings its directories
  // hold: one look-up for nearly every path.
  struct stat status {};
  if (components.empty() || lstat(spelled.c_str(), &status) == 0) {
    return endsWithSeparator ? spelled + '/' : spelled;
  }
  // Next most often only the last component is missing: a new file in an existing directory.
  std::string resolved = absolute ? "/" : "";
  size_t next = 0;
  const struct stat* known = nullptr;  // what the look-up in resolved needs to know of it
  if (components.size() > 1 && lstat(parent.c_str(), &status) == 0) {
    resolved = parent;
    next = components.size() - 1;
    if (!S_ISLNK(status.st_mode)) known = &status;
  }
  bool asSpelled = true;  // resolved is the path as given so far
  bool onDisk = true;     // every component so far exists; once one does not, the rest is kept
  for (size_t i = next; i < components.size(); ++i) {
    std::string candidate = Join(resolved, components[i]);
    const bool knownMissing = asSpelled && i + 1 == components.size();
    if (onDisk && (knownMissing || lstat(candidate.c_str(), &status) != 0)) {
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
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) ThrowSystemError(".", errno);
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::vector<std::string> PosixFileSystem::FindFiles(std::string_view pattern, SearchMask mask) {
  ThrowIfBreakRequested();
  SplitParts parts = SplitPath(pattern, names_);
  std::string directory = parts.dir.empty() ? "" : Resolve(parts.dir);
  std::string last = parts.name + parts.ext;
  const bool wildcards = HasWildcards(last);

  std::vector<std::string> found;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = readdir(dir)) {
    if (MatchesPattern(entry->d_name, last, names_) &&
        Admitted(directory, *entry, mask, wildcards)) {
      found.emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

bool PosixFileSystem::IsDirectory(std::string_view path) {
  ThrowIfBreakRequested();
  struct stat status {};
  return stat(Resolve(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool PosixFileSystem::SameFile(std::string_view a, std::string_view b) {
  ThrowIfBreakRequested();
  // The second first: it is the new output file, which mostly does not exist yet.
  struct stat first {
  }, second{};
  return stat(Resolve(b).c_str(), &second) == 0 && stat(Resolve(a).c_str(), &first) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::unique_ptr<InputFile> PosixFileSystem::OpenForReading(std::string_view path) {
  ThrowIfBreakRequested();
  std::string resolved = Resolve(path);
  int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowSystemError(resolved, errno);
  struct stat status {};
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    close(fd);
    ThrowSystemError(resolved, error);
  }
  return std::make_unique<PosixInputFile>(fd, std::move(resolved),
                                          static_cast<uint64_t>(status.st_size));
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateAtomically(std::string_view path) {
  ThrowIfBreakRequested();
  // A file without a name gets one through the system's name for its descriptor.
  if (!unnamedTemporaries_) unnamedTemporaries_ = access("/proc/self/fd", X_OK) == 0;
  return CreateAtomicOutput(Resolve(path), temporaryCount_++, *unnamedTemporaries_);
}

}  // namespace fmwiden
