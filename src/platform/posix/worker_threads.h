// Worker threads on POSIX: each is started with every signal but those of a fault held back, so
// that a break or a terminal signal lands on the run's own thread, which waits for them with the
// signals let in only while it waits (breaks.h).
#pragma once

#include <functional>
#include <thread>

#include "platform/worker_threads.h"

namespace fmwiden {

class PosixWorkerThreads final : public WorkerThreads {
 public:
  // The cores this process may run on, less its own.
  unsigned Available() const override;
  std::thread Start(std::function<void()> work) override;
};

}  // namespace fmwiden
