// The conversion's side of the road: the questions on the screen and their answers from the
// keyboard, the output written and put in place, and what the user is shown at the end.
#include <memory>
#include <optional>
#include <string_view>

#include "driver/exit_status.h"
#include "driver/run_actions.h"
#include "messages/messages.h"
#include "messages/warnings.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

constexpr std::string_view kQuestionTail =
    "（ [\x1b[33mY\x1b[37m] or <\x1b[33mCR\x1b[37m> / [\x1b[33mN\x1b[37m] ）  \x1b[m";
constexpr std::string_view kAlready86 = "\r\n\r\n   \x1b[5;7;31m元が８６データです。\x1b[m";
constexpr std::string_view kConvertAnyway = "\r\n\r\n\x1b[m   それでも変換しますか？ ";
constexpr std::string_view kTooLarge =
    "\r\n\r\n   \x1b[5;7;31m変換後のデータが６５５２０バイトを越えます・・・\x1b[m";
constexpr std::string_view kNotLoadable =
    "\r\n\x1b[m   このままでは、普通のローダーではロードできません。";
constexpr std::string_view kConvertThisOne = "\r\n\r\n\x1b[m   このデータを変換しますか？ ";
constexpr std::string_view kConverting = "\x1b[5;37m を８６データに変換中です・・・\x1b[m\r\n\r\n";
constexpr std::string_view kConverted = "\r\n\r\n\r\n\x1b[m   ８６データに変換しました\r\n\r\n\r\n";

}  // namespace

bool ConvertActions::Ask(Question question) {
  if (question == Question::kAlready86Data) {
    ShowWithFilename(Sjis(kAlready86));
  } else {
    ShowWithFilename(Sjis(kTooLarge));
    services_.console.PutString(Sjis(kNotLoadable));
  }
  services_.console.PutString(Sjis(kConvertAnyway) + Sjis(kQuestionTail));
  return ReadYesNoAnswer(services_.keyboard);
}

bool ConvertActions::AskAboutThisFile() {
  if (settings_.showMessages) {
    ShowWithFilename(Sjis(kConvertThisOne) + Sjis(kQuestionTail));
  }
  return ReadYesNoAnswer(services_.keyboard);
}

std::optional<Refusal> RefusalOfSongAtOutput(const FileNames& names, FileSystem& files) {
  try {
    const std::unique_ptr<InputFile> existing = files.OpenForReading(names.output);
    const SongKind kind = ReadSongMagic(*existing).kind;
    if (kind == SongKind::kOpnSong || kind == SongKind::kOpnSongAlternate) {
      return OutputIsSongRefusal(names.input, names.output);
    }
  } catch (const FileError&) {
    // Nothing there, or nothing readable: an earlier output, a directory or a locked file is the
    // output's own business.
  }
  return std::nullopt;
}

std::optional<Refusal> ConvertActions::PutInPlace(SongConversion& conversion, InputFile& input,
                                                  OutputFile& output, LargeSong largeSong) {
  if (settings_.showMessages) {
    ShowFreshMessageScreen(services_.console);
    services_.console.PutString(Sjis("   \x1b[5;33m") + SystemText(names_.input) +
                                Sjis(kConverting));
  }
  conversion.Write(input, output, largeSong);
  // What was read before the questions and what after must be of one file.
  input.CheckUnchanged();
  // A song may have taken the output's name while a question waited.
  if (std::optional<Refusal> taken = RefusalOfSongAtOutput(names_, services_.files)) return taken;
  output.Commit();
  return std::nullopt;
}

FileOutcome ConvertActions::Converted() {
  if (settings_.showMessages) {
    Console& console = services_.console;
    ShowFreshMessageScreen(console);
    console.PutString(Sjis("\x1b[m Source      : ") + SystemText(names_.input) + Sjis("\r\n"));
    if (settings_.responseFileRead) {
      console.PutString(Sjis("\x1b[m(Resp. File  : ") + SystemText(settings_.responseFileName) +
                        Sjis(")"));
    }
    console.PutString(Sjis("\r\n"));
    console.PutString(Sjis("\r\n Destination : \x1b[33m") + SystemText(names_.output));
    console.PutString(Sjis(kConverted));
  }
  if (run_.multipleFiles)
    PauseForKey(settings_.keyWait, settings_.showMessages, services_.console, services_.keyboard);
  return FileOutcome::kConverted;
}

FileOutcome ConvertActions::Refused(const Refusal& refusal) {
  if (!settings_.showMessages) {
    if (!refusal.quietNote.empty()) Warn(services_, refusal.quietNote);
  } else if (refusal.filenameLine) {
    ShowWithFilename(refusal.message);
  } else {
    ShowFreshMessageScreen(services_.console);
    services_.console.PutString(refusal.message);
  }
  return EndOrPause(refusal.exitCode, refusal.outcome);
}

FileOutcome ConvertActions::Failed(const FileError& error) {
  ShowFileError(error, error.access, settings_.showMessages, services_);
  return EndOrPause(kExitFileError, FileOutcome::kFailed);
}

void ConvertActions::ShowWithFilename(const Text& message) {
  ShowFreshMessageScreen(services_.console);
  services_.console.PutString(FilenameLine(names_.input));
  services_.console.PutString(message);
}

FileOutcome ConvertActions::EndOrPause(int exitCode, FileOutcome outcome) {
  if (!run_.multipleFiles) {
    run_.endCode = exitCode;
    return outcome;
  }
  PauseForKey(settings_.keyWait, settings_.showMessages, services_.console, services_.keyboard);
  return outcome;
}

}  // namespace fmwiden
