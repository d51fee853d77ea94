/*
 * Carries a poll request for one descriptor over to pselect and puts the answer back into revents.
 */
#include <sys/select.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace fmwiden {

// pselect takes descriptors below FD_SETSIZE only; the program's are the standard ones.
int WaitWithSignalMask(pollfd& request, const timespec* timeout, const sigset_t& mask) {
  request.revents = 0;
  // FD_SET on a descriptor outside this range would write beyond the set.
  if (request.fd < 0 || request.fd >= FD_SETSIZE) {
    errno = EINVAL;
    return -1;
  }
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  if (request.events & POLLIN) FD_SET(request.fd, &readable);
  if (request.events & POLLOUT) FD_SET(request.fd, &writable);
  // The first argument is the highest descriptor plus one, so 1 for descriptor 0.
  const int ready = pselect(request.fd + 1, &readable, &writable, nullptr, timeout, &mask);
  // After an error the sets are not to be relied on, so revents stays 0.
  if (ready > 0) {
    if (FD_ISSET(request.fd, &readable)) request.revents |= POLLIN;
    if (FD_ISSET(request.fd, &writable)) request.revents |= POLLOUT;
  }
  return ready;
}

}  // namespace fmwiden
