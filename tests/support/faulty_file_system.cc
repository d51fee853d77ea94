/*
 * Wraps the files the inner file system hands out, so that a planted fault strikes at a read, a
 * write or the commit and not at the opening. The planting methods only record faults in tables,
 * which are searched when a file is opened, created or backed up. A fault must therefore be
 * planted before that call and does not reach a file already handed out. Creation faults are
 * looked up before write limits, and a backup fails at once.
 */
#include "support/faulty_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "screen/interruption.h"
#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden::testing {
namespace {

// The names of this system's test files are ASCII: one charset serves.
constexpr Charset kNames = Charset::kUtf8;

std::string NameOf(const std::string& path) {
  SplitParts parts = SplitNativePath(path, kNames);
  return parts.name + parts.ext;
}

std::string DirectoryOf(const std::string& path) {
  std::string directory = SplitNativePath(path, kNames).dir;
  // A path of one character is the root and keeps its slash, as stripping it would leave nothing.
  // MakeReadOnly treats its directory the same way, so both sides of the later comparison have one
  // form.
  if (directory.size() > 1) StripBackslash(directory);
  return directory;
}

class FailingInput final : public InputFile {
 public:
  FailingInput(std::unique_ptr<InputFile> inner, std::string path, uint64_t failingFrom)
      : inner_(std::move(inner)), path_(std::move(path)), failingFrom_(failingFrom) {}
  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    // The range asked for decides, not the bytes the file holds: with failingFrom_ at 100, a read
    // of 20 bytes at offset 80 passes and one at 81 fails. A failing read hands over nothing, not
    // even the part before the limit.
    if (offset + buffer.size() > failingFrom_) throw FileError(path_, std::strerror(EIO));
    return inner_->ReadAt(offset, buffer);
  }
  std::string Path() const override { return inner_->Path(); }
  std::optional<FileIdentity> Identity() const override { return inner_->Identity(); }
  void CheckUnchanged() override { inner_->CheckUnchanged(); }

 private:
  std::unique_ptr<InputFile> inner_;
  std::string path_;
  uint64_t failingFrom_;
};

// createError: the file cannot be created at all; nothing goes through.
class FillingOutput final : public OutputFile {
 public:
  FillingOutput(std::unique_ptr<OutputFile> inner, std::string path, uint64_t room, bool asBreak,
                int createError = 0)
      : inner_(std::move(inner)),
        path_(std::move(path)),
        room_(room),
        asBreak_(asBreak),
        createError_(createError) {}
  const std::string& Path() const override { return inner_->Path(); }
  bool ReplacesSource() const override { return inner_->ReplacesSource(); }
  bool KnowsOccupant() const override { return inner_->KnowsOccupant(); }
  InputFile* Occupant() override { return inner_->Occupant(); }
  void SetOccupantRule(OccupantRule rule) override { inner_->SetOccupantRule(std::move(rule)); }
  void Write(std::span<const uint8_t> bytes) override {
    // Tested before the room, so that even an empty write fails; having no room left would let an
    // empty one through.
    if (createError_ != 0) throw FileError(path_, std::strerror(createError_), FileAccess::kWrite);
    if (bytes.size() <= room_) {
      inner_->Write(bytes);
      room_ -= bytes.size();
      return;
    }
    // With room for 100 bytes, two writes of 60 put 60 and then 40 through before the fault. A
    // write that fills the room exactly still succeeds, and the next one that is not empty fails.
    inner_->Write(bytes.first(room_));
    room_ = 0;
    if (asBreak_) throw Interruption{SIGINT};
    throw FileError(path_, std::strerror(ENOSPC), FileAccess::kWrite);
  }
  void Commit() override {
    // A file that gets no bytes never meets the test in Write, so the commit has to fail as well.
    // A full disk or a break does not stop the commit here: it goes on to the inner file.
    if (createError_ != 0) throw FileError(path_, std::strerror(createError_), FileAccess::kWrite);
    inner_->Commit();
  }

 private:
  std::unique_ptr<OutputFile> inner_;
  std::string path_;
  // Bytes that may still go through; 0 once the fault has struck, so it strikes again at later
  // writes.
  uint64_t room_;
  bool asBreak_;
  int createError_;
};

}  // namespace

