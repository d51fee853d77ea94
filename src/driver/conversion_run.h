// The conversion of one song file from start to end: naming the output, recognising and refusing,
// the questions, writing the output file and the report. A look into the file (--info) goes the
// same road and writes nothing (run_actions.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/refusal_messages.h"
#include "driver/run_context.h"
#include "driver/song_ahead.h"
#include "driver/song_report.h"
#include "platform/services.h"
#include "settings/conversion_settings.h"
#include "song/conversion_plan.h"
#include "song/converter_state.h"

namespace fmwiden {

// No song comes near this size: a file above it is not read, whatever it begins with.
inline constexpr uint64_t kMaxSongFileSize = 16 * 1024 * 1024;

// Converts the song file at path. In a run of one file a refusal leaves its exit code (1 to 5, 8
// for a file error) in run.endCode, for the run to end with; in a run of several files it is
// reported and the pause follows. Either way the outcome is returned. The run's written outputs
// gain this one's. ahead: what a worker made of the file before its turn (song_ahead.h), if
// anything.
FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            RunContext& run, Services& services, SongAhead* ahead = nullptr);

// Whether the song file at path would be converted into its own name, which refuses it before
// anything of it is read.
bool IsConvertedIntoItself(std::string_view path, const ConversionSettings& settings,
                           Services& services);

// Goes the road of ConvertSongFile without showing, asking or writing anything, and reports what
// the file holds and what its conversion would do. A file that cannot be read is reported too.
// The output that the file would be converted into goes into the run's written outputs, as though
// written.
SongReport LookIntoSongFile(std::string_view path, const ConversionSettings& settings,
                            RunContext& run, Services& services, SongAhead* ahead = nullptr);

// Takes the identities of the run's song files (RunContext::inputPaths) now.
void KnowInputs(RunContext& run, const ConversionSettings& settings, Services& services);

// The worker's part of a song of a batch, on the file opened ahead (ahead.input): read and
// converted as ConvertSongFile (look: LookIntoSongFile) would, with nobody asked, into ahead.
// Touches nothing but the file, ahead and state; what the file throws passes through.
void ConvertAhead(const ConversionSettings& settings, const ConversionPlan& plan,
                  bool multipleFiles, bool look, ConverterState& state, SongAhead& ahead);

}  // namespace fmwiden
