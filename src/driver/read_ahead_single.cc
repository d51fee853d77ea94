// A build without the worker (FMWIDEN_READ_AHEAD off; Windows; the page in the browser):
// nothing is read ahead, and every song's turn reads it.
#include "driver/read_ahead.h"

namespace fmwiden {

ReadAhead::ReadAhead(const std::vector<SongFile>& songs, const ConversionSettings& settings,
                     bool look, const RunContext& run, Services& services)
    : songs_(songs),
      settings_(settings),
      look_(look),
      multipleFiles_(run.multipleFiles),
      services_(services),
      plan_(PlanOf(settings)) {}

ReadAhead::~ReadAhead() = default;

SongAhead* ReadAhead::Take(size_t /*index*/) {
  return nullptr;
}

void ReadAhead::Forget() {}

}  // namespace fmwiden
