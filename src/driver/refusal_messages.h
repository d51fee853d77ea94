// How a song file can go unconverted, and the words for it: what the run of one file shows for
// each refusal, the exit code it ends with, and what a report says of it.
#pragma once

#include <string>
#include <string_view>

#include "driver/exit_status.h"
#include "platform/file_system.h"
#include "song/song_refusal.h"
#include "text/catalogue.h"
#include "text/text.h"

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
  kOutputIsSong,  // a song not converted yet stands at the output's name
  kFailed,  // a file could not be read or written, or the output was written earlier in the run
};

bool IsRefusal(FileOutcome outcome);
// The reason of a refusal in a word or two: "damaged", "no FM1".
std::string_view RefusalReason(FileOutcome outcome);

// The message the run shows for a damaged song; empty for kNone and kNoFm1.
Text SongDefectMessage(const Catalogue& catalogue, SongRefusal refusal);
// The same defect in plain English, for reports; FM1 unused is said too; empty for kNone.
std::string_view SongRefusalReason(SongRefusal refusal);

// How a question of the conversion went. Nobody answers with messages off, an input at its end
// answers no more, and a script may send keys that answer nothing: each counts as N.
enum class Answer { kYes, kNo, kUnasked, kInputEnded, kNoAnswerSent };

// Why a file goes unconverted, and how the user hears of it.
struct Refusal {
  Text message;                 // after the Filename line
  int exitCode = kExitNotSong;  // in a run of one file
  FileOutcome outcome = FileOutcome::kNotSong;
  std::string reason;        // the same in plain English, for a report
  bool filenameLine = true;  // false: message is the whole text
  std::string lineReason;    // the reason as the line of standard error says it; empty: reason
};

// What the line of standard error says after the file's name: "refused: damaged (...)",
// "not converted: answered N", "failed: ...". From the reason a report gives.
std::string UnconvertedLine(const Refusal& refusal);
// The same for a file that could not be read or written: "failed: cannot write PATH: REASON".
std::string FailedLine(const FileError& error);

// The refusals, each of the file at input (absolute) where it names it, in the words of
// `catalogue`.
Refusal Large86Refusal(const Catalogue& catalogue);
Refusal NotSongRefusal(const Catalogue& catalogue, std::string_view input);
Refusal TooLargeRefusal(const Catalogue& catalogue, std::string_view input);  // above 16 MiB
Refusal DamagedRefusal(const Catalogue& catalogue, SongRefusal defect);
Refusal NoFm1Refusal(const Catalogue& catalogue);
// Where one option sets it right the reason names it: /O, or /C unless given (changeExtension),
// for an output that would be its input; /C for an output name taken earlier in the run when it
// would keep the two apart (apartUnderK86).
Refusal OutputIsInputRefusal(const Catalogue& catalogue, bool changeExtension);
Refusal WrittenEarlierRefusal(const Catalogue& catalogue, std::string_view output,
                              std::string_view earlier, bool apartUnderK86);
// The file at the output's name is a song not converted yet (magic KIv or Tam), someone's own.
Refusal OutputIsSongRefusal(const Catalogue& catalogue, std::string_view output);
// A question about the song (about: what it asks of, "already 86 data"; empty for the question
// of a batch with pauses) that was not answered Y: answered N, unasked with messages off, or met
// by the end of the input. remedy: what lets a question that messages off left unasked through.
Refusal NotConvertedRefusal(const Catalogue& catalogue, int exitCode, std::string_view about,
                            Answer answer, std::string_view remedy = {});

}  // namespace fmwiden