void FaultyFileSystem::FailCreating(std::string name, int error) {
  createErrors_[std::move(name)] = error;
}

void FaultyFileSystem::MakeReadOnly(std::string directory) {
  std::string resolved = inner_.ResolvePath(directory);
  if (resolved.size() > 1) StripBackslash(resolved);
  readOnlyDirectories_.push_back(resolved);
}

void FaultyFileSystem::FailWritingAfter(std::string name, uint64_t bytes) {
  // The table is shared with BreakWritingAfter: for the same name, the later call replaces the
  // earlier.
  writeLimits_[std::move(name)] = {bytes, false};
}

void FaultyFileSystem::BreakWritingAfter(std::string name, uint64_t bytes) {
  writeLimits_[std::move(name)] = {bytes, true};
}

void FaultyFileSystem::FailReadingFrom(std::string name, uint64_t offset) {
  readLimits_[std::move(name)] = offset;
}

// Walks the whole map because its own lookup would tell upper from lower case. If a name was
// planted in two spellings, the first in key order counts. The result points into the map and is
// null when no fault is planted.
template <typename Fault>
const Fault* FaultyFileSystem::FaultFor(const std::map<std::string, Fault>& faults,
                                        const std::string& resolved) {
  const std::string name = NameOf(resolved);
  for (const auto& [faultyName, fault] : faults) {
    if (SameNameIgnoringCase(faultyName, name, kNames)) return &fault;
  }
  return nullptr;
}

std::unique_ptr<InputFile> FaultyFileSystem::OpenForReading(std::string_view path) {
  // The inner file system opens the file first, so its own errors come before a planted one.
  std::unique_ptr<InputFile> file = inner_.OpenForReading(path);
  const std::string resolved = inner_.ResolvePath(path);
  if (const uint64_t* from = FaultFor(readLimits_, resolved)) {
    return std::make_unique<FailingInput>(std::move(file), resolved, *from);
  }
  return file;
}

std::unique_ptr<OutputFile> FaultyFileSystem::CreateAtomically(
    std::string_view path, const InputFile* source, std::span<const FileIdentity> inputs) {
  std::unique_ptr<OutputFile> file = inner_.CreateAtomically(path, source, inputs);
  const std::string resolved = file->Path();
  // As on the real system, a file that cannot be created fails at its first write.
  int error = 0;
  if (const int* planted = FaultFor(createErrors_, resolved)) error = *planted;
  // A read-only directory overrides an error planted for the file's name.
  if (InReadOnlyDirectory(resolved)) error = EACCES;
  if (error != 0)
    return std::make_unique<FillingOutput>(std::move(file), resolved, 0, false, error);
  if (const WriteLimit* limit = FaultFor(writeLimits_, resolved)) {
    return std::make_unique<FillingOutput>(std::move(file), resolved, limit->bytes, limit->asBreak);
  }
  return file;
}

void FaultyFileSystem::KeepBackup(std::string_view path, std::string_view backup,
                                  std::span<const FileIdentity> inputs) {
  // The backup's name is matched, not that of the file being backed up. Both tests come before the
  // inner call, so a planted failure leaves the disk as it was.
  const std::string resolved = inner_.ResolvePath(backup);
  if (const int* error = FaultFor(createErrors_, resolved)) {
    throw FileError(resolved, std::strerror(*error), FileAccess::kWrite);
  }
  if (InReadOnlyDirectory(resolved))
    throw FileError(resolved, std::strerror(EACCES), FileAccess::kWrite);
  inner_.KeepBackup(path, backup, inputs);
}

bool FaultyFileSystem::InReadOnlyDirectory(const std::string& resolved) const {
  // Only the directory directly holding the file is compared: making /a read-only does not stop a
  // file being created in /a/b.
  const std::string directory = DirectoryOf(resolved);
  return std::any_of(readOnlyDirectories_.begin(), readOnlyDirectories_.end(),
                     [&](const std::string& readOnly) {
                       return SameNameIgnoringCase(readOnly, directory, kNames);
                     });
}

}  // namespace fmwiden::testing
