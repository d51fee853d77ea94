#include "platform/posix/atomic_output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/system_calls.h"
#include "platform/posix/temporary_names.h"
#include "platform/shared/atomic_output.h"
#include "platform/shared/breaks.h"

namespace fmwiden {
namespace {

// A name that keeps changing under the program is given up on after so many looks.
constexpr int kMaxLooks = 8;
// A response file is read no further; a backup copy takes no more.
constexpr size_t kMaxBackupCopy = 64 * 1024;

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error), FileAccess::kWrite);
}

// The file at the name, as the occupant rule and the caller read it: through the descriptor that
// was opened when the name was looked at.
class OccupantFile final : public InputFile {
 public:
  OccupantFile(const Occupancy& occupancy, std::string path)
      : fd_(occupancy.fd), status_(occupancy.status), path_(std::move(path)) {}

  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    ThrowIfBreakRequested();
    const uint64_t size = static_cast<uint64_t>(status_.st_size);
    if (offset >= size) return 0;
    buffer = buffer.first(std::min<uint64_t>(buffer.size(), size - offset));
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t got =
          pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw FileError(path_, std::strerror(errno));
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }
  std::string Path() const override { return path_; }
  std::optional<FileIdentity> Identity() const override {
    return FileIdentity{static_cast<uint64_t>(status_.st_dev),
                        static_cast<uint64_t>(status_.st_ino),
                        static_cast<uint32_t>(status_.st_mode & 07777), path_};
  }
  std::optional<uint64_t> Size() const override { return static_cast<uint64_t>(status_.st_size); }

 private:
  int fd_;
  struct stat status_;
  std::string path_;
};

// The mode and owner the written file takes: a new file the source's mode less the umask, a
// replacement those of the file it replaces, a backup copy those of the file it copies.
struct Adopted {
  mode_t mode = 0666;
  bool exact = false;  // given as it stands, whatever the umask
  std::optional<std::pair<uid_t, gid_t>> owner;
};

Adopted AdoptedFrom(const struct stat& status) {
  return {static_cast<mode_t>(status.st_mode & 0777), true,
          std::pair{status.st_uid, status.st_gid}};
}

