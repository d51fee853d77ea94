#include "driver/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <system_error>

#include "driver/conversion_run.h"

namespace fmwiden {
namespace {

// A wait for the other thread looks without sleeping first for so long: a song's turn takes less,
// so that a batch hands its songs over without a call to the system, and a thread that sleeps
// costs a call to wake it.
constexpr auto kLookWithoutSleeping = std::chrono::milliseconds(2);

}  // namespace

ReadAhead::ReadAhead(const std::vector<SongFile>& songs, const ConversionSettings& settings,
                     bool look, const RunContext& run, Services& services)
    : songs_(songs),
      settings_(settings),
      look_(look),
      multipleFiles_(run.multipleFiles),
      services_(services),
      plan_(PlanOf(settings)) {
  // A batch that waits for keys reads each song after the wait that comes before it.
  if (songs.size() < 2 || services.workers == nullptr || services.workers->Available() == 0 ||
      (!look && settings.keyWait)) {
    return;
  }
  workerCount_ = std::min(kWorkers, services.workers->Available());
  try {
    for (unsigned worker = 0; worker < workerCount_; ++worker) {
      workers_.push_back(services.workers->Start([this, worker] { Work(worker); }));
    }
  } catch (const std::system_error&) {
    // No thread to be had: the run reads its songs itself.
    Stop();
  }
}

ReadAhead::~ReadAhead() {
  Stop();
}

void ReadAhead::Stop() noexcept {
  stopping_.store(true);
  Tell();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

SongAhead* ReadAhead::Take(size_t index) {
  if (workers_.empty()) return nullptr;
  // The song before is through its turn: its slot takes the next one.
  if (index > 0) slots_[(index - 1) % kWindow].Clear();
  while (queued_.load() < songs_.size() && queued_.load() < index + kWindow) {
    Queue(queued_.load());
    queued_.store(queued_.load() + 1);
    Tell();
  }
  SongAhead& ahead = slots_[index % kWindow];
  if (!Claim(index)) {
    WaitUntil([&] { return finished_[index % kWindow].load() == index + 1; });
  }
  // Not converted yet, the song is the road's to convert, from the file opened ahead.
  if (index < staleBefore_) ahead.input.reset();
  return ahead.input ? &ahead : nullptr;
}

void ReadAhead::Forget() {
  staleBefore_ = queued_.load();
}

// Opened as the road opens it; a file that cannot be opened now is left to its turn, which tells
// why. One converted into its own name is refused there unread.
void ReadAhead::Queue(size_t index) {
  SongAhead& ahead = slots_[index % kWindow];
  ahead.Clear();
  claims_[index % kWindow].store(2 * index + 1);
  const std::string& path = songs_[index].path;
  if (IsConvertedIntoItself(path, settings_, services_)) return;
  try {
    ahead.opened = services_.files.MakeAbsolute(path, services_.files.CurrentDirectory());
    ahead.input = services_.files.OpenForReading(ahead.opened);
  } catch (const FileError&) {
    ahead.input.reset();
  } catch (const std::bad_alloc&) {
    ahead.input.reset();
  }
}

// Each worker takes every kWorkers-th song.
void ReadAhead::Work(unsigned worker) {
  for (size_t index = worker;; index += workerCount_) {
    WaitUntil([&] { return queued_.load() > index || stopping_.load(); });
    if (stopping_.load()) return;
    if (!Claim(index)) continue;
    SongAhead& ahead = slots_[index % kWindow];
    if (ahead.input) {
      try {
        ConvertAhead(settings_, plan_, multipleFiles_, look_, states_[worker], ahead);
      } catch (...) {
        // A read that failed or a break: the song's turn goes the road from the start and meets
        // it there.
        ahead.taken = false;
        ahead.failed = true;
      }
    }
    finished_[index % kWindow].store(index + 1);
    Tell();
  }
}

template <typename Ready>
void ReadAhead::WaitUntil(Ready ready) {
  const auto start = std::chrono::steady_clock::now();
  for (unsigned looks = 1; !ready(); ++looks) {
    if (looks % 64 != 0 || std::chrono::steady_clock::now() - start < kLookWithoutSleeping) {
      continue;
    }
    std::unique_lock lock(mutex_);
    sleepers_.fetch_add(1);
    changed_.wait(lock, ready);
    sleepers_.fetch_sub(1);
    return;
  }
}

bool ReadAhead::Claim(size_t index) {
  size_t unclaimed = 2 * index + 1;
  return claims_[index % kWindow].compare_exchange_strong(unclaimed, unclaimed + 1);
}

// After what the other thread waits for has changed.
void ReadAhead::Tell() {
  if (sleepers_.load() == 0) return;
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

}  // namespace fmwiden
