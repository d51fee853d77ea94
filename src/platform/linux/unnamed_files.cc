/*
 * Makes files that have no name until they are linked, so that an unfinished one vanishes with its
 * last descriptor.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/system_calls.h"

namespace fmwiden {

bool ProcNamesOpenFiles() {
  return access("/proc/self/fd", X_OK) == 0;
}

bool UnnamedFilesCanBeNamed(bool privileged, bool procNames) {
  return privileged || procNames;
}

int OpenUnnamedFile(const Location& directory, mode_t mode) {
  return openat(directory.directory, directory.name.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                mode);
}

bool LinkOpenFile(int fd, const Location& to, bool privileged, bool procNames) {
  if (privileged && linkat(fd, "", to.directory, to.name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // errno is still linkat's: a name already taken is final, while another failure gets a second
  // try through /proc.
  if (privileged && (errno == EEXIST || !procNames)) return false;
  if (!procNames) {
    errno = ENOTSUP;  // no name to link it by: the caller links the name it was opened by
    return false;
  }
  char name[32];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  // AT_SYMLINK_FOLLOW links the open file itself rather than the symbolic link in /proc.
  return linkat(AT_FDCWD, name, to.directory, to.name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace fmwiden
