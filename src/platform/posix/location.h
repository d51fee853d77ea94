// A file as the system is asked about it: a name looked up from an open directory. The program
// names files by paths made absolute against the current directory; held directories (the current
// one, the output directory) turn such a path back into a name relative to the directory's
// handle, so that a path longer than the system takes (a deep current directory) still works and
// a directory checked once stays the one that was checked, whatever its name leads to later.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace fmwiden {

struct Location {
  int directory = AT_FDCWD;  // a descriptor of a directory, or AT_FDCWD
  std::string name;          // relative to it, or absolute
};

// The directory a location's last component is in, as a location ("." for a bare name).
inline Location ParentOf(const Location& at) {
  const size_t slash = at.name.rfind('/');
  if (slash == std::string::npos) return {at.directory, "."};
  if (slash == 0) return {at.directory, "/"};
  return {at.directory, at.name.substr(0, slash)};
}

// The location of name in the directory that at's last component is in.
inline Location Beside(const Location& at, const std::string& name) {
  const size_t slash = at.name.rfind('/');
  if (slash == std::string::npos) return {at.directory, name};
  return {at.directory, at.name.substr(0, slash + 1) + name};
}

// The listing of the directory at a location, or nullptr. The open neither waits nor follows a
// name that is no directory.
inline DIR* OpenListing(const Location& at) {
  const int fd =
      openat(at.directory, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) close(fd);
  return listing;
}

}  // namespace fmwiden
