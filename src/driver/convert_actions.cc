// The conversion's side of the road: the questions on the screen and their answers from the
// keyboard, the output written and put in place, and what the user is shown at the end.
#include <optional>
#include <string>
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

Answer ConvertActions::Ask(Question question) {
  if (question == Question::kAlready86Data) {
    ShowWithFilename(Sjis(kAlready86));
  } else {
    ShowWithFilename(Sjis(kTooLarge));
    services_.console.PutString(Sjis(kNotLoadable));
  }
  services_.console.PutString(Sjis(kConvertAnyway) + Sjis(kQuestionTail));
  return ReadAnswer(question);
}

Answer ConvertActions::AskAboutThisFile() {
  if (settings_.showMessages) {
    ShowWithFilename(Sjis(kConvertThisOne) + Sjis(kQuestionTail));
  }
  return ReadAnswer(std::nullopt);
}

Answer ConvertActions::ReadAnswer(std::optional<Question> question) {
  switch (ReadYesNoAnswer(services_.keyboard)) {
    case YesNoAnswer::kYes:
      return Answer::kYes;
    case YesNoAnswer::kNo:
      return Answer::kNo;
    case YesNoAnswer::kInputEnded:
      break;
  }
  ++run_.filesUnanswered;
  if (!question) run_.batchQuestionUnanswered = true;
  if (question == Question::kAlready86Data) run_.already86QuestionUnanswered = true;
  return Answer::kInputEnded;
}

void ConvertActions::PutInPlace(SongConversion& conversion, InputFile& input, OutputFile& output,
                                LargeSong largeSong) {
  if (settings_.showMessages) {
    ShowFreshMessageScreen(services_.console);
    services_.console.PutString(Sjis("   \x1b[5;33m") + SystemText(names_.input) +
                                Sjis(kConverting));
  }
  conversion.Write(input, output, largeSong);
  // What was read before the questions and what after must be of one file.
  input.CheckUnchanged();
  output.Commit();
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
    // Said on standard error only.
  } else if (refusal.filenameLine) {
    ShowWithFilename(refusal.message);
  } else {
    ShowFreshMessageScreen(services_.console);
    services_.console.PutString(refusal.message);
  }
  TellUnconverted(UnconvertedLine(refusal));
  return EndOrPause(refusal.exitCode, refusal.outcome);
}

FileOutcome ConvertActions::Failed(const FileError& error) {
  if (settings_.showMessages) ShowFileError(error, error.access, true, services_);
  TellUnconverted(FailedLine(error));
  return EndOrPause(kExitFileError, FileOutcome::kFailed);
}

void ConvertActions::TellUnconverted(std::string_view what) {
  Warn(services_, names_.given + ": " + std::string(what));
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
