#include "driver/refusal_messages.h"

#include <string>
#include <utility>

#include "messages/messages.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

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

constexpr std::string_view kPointlessLarge86 =
    "\r\n\r\n\x1b[5;37m   このファイルは、変換しても意味が無いです(^^;\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kNotSongAfterPath =
    "\x1b[5;37m って KIV ファイルじゃないですよ〜\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kNoFm1 =
    "\r\n\r\n\x1b[5;37m   ＦＭ １ｃｈ を使用していないので変換できません\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kOverwritesInput =
    "\r\n\r\n\x1b[5;37m   出力ファイルが元のファイルと同じです\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kOutputIsSong =
    "\r\n\r\n\x1b[5;37m   出力ファイル名が、変換前の次の曲データと同じです\x1b[m\r\n   "
    "\x1b[33m";
constexpr std::string_view kWrittenEarlier =
    "\r\n\r\n\x1b[5;37m   出力ファイル名が、先に変換した次のファイルと同じです\x1b[m\r\n   "
    "\x1b[33m";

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

Refusal RefusedWith(std::string_view message, int exitCode, FileOutcome outcome,
                    std::string_view reason) {
  return RefusedWith(Sjis(message), exitCode, outcome, reason);
}

}  // namespace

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

Refusal Large86Refusal() {
  return RefusedWith(kPointlessLarge86, kExitLarge86, FileOutcome::kLarge86,
                     "size-limit 86 data: converting it again makes no sense");
}

Refusal NotSongRefusal(std::string_view input) {
  return RefusedWith(Sjis("   \x1b[33m") + SystemText(input) + Sjis(kNotSongAfterPath),
                     kExitNotSong, FileOutcome::kNotSong, "not a KIV song file", false);
}

// A damaged song is refused before anyone is asked whether to convert it.
Refusal DamagedRefusal(SongRefusal defect) {
  return RefusedWith(SongDefectMessage(defect), kExitNotSong, FileOutcome::kDamaged,
                     SongRefusalReason(defect));
}

Refusal NoFm1Refusal() {
  return RefusedWith(kNoFm1, kExitNoFm1, FileOutcome::kNoFm1,
                     SongRefusalReason(SongRefusal::kNoFm1));
}

Refusal OutputIsInputRefusal(std::string_view output) {
  Refusal refusal = RefusedWith(kOverwritesInput, kExitFileError, FileOutcome::kOutputIsInput,
                                "the output file would be the input file itself");
  refusal.quietNote = "not converted: " + std::string(output) + " is the input file itself";
  return refusal;
}

Refusal WrittenEarlierRefusal(std::string_view input, std::string_view output,
                              std::string_view earlier) {
  const std::string out(output), from(earlier);
  Refusal refusal =
      RefusedWith(Sjis(kWrittenEarlier) + SystemText(earlier) + Sjis("\x1b[m\r\n\r\n\r\n"),
                  kExitFileError, FileOutcome::kFailed,
                  "its output " + out + " is written from " + from + " earlier in this run");
  refusal.quietNote = std::string(input) + " not converted: its output " + out +
                      " was written from " + from + " earlier in this run";
  return refusal;
}

Refusal OutputIsSongRefusal(std::string_view input, std::string_view output) {
  const std::string out(output);
  Refusal refusal =
      RefusedWith(Sjis(kOutputIsSong) + SystemText(output) + Sjis("\x1b[m\r\n\r\n\r\n"),
                  kExitFileError, FileOutcome::kOutputIsSong,
                  "its output " + out + " is a song not converted yet, which is never replaced");
  refusal.quietNote = std::string(input) + " not converted: its output " + out +
                      " is a song not converted yet, which is never replaced";
  return refusal;
}

Refusal NotConvertedRefusal(int exitCode, std::string_view reason) {
  return RefusedWith(NotConvertedMessage(), exitCode, FileOutcome::kNotConverted, reason);
}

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

Text SongDefectMessage(SongRefusal refusal) {
  const char* reason = DefectReason(refusal);
  if (reason == nullptr) return Text();
  return Sjis(std::string("\r\n\r\n\x1b[5;37m   ") + reason + "\x1b[m\r\n\r\n\r\n");
}

}  // namespace fmwiden
