#include "platform/shared/breaks.h"

#include <atomic>

#include "screen/interruption.h"

namespace fmwiden {
namespace {

// Set from a signal handler: only a lock-free atomic may be.
std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

bool RaiseBreak(int signalNumber) {
  int none = 0;
  return requestedSignal.compare_exchange_strong(none, signalNumber);
}

int RequestedBreakSignal() {
  return requestedSignal;
}

bool BreakRequested() {
  return requestedSignal != 0;
}

void ThrowIfBreakRequested() {
  const int signalNumber = requestedSignal;
  if (signalNumber != 0) throw Interruption{signalNumber};
}

}  // namespace fmwiden
