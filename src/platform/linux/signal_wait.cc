/*
 * Waits on one descriptor, with the signal mask swapped in atomically for the wait.
 */
#include <poll.h>

#include "platform/posix/system_calls.h"

namespace fmwiden {

int WaitWithSignalMask(pollfd& request, const timespec* timeout, const sigset_t& mask) {
  return ppoll(&request, 1, timeout, &mask);
}

}  // namespace fmwiden
