/*
 * Builds the words that tell why a song was not converted, in two forms side by side: a Text for
 * the message area, worded through the catalogue and coloured with escape sequences, and a plain
 * English reason for one-line reports. Each builder hands both, with an exit code and an outcome,
 * to RefusedWith, and UnconvertedLine later picks its prefix from that outcome. IsRefusal and
 * RefusalReason serve the batch summary, which counts by outcome instead of by message. Nothing
 * here keeps state between calls.
 */
#include "driver/refusal_messages.h"

#include <string>
#include <utility>

#include "messages/messages.h"
#include "platform/file_system.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

// Gives nullptr for kNone and kNoFm1, which are not damage; SongDefectMessage turns that into an
// empty Text. A new SongRefusal value needs its words both here and in SongRefusalReason.
const char* DefectReason(SongRefusal refusal) {
  switch (refusal) {
    case SongRefusal::kNone:
    case SongRefusal::kNoFm1:
      return nullptr;
    case SongRefusal::kHeaderCut:
      return "ヘッダが途中で切れています";
    case SongRefusal::kFileCut:
      return "ファイルがヘッダの示す長さより短いです";
    case SongRefusal::kPreambleTooLarge:
      return "プリアンブルが３００００バイトを越えます";
    case SongRefusal::kStreamTooLarge:
      return "チャンネルのデータが３００００バイトを越えます";
    case SongRefusal::kLabelIdTooLarge:
      return "ラベル番号が３２以上です";
    case SongRefusal::kTooManyLabels:
      return "ラベルが３２個を越えます";
    case SongRefusal::kLabelEntryCountDiffers:
      return "ラベルのチャンネル数がヘッダと違います";
    case SongRefusal::kTooManyLabelEntries:
      return "ラベルのチャンネル数が９を越えます";
    case SongRefusal::kCommandCut:
      return "チャンネルのデータがコマンドの途中で終わっています";
  }
  return nullptr;
}

// A refusal's words in the message area, blinking, with the empty lines after them.
Text Blinking(const Catalogue& catalogue, std::string_view original) {
  // The closing escape resets blinking and colour, so that what is printed next does not inherit
  // them.
  return Sjis("\r\n\r\n\x1b[5;37m   ") + catalogue.Say(original) + Sjis("\x1b[m\r\n\r\n\r\n");
}

// The reason is copied into the Refusal, so callers may pass a view of a temporary or local
// string. lineReason stays empty here, which makes UnconvertedLine fall back to reason.
Refusal RefusedWith(Text message, int exitCode, FileOutcome outcome, std::string_view reason,
                    bool filenameLine = true) {
  Refusal refusal;
  refusal.message = std::move(message);
  refusal.exitCode = exitCode;
  refusal.outcome = outcome;
  refusal.reason = reason;
  refusal.filenameLine = filenameLine;
  return refusal;
}

}  // namespace

// Decided by exclusion: a new outcome counts as a refusal until it is listed here. It then needs
// words in RefusalReason too, or the batch summary would print its count with nothing after it.
bool IsRefusal(FileOutcome outcome) {
  return outcome != FileOutcome::kConverted && outcome != FileOutcome::kNotConverted &&
         outcome != FileOutcome::kFailed;
}

std::string_view RefusalReason(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::kNotSong:
      return "not a song";
    case FileOutcome::kDamaged:
      return "damaged";
    case FileOutcome::kLarge86:
      return "large 86 data";
    case FileOutcome::kNoFm1:
      return "no FM1";
    case FileOutcome::kOutputIsInput:
      return "output is the input";
    case FileOutcome::kOutputIsSong:
      return "output is an unconverted song";
    case FileOutcome::kConverted:
    case FileOutcome::kNotConverted:
    case FileOutcome::kFailed:
      break;
  }
  return {};
}

Refusal Large86Refusal(const Catalogue& catalogue) {
  return RefusedWith(Blinking(catalogue, "このファイルは、変換しても意味が無いです(^^;"),
                     kExitLarge86, FileOutcome::kLarge86,
                     "size-limit 86 data: converting it again makes no sense");
}

