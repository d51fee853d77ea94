#include "support/memory_file_system.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "console/path_characters.h"
#include "console/paths.h"
#include "support/memory_files.h"

namespace fmwiden::testing {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error));
}

// Appended rather than joined with +: GCC 12 at -O3 warns falsely (-Wrestrict) about that.
std::string Join(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (joined != "/") joined += '/';
  joined.append(name);
  return joined;
}

}  // namespace

// The input knows the name it was opened by: two names are one file here only when they are
// one name.
class NamedInput final : public MemoryInputFile {
 public:
  NamedInput(std::vector<uint8_t> bytes, std::string path)
      : MemoryInputFile(std::move(bytes)),
        path_(std::move(path)),
        identity_(std::hash<std::string>{}(path_)) {}
  std::string Path() const override { return path_; }
  std::optional<FileIdentity> Identity() const override {
    return FileIdentity{.device = 1, .inode = identity_};
  }

 private:
  std::string path_;
  uint64_t identity_;
};

class MemoryFileSystem::Output final : public OutputFile {
 public:
  Output(MemoryFileSystem& files, std::string path, bool replacesSource, int error)
      : files_(files), path_(std::move(path)), replacesSource_(replacesSource), error_(error) {}
  const std::string& Path() const override { return path_; }
  bool ReplacesSource() const override { return replacesSource_; }
  void Write(std::span<const uint8_t> bytes) override {
    if (error_ != 0) ThrowSystemError(path_, error_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Commit() override {
    if (error_ != 0) ThrowSystemError(path_, error_);
    files_.files_[path_] = bytes_;
  }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  bool replacesSource_;
  int error_;
  std::vector<uint8_t> bytes_;
};

MemoryFileSystem::MemoryFileSystem(std::string currentDirectory, Charset names)
    : currentDirectory_(std::move(currentDirectory)), names_(names) {
  AddDirectory(currentDirectory_);
}

std::string MemoryFileSystem::Absolute(std::string_view path) const {
  std::string absolute = AbsolutePath(path, currentDirectory_);
  if (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  while (absolute != "/") {
    directories_.insert(absolute);
    absolute = Absolute(SplitNativePath(absolute, names_).dir);
  }
}

void MemoryFileSystem::AddFile(std::string_view path, std::vector<uint8_t> bytes) {
  std::string absolute = Absolute(path);
  AddDirectory(SplitNativePath(absolute, names_).dir);
  files_[absolute] = std::move(bytes);
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  AddFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

const std::vector<uint8_t>* MemoryFileSystem::File(std::string_view path) const {
  auto found = files_.find(Spelled(path));
  return found == files_.end() ? nullptr : &found->second;
}

// Component by component, as the real look-up goes; once a component is no entry, the rest is
// kept as it is.
std::string MemoryFileSystem::Spelled(std::string_view path) const {
  const std::string absolute = Absolute(path);
  std::string spelled = "/";
  bool known = true;
  for (std::string_view component : NativeComponents(absolute)) {
    std::string candidate = Join(spelled, component);
    if (known) {
      if (const std::string* entry = EntryNamed(candidate)) {
        candidate = *entry;
      } else {
        known = false;
      }
    }
    spelled = std::move(candidate);
  }
  return spelled;
}

const std::string* MemoryFileSystem::EntryNamed(const std::string& absolute) const {
  for (const auto& [name, bytes] : files_) {
    if (SameNameIgnoringCase(name, absolute, names_)) return &name;
  }
  for (const std::string& name : directories_) {
    if (SameNameIgnoringCase(name, absolute, names_)) return &name;
  }
  return nullptr;
}

bool MemoryFileSystem::IsDirectoryName(const std::string& absolute) const {
  return absolute == "/" || directories_.count(absolute) > 0;
}

std::vector<std::string> MemoryFileSystem::FindFiles(std::string_view pattern, SearchMask mask) {
  SplitParts parts = SplitNativePath(pattern, names_);
  const std::string directory = Spelled(parts.dir.empty() ? currentDirectory_ : parts.dir);
  const std::string last = parts.name + parts.ext;
  std::set<std::string> found;
  auto consider = [&](const std::string& entry) {
    SplitParts entryParts = SplitNativePath(entry, names_);
    std::string name = entryParts.name + entryParts.ext;
    if (Absolute(entryParts.dir) != directory) return;
    if (mask == SearchMask::kFiles && name.front() == '.') return;
    if (MatchesPattern(name, last, names_)) found.insert(name);
  };
  for (const auto& [name, bytes] : files_) consider(name);
  if (mask == SearchMask::kEverything) {
    for (const std::string& name : directories_) consider(name);
  }
  return {found.begin(), found.end()};
}

bool MemoryFileSystem::IsDirectory(std::string_view path) {
  return IsDirectoryName(Spelled(path));
}

std::string MemoryFileSystem::ResolvePath(std::string_view path) {
  std::string resolved = Spelled(path);
  if (resolved != "/" && !path.empty() && path.back() == '/') resolved += '/';
  return resolved;
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenForReading(std::string_view path) {
  std::string name = Spelled(path);
  auto found = files_.find(name);
  if (found == files_.end()) ThrowSystemError(name, IsDirectoryName(name) ? EISDIR : ENOENT);
  ++opened_;
  return std::make_unique<NamedInput>(found->second, name);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateAtomically(std::string_view path,
                                                               const InputFile* source) {
  std::string name = Spelled(path);
  int error = 0;
  if (IsDirectoryName(name)) {
    error = EISDIR;
  } else if (!IsDirectoryName(Spelled(SplitNativePath(name, names_).dir))) {
    error = ENOENT;
  }
  const std::optional<FileIdentity> from = source ? source->Identity() : std::nullopt;
  const bool replacesSource =
      files_.count(name) > 0 && from && from->inode == std::hash<std::string>{}(name);
  return std::make_unique<Output>(*this, name, replacesSource, error);
}

void MemoryFileSystem::KeepBackup(std::string_view path, std::string_view backup) {
  const std::string from = Spelled(path);
  auto found = files_.find(from);
  if (found == files_.end()) ThrowSystemError(from, ENOENT);
  files_[Spelled(backup)] = found->second;
}

}  // namespace fmwiden::testing
