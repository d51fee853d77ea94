// Threads of the program's own beside the one that runs it, for work that needs no console,
// keyboard or file service (reading ahead and converting the next songs of a batch). A break must
// reach the thread that waits for it, so a worker starts with every signal held back.
#pragma once

#include <functional>
#include <thread>

namespace fmwiden {

class WorkerThreads {
 public:
  virtual ~WorkerThreads() = default;
  // How many threads the work may take beside the run's own: none on a single core.
  virtual unsigned Available() const = 0;
  // Starts work on a thread of its own; throws std::system_error when the system has none to give.
  virtual std::thread Start(std::function<void()> work) = 0;
};

}  // namespace fmwiden