// The name goes between the two parts that Around returns. When the sentence starts with the name,
// the first part is empty and its escapes are left out. The message names the file itself, so
// filenameLine is false.
Refusal NotSongRefusal(const Catalogue& catalogue, std::string_view input) {
  auto [before, after] = catalogue.Around("%s って KIV ファイルじゃないですよ〜");
  Text message = Sjis("   ");
  if (!before.empty()) message += Sjis("\x1b[5;37m") + Sjis(before) + Sjis("\x1b[m");
  message += Sjis("\x1b[33m") + SystemText(input) + Sjis("\x1b[5;37m") + Sjis(after) +
             Sjis("\x1b[m\r\n\r\n\r\n");
  return RefusedWith(std::move(message), kExitNotSong, FileOutcome::kNotSong, "not a KIV song file",
                     false);
}

// Refused as not a song before any byte of it is read.
Refusal TooLargeRefusal(const Catalogue& catalogue, std::string_view input) {
  Refusal refusal = NotSongRefusal(catalogue, input);
  // Only the plain reason grows; the message, exit code and outcome stay those of a file that is
  // no song, so a batch counts it under "not a song".
  refusal.reason += std::string(": ") + kTooLargeForSong;
  return refusal;
}

// A damaged song is refused before anyone is asked whether to convert it.
Refusal DamagedRefusal(const Catalogue& catalogue, SongRefusal defect) {
  Refusal refusal = RefusedWith(SongDefectMessage(catalogue, defect), kExitNotSong,
                                FileOutcome::kDamaged, SongRefusalReason(defect));
  constexpr std::string_view kDamaged = "damaged: ";
  // Avoids a second colon in the one-line report: "damaged: the header is cut short" becomes
  // "damaged (the header is cut short)", shown as "refused: damaged (the header is cut short)".
  // This depends on the exact prefix in SongRefusalReason; without a match, lineReason stays empty
  // and the full reason is used.
  if (refusal.reason.starts_with(kDamaged)) {
    refusal.lineReason = "damaged (" + refusal.reason.substr(kDamaged.size()) + ")";
  }
  return refusal;
}

Refusal NoFm1Refusal(const Catalogue& catalogue) {
  return RefusedWith(Blinking(catalogue, "ＦＭ １ｃｈ を使用していないので変換できません"),
                     kExitNoFm1, FileOutcome::kNoFm1, SongRefusalReason(SongRefusal::kNoFm1));
}

Refusal OutputIsInputRefusal(const Catalogue& catalogue, bool changeExtension) {
  return RefusedWith(Blinking(catalogue, "出力ファイルが元のファイルと同じです"), kExitFileError,
                     FileOutcome::kOutputIsInput,
                     std::string("the output file would be the input file itself; ") +
                         (changeExtension ? "/O writes it into another directory"
                                          : "/O writes it into another directory, /C under .K86"));
}

// The outcome is kFailed, not a refusal: the line begins with "failed: ", the summary counts it as
// failed, and a batch ends with kExitFileError.
Refusal WrittenEarlierRefusal(const Catalogue& catalogue, std::string_view output,
                              std::string_view earlier, bool apartUnderK86) {
  const std::string out(output), from(earlier);
  // Names that differ in their first character alone (SONG1, TONG1) meet at one output; under
  // .K86 each keeps its own.
  std::string reason = "its output " + out + " was already written from " + from + " in this run";
  if (apartUnderK86) reason += "; /C names each output after its whole input (.K86)";
  return RefusedWith(Sjis("\r\n\r\n\x1b[5;37m   ") +
                         catalogue.Say("出力ファイル名が、先に変換した次のファイルと同じです") +
                         Sjis("\x1b[m\r\n   \x1b[33m") + SystemText(earlier) +
                         Sjis("\x1b[m\r\n\r\n\r\n"),
                     kExitFileError, FileOutcome::kFailed, reason);
}

