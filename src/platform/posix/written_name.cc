#include "platform/posix/written_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/posix/system_calls.h"
#include "text/path_characters.h"

namespace fmwiden {
namespace {

constexpr int kMaxLinks = 40;  // as the system follows them

// The kernel's protected-symlinks rule: in a directory anyone may write into and only owners may
// delete from, a link is followed only by its owner, or when it is the directory owner's.
bool MayFollow(const Location& link, const struct stat& status, const Writer& writer) {
  if (status.st_uid == writer.user) return true;
  const Location parent = ParentOf(link);
  struct stat directory {};
  if (fstatat(parent.directory, parent.name.c_str(), &directory, 0) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || directory.st_uid == status.st_uid;
}

// Where the link at `at` leads, as the system reads it: relative to the link's directory.
std::optional<Location> LinkTarget(const Location& at, const struct stat& status) {
  std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1, '\0');
  const ssize_t length = readlinkat(at.directory, at.name.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  if (target.front() == '/') return Location{AT_FDCWD, target};
  return Beside(at, target);
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithCaseSwapped(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

// Whether the occupant's directory finds its name in another case as well, without an entry of
// that spelling: a directory that finds names without regard to case, whose file numbers may
// differ between spellings of one file.
bool FindsNamesIgnoringCase(const Occupancy& occupant) {
  const std::string name = LastComponent(occupant.at.name);
  const std::string swapped = WithCaseSwapped(name);
  if (swapped == name) return false;
  const Location other = Beside(occupant.at, swapped);
  struct stat status {};
  if (fstatat(other.directory, other.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  DIR* listing = OpenListing(ParentOf(occupant.at));
  if (listing == nullptr) return true;
  bool spelledSo = false;
  while (const dirent* entry = readdir(listing)) spelledSo = spelledSo || swapped == entry->d_name;
  closedir(listing);
  return !spelledSo;
}

// One file by name where numbers cannot tell: the paths equal in all but case, on a directory
// that finds names so.
bool SameByName(const Occupancy& occupant, const std::string& path, const std::string& other,
                Charset nameEncoding) {
  if (path.empty() || path.size() != other.size() || occupant.throughLinks || path == other) {
    return false;
  }
  // Asked of every input for every output over a file: the bytes from the end, where names
  // differ, rule out nearly every pair before the names are compared as the system's.
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (size_t i = path.size(); i-- > 0;) {
    if (fold(path[i]) != fold(other[i])) return false;
  }
  return SameNameIgnoringCase(path, other, nameEncoding) && FindsNamesIgnoringCase(occupant);
}

// By the mode bits alone, since a privileged user passes every access test and a rename would
// replace a read-only file silently.
bool Writable(const struct stat& status, const Writer& writer) {
  if (writer.user == 0) return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (status.st_uid == writer.user) return (status.st_mode & S_IWUSR) != 0;
  const bool member =
      status.st_gid == writer.group ||
      std::find(writer.groups.begin(), writer.groups.end(), status.st_gid) != writer.groups.end();
  return (status.st_mode & (member ? S_IWGRP : S_IWOTH)) != 0;
}

OccupantKind KindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return OccupantKind::kRegular;
  return S_ISDIR(status.st_mode) ? OccupantKind::kDirectory : OccupantKind::kOther;
}

// The system's words for a directory and for a file this user may not write, in the language of
// the moment.
RefusalWords PosixWords() {
  return {std::strerror(EISDIR), std::strerror(EACCES)};
}

}  // namespace

Writer::Writer() {
  user = geteuid();
  group = getegid();
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    groups.resize(static_cast<size_t>(count));
    groups.resize(static_cast<size_t>(std::max(0, getgroups(count, groups.data()))));
  }
}

Occupancy& Occupancy::operator=(Occupancy&& other) noexcept {
  if (this != &other) {
    Close();
    at = std::move(other.at);
    present = other.present;
    status = other.status;
    fd = std::exchange(other.fd, -1);
    throughLinks = other.throughLinks;
    look = std::move(other.look);
  }
  return *this;
}

void Occupancy::Close() noexcept {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::optional<std::string> Occupancy::Refusal() const {
  return RefusalOfLook(look, PosixWords());
}

Occupancy FreeName(const Location& name) {
  Occupancy free;
  free.at = name;
  return free;
}

Occupancy LookAtName(const Writer& writer, const Location& name) {
  Occupancy found;
  found.at = name;
  std::optional<std::pair<Location, struct stat>> lastLink;
  for (int links = 0;; ++links) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    const int fd = openat(found.at.directory, found.at.name.c_str(), kFlags);
    if (fd >= 0) {
      found.present = true;
      if (fstat(fd, &found.status) != 0) {
        found.look.failure = std::strerror(errno);
        close(fd);
      } else if (S_ISREG(found.status.st_mode)) {
        found.look.kind = OccupantKind::kRegular;
        found.fd = fd;
      } else {
        found.look.kind = KindOf(found.status);
        close(fd);
      }
      return found;
    }
    const int error = errno;
    if (error == ENOENT) {
      // A link to nothing is replaced as nothing would be: the link itself.
      if (lastLink) {
        found.at = std::move(lastLink->first);
        found.status = lastLink->second;
        found.present = true;
        found.look.kind = OccupantKind::kLinkToNothing;
      }
      return found;
    }
    struct stat status {};
    const bool looked =
        fstatat(found.at.directory, found.at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (error == ELOOP && looked && S_ISLNK(status.st_mode)) {
      std::optional<Location> target = LinkTarget(found.at, status);
      if (links == kMaxLinks || !target) {
        found.look.failure = std::strerror(ELOOP);
        return found;
      }
      if (!MayFollow(found.at, status, writer)) {
        found.present = true;
        found.status = status;
        found.look.failure = kForeignLink;
        return found;
      }
      lastLink.emplace(std::move(found.at), status);
      found.at = std::move(*target);
      found.throughLinks = true;
      continue;
    }
    found.present = looked;
    found.status = status;
    if (looked) found.look.kind = KindOf(status);
    found.look.failure = std::strerror(error);
    return found;
  }
}

std::optional<std::string> RefusalOf(const Writer& writer, const Occupancy& occupant,
                                     const Protected& kept) {
  OccupantLook look = occupant.look;
  if (occupant.present) look.writable = Writable(occupant.status, writer);
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(occupant.status.st_dev);
  identity.inode = static_cast<uint64_t>(occupant.status.st_ino);
  return fmwiden::RefusalOf(
      look, kept.source, kept.inputs,
      [&](const FileIdentity& file) {
        return file == identity || SameByName(occupant, kept.path, file.path, writer.nameEncoding);
      },
      PosixWords());
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Unchanged(const struct stat& a, const struct stat& b) {
  return SameFile(a, b) && a.st_size == b.st_size &&
         ModificationTime(a).tv_sec == ModificationTime(b).tv_sec &&
         ModificationTime(a).tv_nsec == ModificationTime(b).tv_nsec;
}

}  // namespace fmwiden
