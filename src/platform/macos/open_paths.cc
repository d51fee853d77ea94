/*
 * Asks the kernel where an open directory is; a failed call or a path not absolute gives none.
 */
#include <fcntl.h>
#include <sys/param.h>

#include "platform/posix/system_calls.h"

namespace fmwiden {

std::optional<std::string> PathOfOpenDirectory(int fd) {
  char path[MAXPATHLEN];
  if (fcntl(fd, F_GETPATH, path) != 0 || path[0] != '/') return std::nullopt;
  return std::string(path);
}

}  // namespace fmwiden
