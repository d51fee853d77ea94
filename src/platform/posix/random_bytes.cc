#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace fmwiden {

// Where /dev/urandom cannot be opened (a chroot without it), false.
bool RandomBytes(void* into, size_t size) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto* bytes = static_cast<unsigned char*>(into);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  return done == size;
}

}  // namespace fmwiden
