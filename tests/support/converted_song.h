// What a converted file must hold, by the song core's own conversion (song/song_conversion.h's
// ConvertSong), for the expectations of tests, fuzz seeds and the benchmark. The user consents to
// converting 86 data again, as the program does once answered Y.
//
//   EXPECT_EQ(dir.Read("_ONG.KIV"), ConvertedText(song, settings));  // throws when refused
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/conversion_settings.h"
#include "song/conversion_plan.h"
#include "support/song_builder.h"

namespace fmwiden {

// The converted bytes of a song that must be accepted; a refusal throws std::logic_error.
// largeSong: the user's word on a song above the loader's limit.
SongBytes ConvertedBytes(std::span<const uint8_t> song, const ConversionSettings& settings = {},
                         LargeSong largeSong = LargeSong::kNo);
// The same as text, of a song given as bytes or as text.
std::string ConvertedText(std::span<const uint8_t> song, const ConversionSettings& settings = {},
                          LargeSong largeSong = LargeSong::kNo);
std::string ConvertedText(std::string_view song, const ConversionSettings& settings = {},
                          LargeSong largeSong = LargeSong::kNo);

}  // namespace fmwiden
