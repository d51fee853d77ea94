/*
 * Fills a buffer from the kernel's random source, asking again after a short or interrupted read
 * until every byte is there.
 */
#include <sys/random.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace fmwiden {

bool RandomBytes(void* into, size_t size) {
  auto* bytes = static_cast<unsigned char*>(into);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = getrandom(bytes + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace fmwiden
