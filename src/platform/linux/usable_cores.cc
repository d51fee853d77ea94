/*
 * Counts the cores the calling thread's affinity mask allows, at least 1.
 */
#include <sched.h>

#include "platform/posix/system_calls.h"

namespace fmwiden {

unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // Fails too where the kernel's mask outgrows cpu_set_t.
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int count = CPU_COUNT(&cores);
  return count > 1 ? static_cast<unsigned>(count) : 1;
}

}  // namespace fmwiden
