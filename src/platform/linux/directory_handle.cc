/*
 * Opens a directory as an anchor for further look-ups, without needing read permission on it.
 */
#include <fcntl.h>

#include "platform/posix/system_calls.h"

namespace fmwiden {

int OpenDirectoryHandle(int at, const char* name) {
  return openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace fmwiden