// The name of former linked to temporary, when the name still leads to the file open at
// former.fd; false with errno (ENOENT when it leads elsewhere by now) otherwise.
bool LinkByName(const Occupancy& former, const Location& temporary) {
  if (linkat(former.at.directory, former.at.name.c_str(), temporary.directory,
             temporary.name.c_str(), 0) != 0) {
    return false;
  }
  struct stat linked {};
  struct stat opened {};
  if (fstatat(temporary.directory, temporary.name.c_str(), &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
      fstat(former.fd, &opened) == 0 && SameFile(linked, opened)) {
    return true;
  }
  unlinkat(temporary.directory, temporary.name.c_str(), 0);
  errno = ENOENT;
  return false;
}

// The temporary file of an output on this system, and the steps that put it in place.
class PosixTemporaryOutput final : public TemporaryOutput {
 public:
  PosixTemporaryOutput(OutputContext& context, std::string shown, Location name,
                       Occupancy occupancy, Protected kept, Adopted adopted)
      : context_(context),
        shown_(std::move(shown)),
        name_(std::move(name)),
        occupancy_(std::move(occupancy)),
        kept_(std::move(kept)),
        adopted_(adopted) {}
  ~PosixTemporaryOutput() override { Discard(); }
  PosixTemporaryOutput(const PosixTemporaryOutput&) = delete;
  PosixTemporaryOutput& operator=(const PosixTemporaryOutput&) = delete;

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
    if (fd_ < 0 && temporary_.name.empty()) Open();
    for (int look = 0; look < kMaxLooks; ++look) {
      if (occupancy_.present ? PutOverOccupant() : PutAtFreeName()) {
        Finish();
        return;
      }
      LookAgain();
    }
    Fail(kNameKeptChanging);
  }

  // An unnamed file goes with its descriptor; a named one is removed.
  void Discard() noexcept override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.name.empty()) unlinkat(temporary_.directory, temporary_.name.c_str(), 0);
    temporary_.name.clear();
  }

  bool KnowsOccupant() const override { return true; }
  InputFile* Occupant() override {
    if (!occupancy_.Regular()) return nullptr;
    if (!occupantFile_) occupantFile_.emplace(occupancy_, shown_);
    return &*occupantFile_;
  }
  void SetOccupantRule(OccupantRule rule) override { rule_ = std::move(rule); }
  void KeepCopiedMode() { copy_ = true; }

  // Gives the file open at former.fd (the file itself, not a copy) a temporary name, to be put in
  // place: false, with errno, when it cannot have a second name here (ENOENT: the name no longer
  // leads to it). Where the system cannot link an open file, the name is linked, and the link
  // kept only when it is that file.
  bool LinkFrom(const Occupancy& former) {
    const int error =
        context_.names.TryFreshNames(TemporaryKind::kSwapped, EEXIST, [&](const std::string& name) {
          Location temporary = Beside(occupancy_.at, name);
          bool linked =
              LinkOpenFile(former.fd, temporary, context_.writer.user == 0, context_.procFileNames);
          if (!linked && errno == ENOTSUP) linked = LinkByName(former, temporary);
          if (!linked) return errno;
          temporary_ = std::move(temporary);
          linkedFrom_ = former.fd;
          return 0;
        });
    errno = error;
    return error == 0;
  }

 private:
  void Open() {
    const Location directory = ParentOf(occupancy_.at);
    // Once per directory a run writes into: what dead runs left there goes.
    if (context_.names.FirstTimeIn(std::to_string(directory.directory) + ":" + directory.name)) {
      RemoveDeadTemporaries(directory);
    }
    if (occupancy_.Regular() && !copy_) adopted_ = AdoptedFrom(occupancy_.status);
    const mode_t mode = adopted_.mode;
    createdMode_ = mode & ~context_.umask;
    if (context_.unnamedTemporaries) {
      fd_ = OpenUnnamedFile(directory, mode);
      // What a plain create would meet as well is reported now; anything else means that the
      // file system offers no unnamed files.
      if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS ||
                      errno == ENOSPC || errno == EDQUOT)) {
        Fail(errno);
      }
    }
    if (fd_ < 0) OpenNamed(mode);
    TakeOverOwnerAndMode();
  }

  // Where the system offers no unnamed files: a named one, locked for as long as it is written
  // (a lock that can be taken proves it dead), and made under a name that is never cleared away
  // until it holds the lock.
  void OpenNamed(mode_t mode) {
    const int made =
        context_.names.TryFreshNames(TemporaryKind::kSwapped, EEXIST, [&](const std::string& name) {
          Location at = Beside(occupancy_.at, name);
          fd_ =
              openat(at.directory, at.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
          if (fd_ < 0) return errno;
          temporary_ = std::move(at);
          return 0;
        });
    if (made != 0) Fail(made);
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return;  // no locks here: it stays as it was made
    if (const int error = MoveToFreshName(TemporaryKind::kWritten); error != 0) Fail(error);
  }

  // The named temporary moved to a fresh name of kind: 0, or the error.
  int MoveToFreshName(TemporaryKind kind) {
    return context_.names.TryFreshNames(kind, EEXIST, [&](const std::string& name) {
      Location moved = Beside(occupancy_.at, name);
      const int error = RenameWithoutReplacing(temporary_, moved);
      if (error == 0) temporary_ = std::move(moved);
      return error;
    });
  }

  // The file keeps the owner where this process may give it, and the mode.
  void TakeOverOwnerAndMode() {
    if (fd_ < 0) return;
    if (adopted_.owner && context_.writer.user == 0 &&
        (adopted_.owner->first != context_.writer.user ||
         adopted_.owner->second != context_.writer.group) &&
        fchown(fd_, adopted_.owner->first, adopted_.owner->second) != 0) {
      Fail(errno);
    }
    if (adopted_.exact && createdMode_ != adopted_.mode) {
      if (fchmod(fd_, adopted_.mode) != 0) Fail(errno);
      createdMode_ = adopted_.mode;
    }
  }

  // What stands at the name now, after it was found changed: judged as at the first look, and
  // by the occupant rule; a file that took a free name is an output that was there, whose mode
  // and owner are kept.
  void LookAgain() {
    occupancy_ = LookAtName(context_.writer, name_);
    occupantFile_.reset();
    if (auto reason = RefusalOf(context_.writer, occupancy_, kept_)) Fail(*reason);
    if (occupancy_.Regular() && rule_) {
      OccupantFile file(occupancy_, shown_);
      if (auto reason = rule_(file)) Fail(*reason);
    }
    if (occupancy_.Regular() && !copy_) {
      adopted_ = AdoptedFrom(occupancy_.status);
      TakeOverOwnerAndMode();
    }
  }

  // True when placed; false when something has taken the name.
  bool PutAtFreeName() {
    if (!temporary_.name.empty()) {
      const int error = RenameWithoutReplacing(temporary_, occupancy_.at);
      if (error == 0) temporary_.name.clear();
      if (error != 0 && error != EEXIST) Fail(error);
      return error == 0;
    }
    if (LinkOpenFile(fd_, occupancy_.at, context_.writer.user == 0, context_.procFileNames)) {
      return true;
    }
    if (errno != EEXIST) Fail(errno);
    return false;
  }

  // The file and the occupant exchanged, and what was swapped out checked: the file looked at
  // goes; any other is given its name back. True when placed; false when the name must be
  // looked at again.
  bool PutOverOccupant() {
    // A system that cannot exchange names needs no name to exchange from.
    if (!SystemExchangesNames() && !temporary_.name.empty()) return ReplaceAfterLook();
    HoldSwapName();
    const int error = ExchangeNames(temporary_, occupancy_.at);
    if (ExchangeUnsupported(error)) return ReplaceAfterLook();
    if (error == ENOENT) {
      occupancy_ = Occupancy{};  // gone meanwhile: the name is free
      occupancy_.at = name_;
      return false;
    }
    if (error != 0) Fail(error);
    struct stat swapped {};
    const bool seen =
        fstatat(temporary_.directory, temporary_.name.c_str(), &swapped, AT_SYMLINK_NOFOLLOW) == 0;
    if (seen && (Unchanged(swapped, occupancy_.status) || MayGo(temporary_))) {
      unlinkat(temporary_.directory, temporary_.name.c_str(), 0);
      temporary_.name.clear();
      return true;
    }
    if (ExchangeNames(temporary_, occupancy_.at) != 0) {
      // What was swapped out keeps the temporary name: never removed, it is not this run's.
      const int lost = errno;
      temporary_.name.clear();
      Fail(lost);
    }
    // Swapped back, the temporary name holds this run's file again, unless another file took
    // the name in the moment between: that one is not removed either.
    if (!HoldsOwnFile()) {
      temporary_.name.clear();
      Fail(kNameKeptChanging);
    }
    return false;
  }

  bool HoldsOwnFile() const {
    struct stat own {
    }, named{};
    return fstat(fd_ >= 0 ? fd_ : linkedFrom_, &own) == 0 &&
           fstatat(temporary_.directory, temporary_.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) ==
               0 &&
           SameFile(own, named);
  }

  // Whether a file other than the one looked at, swapped out meanwhile (another run's output put
  // there since), may be replaced all the same: judged where it now is, as the first look would
  // have judged it.
  bool MayGo(const Location& swappedOut) {
    Occupancy out = LookAtName(context_.writer, swappedOut);
    if (out.throughLinks || !out.Regular() || RefusalOf(context_.writer, out, kept_)) return false;
    OccupantFile file(out, shown_);
    return !rule_ || !rule_(file);
  }

  // Where names cannot be exchanged: the last look and the rename are two steps.
  bool ReplaceAfterLook() {
    struct stat now {};
    if (fstatat(occupancy_.at.directory, occupancy_.at.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        !Unchanged(now, occupancy_.status)) {
      return false;
    }
    if (renameat(temporary_.directory, temporary_.name.c_str(), occupancy_.at.directory,
                 occupancy_.at.name.c_str()) != 0) {
      Fail(errno);
    }
    // A rename that leaves the temporary name did nothing: the name held a second name of the
    // same file by then (another run's backup of it), which stays.
    unlinkat(temporary_.directory, temporary_.name.c_str(), 0);
    temporary_.name.clear();
    return true;
  }

  // The name an exchange needs: the unnamed file linked under it, or a named one moved to it, so
  // that no temporary of the sweepable kind ever holds a file this run did not write.
  void HoldSwapName() {
    if (!temporary_.name.empty() && IsTemporaryName(LastName(temporary_), TemporaryKind::kSwapped))
      return;
    const int error = !temporary_.name.empty()
                          ? MoveToFreshName(TemporaryKind::kSwapped)
                          : context_.names.TryFreshNames(
                                TemporaryKind::kSwapped, EEXIST, [&](const std::string& name) {
                                  Location swap = Beside(occupancy_.at, name);
                                  if (!LinkOpenFile(fd_, swap, context_.writer.user == 0,
                                                    context_.procFileNames)) {
                                    return errno;
                                  }
                                  temporary_ = std::move(swap);
                                  return 0;
                                });
    if (error != 0) Fail(error);
  }

  static std::string LastName(const Location& at) {
    const size_t slash = at.name.rfind('/');
    return slash == std::string::npos ? at.name : at.name.substr(slash + 1);
  }

  void Finish() {
    occupancy_.Close();
    if (fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0 && errno != EINTR) Fail(errno);
  }

  [[noreturn]] void Fail(int error) { ThrowSystemError(shown_, error); }
  [[noreturn]] void Fail(const std::string& reason) {
    throw FileError(shown_, reason, FileAccess::kWrite);
  }

  OutputContext& context_;
  std::string shown_;
  Location name_;  // as given: where every look begins
  Occupancy occupancy_;
  Protected kept_;
  Adopted adopted_;
  OccupantRule rule_;
  bool copy_ = false;  // a backup copy: keeps the mode of the file it copies
  std::optional<OccupantFile> occupantFile_;
  int fd_ = -1;
  int linkedFrom_ = -1;     // the file given a second name (LinkFrom), not this object's
  mode_t createdMode_ = 0;  // the mode the file has
  Location temporary_;      // its name empty while the file has no name
};

Protected KeptFrom(const InputFile* source, std::span<const FileIdentity> inputs,
                   std::string absolute) {
  Protected kept;
  kept.path = std::move(absolute);
  if (source) kept.source = source->Identity();
  kept.inputs = inputs;
  return kept;
}

// No second name to be had: a copy, read through the descriptor the file was opened by, no
// larger than a response file is read.
void CopyInPlace(PosixTemporaryOutput& placed, const Occupancy& former,
                 const std::string& shownFrom) {
  std::vector<uint8_t> bytes(kMaxBackupCopy + 1);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        pread(former.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(shownFrom, std::strerror(errno));
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done > kMaxBackupCopy) throw FileError(shownFrom, std::strerror(EFBIG), FileAccess::kWrite);
  placed.WriteOut(std::span<const uint8_t>(bytes.data(), done));
  placed.PutInPlace();
}

}  // namespace

