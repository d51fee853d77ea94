// The next songs of a batch, read and converted on a worker thread while the run asks, writes and
// tells on its own, in order: the run's thread opens each song a few turns ahead (the file
// services are its alone), the worker reads and converts it with nobody asked (ConvertAhead), and
// at the song's turn the road takes what the worker made (song_ahead.h), or converts the song
// itself where the worker could not go the whole way alone. Every question, message, refusal and
// file put in place stays with the run's thread, at the song's turn.
//
// One song ahead and one worker bound the memory (each song ahead holds its file's bytes and its
// converted bytes, each worker its work areas). A song whose turn comes before the worker has
// taken it is read by the turn itself, so the run never waits for a worker that is not at work.
// A run of one song, a batch that waits for keys, a single core and a build without the worker
// (FMWIDEN_READ_AHEAD off; Windows, the page in the browser) read nothing ahead. The worker is
// stopped and joined on every way out, a break among them.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/run_context.h"
#include "driver/song_ahead.h"
#include "driver/song_files.h"
#include "platform/services.h"
#include "settings/conversion_settings.h"
#include "song/conversion_plan.h"
#include "song/converter_state.h"

namespace fmwiden {

class ReadAhead {
 public:
  // look: the songs are looked into (--info), not converted.
  ReadAhead(const std::vector<SongFile>& songs, const ConversionSettings& settings, bool look,
            const RunContext& run, Services& services);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // What the worker made of song `index` (taken in order, each once), for its turn; nullptr when
  // the road is to read it itself. Valid until the next call.
  SongAhead* Take(size_t index);
  // A wait for the user came: the songs read before it are read again at their turn, as they are
  // then.
  void Forget();

 private:
  static constexpr size_t kWindow = 2;  // the song at its turn and one ahead
  static constexpr unsigned kWorkers = 1;

  void Queue(size_t index);
  void Work(unsigned worker);
  template <typename Ready>
  void WaitUntil(Ready ready);
  void Tell();
  // Whether song index is this thread's to convert: nobody has taken it yet.
  bool Claim(size_t index);
  void Stop() noexcept;

  const std::vector<SongFile>& songs_;
  const ConversionSettings& settings_;
  const bool look_;
  const bool multipleFiles_;
  Services& services_;
  ConversionPlan plan_;
  std::array<ConverterState, kWorkers> states_;  // each worker's
  std::array<SongAhead, kWindow> slots_;
  // Per slot: whether a worker or the song's turn has taken its song, whoever comes first (a
  // turn that comes before the worker reads the song itself and never waits for one): 2 × the
  // song + 1 while nobody has, one more once taken. And the song a worker is through with,
  // counted from 1.
  std::array<std::atomic<size_t>, kWindow> claims_{};
  std::array<std::atomic<size_t>, kWindow> finished_{};
  size_t staleBefore_ = 0;  // songs queued before the last wait for the user
  std::atomic<size_t> queued_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<int> sleepers_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned workerCount_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace fmwiden
