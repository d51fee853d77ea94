// One song of a batch as a worker made it ahead of its turn (read_ahead.h): opened by the run's
// own thread at the name the road would open, read and converted by the worker as the conversion
// goes with nobody to ask. At the song's turn the road (conversion_run.h) takes what was made
// instead of converting again, wherever the worker could go the whole way alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/refusal_messages.h"
#include "driver/song_report.h"
#include "platform/file_system.h"
#include "song/song_conversion.h"
#include "song/song_refusal.h"

namespace fmwiden {

struct SongAhead {
  std::unique_ptr<InputFile> input;  // none: the road opens the file at its turn
  std::string opened;                // the absolute path it was opened by

  // What the worker made of it. taken: the conversion went the whole way without asking anybody
  // (a look: always), so that its turn needs only what follows; otherwise the road converts the
  // bytes read, asking as it goes. failed: reading it failed, or a break stopped it; the road
  // opens it again at its turn.
  bool taken = false;
  bool failed = false;
  SongVerdict verdict = SongVerdict::kNotSong;
  SongRefusal defect = SongRefusal::kNone;
  Answer answer = Answer::kYes;
  bool reachedOutput = false;
  std::vector<uint8_t> bytes;  // the converted song, for a conversion
  SongReport noted;            // what a look notes of the conversion

  // Ready for another song, its buffer kept.
  void Clear() {
    input.reset();
    opened.clear();
    taken = failed = reachedOutput = false;
    verdict = SongVerdict::kNotSong;
    defect = SongRefusal::kNone;
    answer = Answer::kYes;
    bytes.clear();
    noted = SongReport();
  }
};

}  // namespace fmwiden