OutputContext::OutputContext(Charset nameEncoding) {
  writer.nameEncoding = nameEncoding;
  procFileNames = ProcNamesOpenFiles();
  umask = ::umask(022);
  ::umask(umask);
  unnamedTemporaries = UnnamedFilesCanBeNamed(writer.user == 0, procFileNames);
}

std::unique_ptr<OutputFile> CreateAtomicOutput(OutputContext& context, std::string target,
                                               Location at, Occupancy occupancy,
                                               std::string absolute, const InputFile* source,
                                               std::span<const FileIdentity> inputs) {
  const bool directoryName = at.name.empty() || target.empty() || target.back() == '/';
  Protected kept = KeptFrom(source, inputs, std::move(absolute));
  AtomicOutputStart start{target, std::nullopt, false, std::strerror(EBADF)};
  if (directoryName) {
    start.refusal = std::strerror(EISDIR);
  } else {
    start.refusal = RefusalOf(context.writer, occupancy, kept);
    start.replacesSource = start.refusal == kLeadsToSource;
  }
  Adopted adopted;
  if (kept.source) adopted.mode = kept.source->permissions & 0777;
  auto temporary = std::make_unique<PosixTemporaryOutput>(
      context, std::move(target), std::move(at), std::move(occupancy), std::move(kept), adopted);
  return MakeAtomicOutput(std::move(start), std::move(temporary), context.buffer);
}

