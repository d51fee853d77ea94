/*
 * Moves a name by linkat and unlinkat, since linkat fails with EEXIST where a plain rename would
 * replace the file. Only an error that NoLinksHere accepts leads on to the lookup and renameat.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace fmwiden {
namespace {

// The link cannot be made on this file system, whatever the names (FAT has no links).
bool NoLinksHere(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK;
}

}  // namespace

bool RenameFlagsUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

int RenameByLinking(const Location& from, const Location& to) {
  if (linkat(from.directory, from.name.c_str(), to.directory, to.name.c_str(), 0) == 0) {
    unlinkat(from.directory, from.name.c_str(), 0);
    return 0;
  }
  const int error = errno;
  if (!NoLinksHere(error)) return error;
  struct stat status {};
  // Not following links makes a symbolic link count as taken even when its target is gone.
  if (fstatat(to.directory, to.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  // Only ENOENT shows the name to be free; after another error, such as EACCES, nothing is
  // renamed.
  if (errno != ENOENT) return errno;
  return renameat(from.directory, from.name.c_str(), to.directory, to.name.c_str()) == 0 ? 0
                                                                                         : errno;
}

}  // namespace fmwiden
