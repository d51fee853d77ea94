// The demo song shipped under examples/: small and synthetic, and made to meet every rule of the
// conversion at least once.
#pragma once

#include "support/song_builder.h"

namespace fmwiden::songgen {

SongBytes MakeDemoSong();

}  // namespace fmwiden::songgen