void KeepBackup(OutputContext& context, const std::string& shownFrom, const Location& from,
                const std::string& shownTo, const Location& to, std::string absoluteTo,
                std::span<const FileIdentity> inputs) {
  for (int look = 1;; ++look) {
    Occupancy former = LookAtName(context.writer, from);
    if (!former.present || S_ISLNK(former.status.st_mode)) return;  // a link to nothing
    if (auto refusal = former.Refusal()) throw FileError(shownFrom, *refusal, FileAccess::kWrite);
    Protected kept = KeptFrom(nullptr, inputs, absoluteTo);
    Occupancy backup = LookAtName(context.writer, to);
    if (auto reason = RefusalOf(context.writer, backup, kept)) {
      throw FileError(shownTo, *reason, FileAccess::kWrite);
    }
    // Already a second name of the file: nothing to do.
    if (backup.Regular() && SameFile(backup.status, former.status)) return;
    PosixTemporaryOutput placed(context, shownTo, to, std::move(backup), std::move(kept),
                                AdoptedFrom(former.status));
    placed.KeepCopiedMode();
    if (placed.LinkFrom(former)) return placed.PutInPlace();
    // Replaced by another run since it was opened, the file has no name left to link: the one
    // at the name now is the former file.
    if (errno == ENOENT && look < kMaxLooks) continue;
    if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
      ThrowSystemError(shownTo, errno);
    }
    return CopyInPlace(placed, former, shownFrom);
  }
}

}  // namespace fmwiden
