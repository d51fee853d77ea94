// The words for a song that is refused: what the run of one file shows for each defect, and what
// a report says of it.
#pragma once

#include <string_view>

#include "song/song_refusal.h"
#include "text/text.h"

namespace fmwiden {

// The message the run shows for a damaged song; empty for kNone and kNoFm1.
Text SongDefectMessage(SongRefusal refusal);
// The same defect in plain English, for reports; FM1 unused is said too; empty for kNone.
std::string_view SongRefusalReason(SongRefusal refusal);

}  // namespace fmwiden
