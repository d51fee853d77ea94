/*
 * A file system held in memory: file bytes kept by absolute name, and a set of directory names.
 * The FileSystem operations send their paths through LookUp, which finds entries without regard to
 * case and yields both the absolute name the containers use and the path as the caller gave it,
 * for messages. An output gathers its bytes on its own and reaches the stored files only at
 * Commit. A file's identity is the hash of its absolute name, so the checks against sources and
 * inputs compare names, not contents.
 */
#include "platform/memory/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/memory/memory_files.h"
#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& path, int error,
                                   FileAccess access = FileAccess::kRead) {
  throw FileError(path, std::strerror(error), access);
}

// Appended rather than joined with +: GCC 12 at -O3 warns falsely (-Wrestrict) about that.
std::string Join(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (!joined.empty() && joined != "/") joined += '/';
  joined.append(name);
  return joined;
}

// Without a "/" rfind gives npos, and npos + 1 wraps round to 0, so the whole string comes back.
std::string LastComponent(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Needs a "/" in its argument: /a/b gives /a, and both /a and the root give the root, so ".."
// never climbs above it.
std::string ParentOf(const std::string& absolute) {
  const size_t slash = absolute.rfind('/');
  return slash == 0 ? "/" : absolute.substr(0, slash);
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
    // One device number for all files, so that equality rests on the hash of the name alone.
    return FileIdentity{.device = 1, .inode = identity_};
  }

 private:
  // Must stay declared before identity_, whose initializer hashes it.
  std::string path_;
  uint64_t identity_;
};

