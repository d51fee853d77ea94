/*
 * Keeps a tree of files and directories in memory, keyed by absolute path. Names put in through
 * AddFile and AddDirectory are made absolute and stored as given, while look-ups first pass
 * through Spelled, which turns a path into the stored spelling, ignoring case. Files written by
 * the code under test go through CreateAtomically and reach the shared file table only when the
 * output is committed. The root is never stored, so the code tests for it by name.
 */
#include "support/memory_file_system.h"

#include <cerrno>
#include <cstring>

#include "console/path_characters.h"
#include "console/paths.h"
#include "support/memory_files.h"

namespace fmwiden::testing {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& path, int error) {
  throw FileError(path, std::strerror(error));
}

std::string Join(const std::string& directory, std::string_view name) {
  return directory == "/" ? "/" + std::string(name) : directory + "/" + std::string(name);
}

}  // namespace

// Collects what is written in a buffer of its own, so readers see the old contents, or no file,
// until Commit. It refers to the file system that made it, which must outlive it.
class MemoryFileSystem::Output final : public OutputFile {
 public:
  Output(MemoryFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  void Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Commit() override { files_.files_[path_] = bytes_; }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  std::vector<uint8_t> bytes_;
};

MemoryFileSystem::MemoryFileSystem(std::string currentDirectory, Charset names)
    : currentDirectory_(std::move(currentDirectory)), names_(names) {
  // Makes the starting directory exist, since CreateAtomically refuses a file whose directory is
  // not known.
  AddDirectory(currentDirectory_);
}

std::string MemoryFileSystem::Absolute(std::string_view path) const {
  std::string absolute = ExpandPath(path, currentDirectory_, names_);
  // Stored keys have no trailing separator, so "/work/" and "/work" must give the same text. The
  // size test keeps "/" from becoming empty.
  if (absolute.size() > 1 && EndsWithSeparator(absolute, names_)) absolute.pop_back();
  return absolute;
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  // Stores the directory and each parent up to the root: "/work/a/b" adds "/work/a/b", "/work/a"
  // and "/work".
  while (absolute != "/") {
    directories_.insert(absolute);
    absolute = Absolute(SplitPath(absolute, names_).dir);
  }
}

void MemoryFileSystem::AddFile(std::string_view path, std::vector<uint8_t> bytes) {
  std::string absolute = Absolute(path);
  AddDirectory(SplitPath(absolute, names_).dir);
  files_[absolute] = std::move(bytes);
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  AddFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

const std::vector<uint8_t>* MemoryFileSystem::File(std::string_view path) const {
  // A path without an entry keeps a spelling that is no key, so the search fails and the result is
  // null.
  auto found = files_.find(Spelled(path));
  return found == files_.end() ? nullptr : &found->second;
}

// Component by component, as the real look-up goes; once a component is no entry, the rest is
// kept as it is.
std::string MemoryFileSystem::Spelled(std::string_view path) const {
  const std::string absolute = Absolute(path);
  std::string spelled = "/";
  bool known = true;
  for (std::string_view component : PathComponents(absolute, names_)) {
    std::string candidate = Join(spelled, component);
    if (known) {
      if (const std::string* entry = EntryNamed(candidate)) {
        candidate = *entry;
      } else {
        // With only "/work" stored, "/WORK/New/x" becomes "/work/New/x": nothing below an unknown
        // component is looked up.
        known = false;
      }
    }
    spelled = std::move(candidate);
  }
  return spelled;
}

// Goes through all entries because keys are compared ignoring case; files come before directories.
// The result points at the stored key itself.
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

// Returns bare names, sorted and without duplicates, of entries directly in the pattern's
// directory; nothing below it is searched. A directory that does not exist gives an empty list.
std::vector<std::string> MemoryFileSystem::FindFiles(std::string_view pattern, SearchMask mask) {
  SplitParts parts = SplitPath(pattern, names_);
  const std::string directory = Spelled(parts.dir.empty() ? currentDirectory_ : parts.dir);
  const std::string last = parts.name + parts.ext;
  std::set<std::string> found;
  auto consider = [&](const std::string& entry) {
    SplitParts entryParts = SplitPath(entry, names_);
    std::string name = entryParts.name + entryParts.ext;
    if (Absolute(entryParts.dir) != directory) return;
    // A search for files alone passes over names that begin with a dot, and directories are not
    // considered at all.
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
  // Spelled drops a trailing separator, so the one the caller wrote is put back; the root already
  // ends in one.
  if (resolved != "/" && EndsWithSeparator(path, names_)) resolved += '/';
  return resolved;
}

bool MemoryFileSystem::SameFile(std::string_view a, std::string_view b) {
  std::string first = Spelled(a);
  // Two equal paths are not enough: a missing name or a directory is never the same file, even as
  // itself.
  return files_.count(first) > 0 && first == Spelled(b);
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenForReading(std::string_view path) {
  std::string name = Spelled(path);
  auto found = files_.find(name);
  if (found == files_.end()) ThrowSystemError(name, IsDirectoryName(name) ? EISDIR : ENOENT);
  // Counts successful openings only, as a failed one has thrown by now.
  ++opened_;
  return std::make_unique<MemoryInputFile>(found->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateAtomically(std::string_view path) {
  std::string name = Spelled(path);
  if (IsDirectoryName(name)) ThrowSystemError(name, EISDIR);
  // Unlike AddFile, this creates no parents: a missing directory is an error, as on a disk.
  if (!IsDirectoryName(Spelled(SplitPath(name, names_).dir))) ThrowSystemError(name, ENOENT);
  return std::make_unique<Output>(*this, name);
}

}  // namespace fmwiden::testing
