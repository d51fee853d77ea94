#include "platform/posix/worker_threads.h"

#include <signal.h>
#include <unistd.h>

#include <utility>

#include "platform/posix/system_calls.h"

namespace fmwiden {

unsigned PosixWorkerThreads::Available() const {
  const unsigned cores = UsableCores();
  return cores > 1 ? cores - 1 : 0;
}

// A new thread takes the mask of the one that starts it: held back here for the moment of the
// start, so that no signal can land on the new thread before it runs.
std::thread PosixWorkerThreads::Start(std::function<void()> work) {
  sigset_t heldBack;
  sigfillset(&heldBack);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    sigdelset(&heldBack, fault);
  }
  sigset_t former;
  pthread_sigmask(SIG_BLOCK, &heldBack, &former);
  std::thread thread;
  try {
    thread = std::thread(std::move(work));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &former, nullptr);
  return thread;
}

}  // namespace fmwiden
