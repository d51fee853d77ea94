/*
 * Counts the processors online; a failed count (-1) or 0 becomes 1.
 */
#include <unistd.h>

#include "platform/posix/system_calls.h"

namespace fmwiden {

unsigned UsableCores() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 1 ? static_cast<unsigned>(online) : 1;
}

}  // namespace fmwiden