// error: what keeps the file from being created, thrown at its first write as on the real system.
class MemoryFileSystem::Output final : public OutputFile {
 public:
  Output(MemoryFileSystem& files, std::string path, std::string shown, bool replacesSource,
         int error, std::string refusal = {})
      : files_(files),
        path_(std::move(path)),
        shown_(std::move(shown)),
        replacesSource_(replacesSource),
        error_(error),
        refusal_(std::move(refusal)) {}
  const std::string& Path() const override { return shown_; }
  bool ReplacesSource() const override { return replacesSource_; }
  void Write(std::span<const uint8_t> bytes) override {
    ThrowUnlessWritable();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Commit() override {
    ThrowUnlessWritable();
    // The stored bytes are replaced as a whole. An output that was never written to makes an empty
    // file, and one dropped without Commit leaves the older file as it was.
    files_.files_[path_] = bytes_;
  }

 private:
  // Called by Write and Commit alike, so an output that was never written to is refused too. A
  // refusal goes before an error number, and both name the path as shown, not the absolute one.
  void ThrowUnlessWritable() const {
    if (!refusal_.empty()) throw FileError(shown_, refusal_, FileAccess::kWrite);
    if (error_ != 0) ThrowSystemError(shown_, error_, FileAccess::kWrite);
  }

  // A reference, so the file system must outlive its outputs.
  MemoryFileSystem& files_;
  std::string path_;
  std::string shown_;
  bool replacesSource_;
  int error_;
  std::string refusal_;
  std::vector<uint8_t> bytes_;
};

// Whether an existing file of this name is one of inputs: here a file is its name.
bool AmongInputs(const std::string& absolute, std::span<const FileIdentity> inputs) {
  const uint64_t identity = std::hash<std::string>{}(absolute);
  return std::any_of(inputs.begin(), inputs.end(),
                     [&](const FileIdentity& input) { return input.inode == identity; });
}

MemoryFileSystem::MemoryFileSystem(std::string currentDirectory, Charset nameEncoding)
    : currentDirectory_(std::move(currentDirectory)), nameEncoding_(nameEncoding) {
  // Enters the current directory and its parents; without them an output made there would fail
  // with ENOENT.
  AddDirectory(currentDirectory_);
}

std::string MemoryFileSystem::Absolute(std::string_view path) const {
  std::string absolute = AbsolutePath(path, currentDirectory_);
  // Names are compared whole, so a trailing "/" would hide an entry; the size test spares the
  // root.
  if (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

// Walks up and enters each parent too: /a/b/c adds /a/b/c, /a/b and /a. The root is not stored, as
// IsDirectoryName answers for it.
void MemoryFileSystem::AddDirectory(std::string_view path) {
  std::string absolute = Absolute(path);
  while (absolute != "/") {
    directories_.insert(absolute);
    absolute = Absolute(SplitNativePath(absolute, nameEncoding_).dir);
  }
}

// Takes the name as spelled, without LookUp, so files whose names differ only in case can stand
// side by side. A file of exactly this name gets the new bytes.
void MemoryFileSystem::AddFile(std::string_view path, std::vector<uint8_t> bytes) {
  std::string absolute = Absolute(path);
  AddDirectory(SplitNativePath(absolute, nameEncoding_).dir);
  files_[absolute] = std::move(bytes);
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  AddFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Removes a file, or a directory with everything under it. The "/" added to the name keeps /songs
// from taking /songs2 along.
void MemoryFileSystem::Remove(std::string_view path) {
  const std::string name = Spelled(path);
  const auto inside = [&](const std::string& entry) {
    return entry == name || entry.starts_with(name + "/");
  };
  std::erase_if(files_, [&](const auto& file) { return inside(file.first); });
  std::erase_if(directories_, inside);
}

// Points into the stored bytes, so the pointer ends with the file's removal; null when the name
// leads to no file, and so for a directory.
const std::vector<uint8_t>* MemoryFileSystem::File(std::string_view path) const {
  auto found = files_.find(Spelled(path));
  return found == files_.end() ? nullptr : &found->second;
}

std::string MemoryFileSystem::Read(std::string_view path) const {
  const std::vector<uint8_t>* bytes = File(path);
  if (bytes == nullptr) throw std::out_of_range("no file " + std::string(path));
  return std::string(bytes->begin(), bytes->end());
}

bool MemoryFileSystem::Exists(std::string_view path) const {
  const std::string name = Spelled(path);
  return files_.count(name) > 0 || IsDirectoryName(name);
}

// Compares each entry's parent with the directory, so only direct children are named, files and
// directories alike; the set puts them in order.
std::vector<std::string> MemoryFileSystem::List(std::string_view directory) const {
  const std::string parent = Spelled(directory);
  std::set<std::string> names;
  auto consider = [&](const std::string& entry) {
    if (entry != "/" && Absolute(SplitNativePath(entry, nameEncoding_).dir) == parent) {
      names.insert(LastComponent(entry));
    }
  };
  for (const auto& [name, bytes] : files_) consider(name);
  for (const std::string& name : directories_) consider(name);
  return {names.begin(), names.end()};
}

// Component by component, as the real look-up goes: "." and ".." only within a directory that
// exists, and once a component is no entry the rest is kept as it is, so that nothing is found
// under it.
MemoryFileSystem::Lookup MemoryFileSystem::LookUp(std::string_view path) const {
  const bool fromRoot = !path.empty() && path.front() == '/';
  // absolute is the name the containers use; asGiven stays relative when the path was. With
  // /songs/Old.kiv stored and /songs current, OLD.KIV gives /songs/Old.kiv and Old.kiv.
  Lookup found{fromRoot ? "/" : currentDirectory_, fromRoot ? "/" : ""};
  // True while each step so far was found; once false it stays so, and the remaining components
  // are only appended.
  bool known = true;
  for (std::string_view component : NativeComponents(path)) {
    // Another component follows a file, which can hold none; callers turn this into ENOTDIR.
    if (known && files_.count(found.absolute) > 0) found.throughFile = true;
    std::string name(component);
    const bool dots = component == "." || component == "..";
    if (known && dots && IsDirectoryName(found.absolute)) {
      if (component == "..") found.absolute = ParentOf(found.absolute);
    } else {
      std::string candidate = Join(found.absolute, component);
      // Dots that come here follow a file or an unknown name. They get no look-up, so that
      // /a.kiv/.. does not lead back to the root.
      const std::string* entry = known && !dots ? EntryNamed(candidate) : nullptr;
      if (entry != nullptr) {
        candidate = *entry;
        name = LastComponent(*entry);
      } else {
        known = false;
      }
      found.absolute = std::move(candidate);
    }
    found.asGiven = Join(found.asGiven, name);
  }
  // A trailing "/" asks for a directory, so song.kiv/ fails to open with ENOTDIR although the file
  // exists.
  if (known && files_.count(found.absolute) > 0 && !path.empty() && path.back() == '/') {
    found.throughFile = true;
  }
  return found;
}

std::string MemoryFileSystem::Spelled(std::string_view path) const {
  return LookUp(path).absolute;
}

std::string MemoryFileSystem::Resolved(std::string_view path) const {
  return LookUp(path).asGiven;
}

// The exact spelling goes first, so that Song.kiv and SONG.KIV side by side are each found by
// their own name; otherwise the first match in container order wins, files before directories. The
// pointer leads into the container and ends with that entry.
const std::string* MemoryFileSystem::EntryNamed(const std::string& absolute) const {
  if (auto file = files_.find(absolute); file != files_.end()) return &file->first;
  if (auto directory = directories_.find(absolute); directory != directories_.end()) {
    return &*directory;
  }
  for (const auto& [name, bytes] : files_) {
    if (SameNameIgnoringCase(name, absolute, nameEncoding_)) return &name;
  }
  for (const std::string& name : directories_) {
    if (SameNameIgnoringCase(name, absolute, nameEncoding_)) return &name;
  }
  return nullptr;
}

bool MemoryFileSystem::IsDirectoryName(const std::string& absolute) const {
  return absolute == "/" || directories_.count(absolute) > 0;
}

std::vector<std::string> MemoryFileSystem::FindFiles(std::string_view pattern, SearchMask mask) {
  SplitParts parts = SplitNativePath(pattern, nameEncoding_);
  // The prefix below is compared byte for byte, so the directory must be spelled as stored. One
  // that does not exist gives a prefix that no entry has.
  const std::string directory = Spelled(parts.dir.empty() ? currentDirectory_ : parts.dir);
  const std::string last = parts.name + parts.ext;
  // The entries of the directory are the names that follow its own, with no "/" after it: a
  // folder of many songs (the page's) is searched by every run, which must not weigh them all.
  const std::string prefix = directory == "/" ? directory : directory + "/";
  std::set<std::string> found;
  auto consider = [&](const std::string& entry) {
    const std::string_view name = std::string_view(entry).substr(prefix.size());
    if (name.empty() || name.find('/') != std::string_view::npos) return;
    // A wildcard anywhere rules hidden names out, so even .* finds none here; .x.kiv written out
    // does.
    if (mask == SearchMask::kFiles && name.front() == '.' && HasWildcards(last)) return;
    if (MatchesPattern(name, last, nameEncoding_)) found.emplace(name);
  };
  // Names with a common prefix stand together in order, so the walk starts at the first and stops
  // at the first without it. For /songs/ it passes /songs/old/b.kiv, which consider drops for its
  // further "/", and never reaches /songs2/a.kiv.
  for (auto file = files_.lower_bound(prefix);
       file != files_.end() && file->first.starts_with(prefix); ++file) {
    consider(file->first);
  }
  if (mask == SearchMask::kEverything) {
    for (auto entry = directories_.lower_bound(prefix);
         entry != directories_.end() && entry->starts_with(prefix); ++entry) {
      consider(*entry);
    }
  }
  return {found.begin(), found.end()};
}

bool MemoryFileSystem::IsDirectory(std::string_view path) {
  return IsDirectoryName(Spelled(path));
}

std::string MemoryFileSystem::ResolvePath(std::string_view path) {
  std::string resolved = Resolved(path);
  // LookUp loses a trailing "/", which is put back because it marks the path as a directory's. An
  // empty path resolves to an empty string, so the first test also keeps back() off an empty view.
  if (!resolved.empty() && resolved != "/" && path.back() == '/') resolved += '/';
  return resolved;
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenForReading(std::string_view path) {
  const Lookup name = LookUp(path);
  if (name.throughFile) ThrowSystemError(ResolvePath(path), ENOTDIR);
  auto found = files_.find(name.absolute);
  if (found == files_.end()) {
    ThrowSystemError(ResolvePath(path), IsDirectoryName(name.absolute) ? EISDIR : ENOENT);
  }
  // Counts successful opens only, as the failures above have thrown by now.
  ++opened_;
  // The input gets a copy of the bytes, so a later Commit over the name does not change what it
  // reads.
  return std::make_unique<NamedInput>(found->second, found->first);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateAtomically(
    std::string_view path, const InputFile* source, std::span<const FileIdentity> inputs) {
  const Lookup name = LookUp(path);
  // An error is only noted here and thrown by the first Write or Commit, so that Path and
  // ReplacesSource can be asked even of a name that cannot be written.
  int error = 0;
  // A name that ends with a separator can only be a directory, as the system says first.
  if (IsDirectoryName(name.absolute) || (!path.empty() && path.back() == '/')) {
    error = EISDIR;
  } else if (name.throughFile) {
    error = ENOTDIR;
  } else if (!IsDirectoryName(Spelled(SplitNativePath(name.absolute, nameEncoding_).dir))) {
    // The parent must be there already: an output makes no directories.
    error = ENOENT;
  }
  const std::optional<FileIdentity> from = source ? source->Identity() : std::nullopt;
  // Only a file that exists can be replaced; a source without an identity never counts as the
  // target.
  const bool replacesSource = files_.count(name.absolute) > 0 && from &&
                              from->inode == std::hash<std::string>{}(name.absolute);
  const bool input = files_.count(name.absolute) > 0 && AmongInputs(name.absolute, inputs);
  return std::make_unique<Output>(*this, name.absolute, ResolvePath(path), replacesSource, error,
                                  input ? kLeadsToInput : "");
}

void MemoryFileSystem::KeepBackup(std::string_view path, std::string_view backup,
                                  std::span<const FileIdentity> inputs) {
  const std::string from = Spelled(path);
  auto found = files_.find(from);
  if (found == files_.end()) ThrowSystemError(from, ENOENT, FileAccess::kWrite);
  const std::string to = Spelled(backup);
  if (files_.count(to) > 0 && AmongInputs(to, inputs)) {
    throw FileError(to, kLeadsToInput, FileAccess::kWrite);
  }
  // A copy of the bytes, so a later Commit over path leaves the backup with the old ones. Both
  // failures above are thrown before the backup is touched.
  files_[to] = found->second;
}

}  // namespace fmwiden
