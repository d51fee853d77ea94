// The words for a song that is refused: what the run of one file shows for each defect.
#pragma once

#include "console/text.h"
#include "song/song_refusal.h"

namespace fmwiden {

// The message the run shows for a damaged song; empty for kNone and kNoFm1.
Text SongDefectMessage(SongRefusal refusal);

}  // namespace fmwiden
