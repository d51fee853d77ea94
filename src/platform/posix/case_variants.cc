#include "platform/posix/case_variants.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "text/path_characters.h"

namespace fmwiden {
namespace {

// Beyond this many names a directory is read on every look-up rather than held.
constexpr size_t kMaxKeptNames = 8192;

}  // namespace

CaseVariants::CaseVariants(Charset nameEncoding, Locator locate)
    : nameEncoding_(nameEncoding), locate_(std::move(locate)) {}

Location CaseVariants::Where(const std::string& directory) const {
  return locate_ ? locate_(directory) : Location{AT_FDCWD, directory};
}

CaseVariants::~CaseVariants() = default;

std::optional<std::string> CaseVariants::Find(const std::string& directory, std::string_view name,
                                              const struct stat* status) {
  struct stat own {};
  if (status == nullptr) {
    const Location at = Where(directory);
    if (fstatat(at.directory, at.name.c_str(), &own, 0) != 0) return std::nullopt;
    status = &own;
  }
  if (!S_ISDIR(status->st_mode)) return std::nullopt;
  const bool same =
      current_ && directory == directory_ && status->st_dev == device_ && status->st_ino == inode_;
  if (same) FollowChanges();
  if (!same || !current_) Hold(directory);
  if (current_) return Variant(UpperCasedName(name, nameEncoding_)).name;
  return ReadOnce(directory, name).name;
}

CaseVariants::Entry CaseVariants::Lookup(const std::string& directory, std::string_view name) {
  if (current_ && directory == directory_) FollowChanges();
  if (!current_ || directory != directory_) Hold(directory);
  if (!current_) return ReadOnce(directory, name);
  const std::string folded = UpperCasedName(name, nameEncoding_);
  if (entries_.count({folded, std::string(name)}) > 0) return {true, std::string(name)};
  return Variant(folded);
}

// The first spelling of the folded name in byte order, among the names held.
CaseVariants::Entry CaseVariants::Variant(const std::string& folded) const {
  Entry entry{true, std::nullopt};
  auto first = entries_.lower_bound({folded, std::string()});
  if (first != entries_.end() && first->first == folded) entry.name = first->second;
  return entry;
}

// A directory is held from the second look-up in it on: a run that asks once, as a run of one
// file does, sets no watch, which costs more to take down at the end than a read of the
// directory.
void CaseVariants::Hold(const std::string& directory) {
  if (directory != askedOnce_) {
    Forget();
    askedOnce_ = directory;
    return;
  }
  Load(directory);
}

// The directory read for this one look-up; known false when it cannot be read.
CaseVariants::Entry CaseVariants::ReadOnce(const std::string& directory, std::string_view name) {
  Entry entry;
  DIR* dir = OpenListing(Where(directory));
  if (dir == nullptr) return entry;
  entry.known = true;
  bool exact = false;
  while (const dirent* found = readdir(dir)) {
    std::string_view candidate = found->d_name;
    if (candidate == name) {
      exact = true;
    } else if (!exact && SameNameIgnoringCase(candidate, name, nameEncoding_) &&
               (!entry.name || candidate < *entry.name)) {
      entry.name = std::string(candidate);
    }
  }
  closedir(dir);
  if (exact) entry.name = std::string(name);
  return entry;
}

void CaseVariants::Forget() {
  current_ = false;
  entries_.clear();
  changes_.Stop();
}

// The watch is set before the directory is read, so that a change made while it is read shows
// afterwards as a change.
void CaseVariants::Load(const std::string& directory) {
  Forget();
  DIR* dir = OpenListing(Where(directory));
  if (dir == nullptr) return;
  struct stat status {};
  bool complete = fstat(dirfd(dir), &status) == 0 && changes_.Watch(dirfd(dir), directory, status);
  while (const dirent* entry = complete ? readdir(dir) : nullptr) {
    entries_.emplace(UpperCasedName(entry->d_name, nameEncoding_), entry->d_name);
    complete = entries_.size() <= kMaxKeptNames;
  }
  closedir(dir);
  if (!complete) return Forget();
  directory_ = directory;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  current_ = true;
  // Changes made while the directory was read.
  FollowChanges();
}

void CaseVariants::FollowChanges() {
  const bool followed =
      changes_.Follow(Where(directory_), [this](bool added, std::string_view name) {
        if (!current_) return;
        std::pair<std::string, std::string> entry{UpperCasedName(name, nameEncoding_), name};
        if (!added) {
          entries_.erase(entry);
        } else if (entries_.insert(std::move(entry)), entries_.size() > kMaxKeptNames) {
          Forget();
        }
      });
  if (!followed) Forget();
}

}  // namespace fmwiden
