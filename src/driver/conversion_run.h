// The conversion of one song file from start to end: naming the output, recognising and refusing,
// the questions, writing the output file and the report.
#pragma once

#include <string_view>

#include "driver/song_report.h"
#include "driver/written_outputs.h"
#include "platform/services.h"
#include "settings/conversion_settings.h"
#include "song/converter_state.h"

namespace fmwiden {

enum class FileOutcome {
  kConverted,
  kNotConverted,  // the user answered N, or nobody could be asked
  // Refused for what the file is:
  kNotSong,
  kDamaged,
  kLarge86,  // a large song converted before
  kNoFm1,
  kOutputIsInput,
  kFailed,  // a file could not be read or written, or the output was written earlier in the run
};

bool IsRefusal(FileOutcome outcome);
// The reason of a refusal in a word or two: "damaged", "no FM1".
std::string_view RefusalReason(FileOutcome outcome);

// Converts the song file at path. In a run of one file a refusal ends the program with its exit
// code (1 to 5, 8 for a file error); in a run of several files it is reported, the pause follows
// and the outcome is returned. `written` holds the outputs the run made so far; an output among
// them is never replaced.
FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            ConverterState& state, WrittenOutputs& written, Services& services);
// The same for a file of its own.
FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            ConverterState& state, Services& services);

// Goes the road of ConvertSongFile without showing, asking or writing anything, and reports what
// the file holds and what its conversion would do. A file that cannot be read is reported too.
// The output that the file would be converted into goes into `written`, as though written.
SongReport LookIntoSongFile(std::string_view path, const ConversionSettings& settings,
                            ConverterState& state, WrittenOutputs& written, Services& services);

}  // namespace fmwiden