// Counted among the refusals, yet ConvertAll gives a batch the file error code for this outcome as
// it does for kFailed.
Refusal OutputIsSongRefusal(const Catalogue& catalogue, std::string_view output) {
  const std::string out(output);
  return RefusedWith(Sjis("\r\n\r\n\x1b[5;37m   ") +
                         catalogue.Say("出力ファイル名が、変換前の次の曲データと同じです") +
                         Sjis("\x1b[m\r\n   \x1b[33m") + SystemText(output) +
                         Sjis("\x1b[m\r\n\r\n\r\n"),
                     kExitFileError, FileOutcome::kOutputIsSong,
                     "its output " + out + " is a song not converted yet, which is never replaced");
}

// An empty about is allowed where the user was asked: the reason then starts without "; ".
Refusal NotConvertedRefusal(const Catalogue& catalogue, int exitCode, std::string_view about,
                            Answer answer, std::string_view remedy) {
  std::string reason(about);
  switch (answer) {
    case Answer::kYes:
    case Answer::kNo:
      reason += about.empty() ? "answered N" : "; answered N";
      break;
    case Answer::kUnasked:
      // Needs a non-empty about, since these words continue its sentence. With about "A" and
      // remedy "B" the reason reads "A, and without messages the question is answered N; B". The
      // remedy is used in this case alone.
      reason += ", and without messages the question is answered N";
      if (!remedy.empty()) reason += "; " + std::string(remedy);
      break;
    case Answer::kInputEnded:
      reason += about.empty() ? "standard input ended at the question"
                              : "; standard input ended at the question";
      break;
    case Answer::kNoAnswerSent:
      reason += about.empty() ? "standard input sent no answer to the question"
                              : "; standard input sent no answer to the question";
      break;
  }
  return RefusedWith(NotConvertedMessage(catalogue), exitCode, FileOutcome::kNotConverted, reason);
}

std::string UnconvertedLine(const Refusal& refusal) {
  const std::string& reason = refusal.lineReason.empty() ? refusal.reason : refusal.lineReason;
  if (refusal.outcome == FileOutcome::kNotConverted) return "not converted: " + reason;
  if (refusal.outcome == FileOutcome::kFailed) return "failed: " + reason;
  return "refused: " + reason;
}

std::string FailedLine(const FileError& error) {
  return std::string("failed: cannot ") + (error.access == FileAccess::kRead ? "read " : "write ") +
         error.path + ": " + error.reason;
}

// The views point at string literals, so they stay valid after the call. DamagedRefusal looks for
// the "damaged: " prefix, so the words for a new defect must begin with it.
std::string_view SongRefusalReason(SongRefusal refusal) {
  switch (refusal) {
    case SongRefusal::kNone:
      return {};
    case SongRefusal::kNoFm1:
      return "the song does not use FM1";
    case SongRefusal::kHeaderCut:
      return "damaged: the header is cut short";
    case SongRefusal::kFileCut:
      return "damaged: the file is shorter than its header says";
    case SongRefusal::kPreambleTooLarge:
      return "damaged: the preamble is larger than 30000 bytes";
    case SongRefusal::kStreamTooLarge:
      return "damaged: a channel's data is larger than 30000 bytes";
    case SongRefusal::kLabelIdTooLarge:
      return "damaged: a label id is 32 or more";
    case SongRefusal::kTooManyLabels:
      return "damaged: more than 32 labels";
    case SongRefusal::kLabelEntryCountDiffers:
      return "damaged: a label command's channel count differs from the header's";
    case SongRefusal::kTooManyLabelEntries:
      return "damaged: label commands for more than 9 channels";
    case SongRefusal::kCommandCut:
      return "damaged: a channel's data ends inside a command";
  }
  return {};
}

Text SongDefectMessage(const Catalogue& catalogue, SongRefusal refusal) {
  const char* reason = DefectReason(refusal);
  // Checked before Blinking, whose string_view parameter must not be made from a null pointer.
  if (reason == nullptr) return Text();
  return Blinking(catalogue, reason);
}

}  // namespace fmwiden
