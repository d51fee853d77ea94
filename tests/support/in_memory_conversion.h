// The song core's conversion of one song without files or questions: what every converted file
// must hold, the expectation tests, fuzz seeds and the benchmark compare against.
//
//   EXPECT_EQ(dir.Read("_ONG.KIV"), ConvertedText(song, settings));  // throws when refused
//   InMemoryConversion result = ConvertInMemory(song);  // the refusal, size and state too
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "settings/conversion_settings.h"
#include "song/conversion_plan.h"
#include "song/converter_state.h"
#include "song/song_conversion.h"
#include "song/song_format.h"
#include "song/song_refusal.h"
#include "support/song_builder.h"

namespace fmwiden {

// What preparing the song found: the refusal (kNone when accepted), the size the loader would
// meet and the header as read.
struct ConversionSteps {
  SongRefusal refusal = SongRefusal::kNone;
  uint32_t convertedSize = 0;
  SongHeader header;
};

// The sequence the run of one file goes through, on the caller's input, state and output, which
// it may keep from song to song: the state reset, the song prepared as the kind its magic tells
// (a song converted before is read as such) and, when accepted, written.
// largeSong stands for the user's consent to a song above the loadable size.
ConversionSteps ConvertSong(InputFile& input, const ConversionSettings& settings,
                            ConverterState& state, OutputFile& output,
                            LargeSong largeSong = LargeSong::kNo);

struct InMemoryConversion : ConversionSteps {
  ConverterState state;  // as the conversion left it: the label tables
  SongBytes output;      // empty when the song was refused
};

// The song converted with a fresh state into memory.
InMemoryConversion ConvertInMemory(std::span<const uint8_t> song,
                                   const ConversionSettings& settings = {},
                                   LargeSong largeSong = LargeSong::kNo);

// The converted bytes of a song that must be accepted; a refusal throws std::logic_error.
SongBytes ConvertedBytes(std::span<const uint8_t> song, const ConversionSettings& settings = {},
                         LargeSong largeSong = LargeSong::kNo);
// The same as text, of a song given as bytes or as text: what a converted file must read.
std::string ConvertedText(std::span<const uint8_t> song, const ConversionSettings& settings = {},
                          LargeSong largeSong = LargeSong::kNo);
std::string ConvertedText(std::string_view song, const ConversionSettings& settings = {},
                          LargeSong largeSong = LargeSong::kNo);

}  // namespace fmwiden
