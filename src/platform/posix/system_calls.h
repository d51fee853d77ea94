// The calls whose form differs between POSIX systems. Each has a form in posix/ that POSIX.1-2008
// gives (and macOS and the BSDs have), and, where Linux has a better call, a form in linux/; the
// build's feature probes pick one file of each pair (cmake/SystemFeatures.cmake).
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include "platform/system_features.h"

namespace fmwiden {

// Waits for request (one descriptor; POLLIN or POLLOUT) with mask as the signal mask for just the
// wait, so that a signal held back until then ends it (EINTR). timeout nullptr: no limit. As poll:
// the number of descriptors ready, 0 when the time ran out, -1 with errno.
// Linux: ppoll. POSIX: pselect.
int WaitWithSignalMask(pollfd& request, const timespec* timeout, const sigset_t& mask);

// A descriptor of the directory at name (relative to the directory at), held to look names up
// in, or -1 with errno. Linux: O_PATH, which needs no permission to read or search it. POSIX:
// O_SEARCH where the system has it, else O_RDONLY, which a directory this process may not read
// refuses (EACCES).
int OpenDirectoryHandle(int at, const char* name);

// A file's modification and status-change times, to the nanosecond.
inline const timespec& ModificationTime(const struct stat& status) {
  return status.FMWIDEN_STAT_MTIME;
}
inline const timespec& StatusChangeTime(const struct stat& status) {
  return status.FMWIDEN_STAT_CTIME;
}

}  // namespace fmwiden
