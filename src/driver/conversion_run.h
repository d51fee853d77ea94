// The conversion of one song file from start to end: naming the output, recognising and refusing,
// the questions, writing the output file and the report.
#pragma once

#include <string_view>

#include "console/services.h"
#include "settings/conversion_settings.h"
#include "song/converter_state.h"

namespace fmwiden {

enum class FileOutcome {
  kConverted,
  kNotConverted,  // refused, or the user answered N
  kFailed,        // a file could not be read or written
};

// Converts the song file at path. In a run of one file a refusal ends the program with its exit
// code (1 to 5, 8 for a file error); in a run of several files it is reported, the pause follows
// and the outcome is returned.
FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            ConverterState& state, Services& services);

}  // namespace fmwiden
