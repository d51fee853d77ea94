// The conversion's side of the road: the questions on the screen and their answers from the
// keyboard, the output written and put in place, and what the user is shown at the end.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/conversion_run.h"
#include "driver/exit_status.h"
#include "driver/run_actions.h"
#include "messages/messages.h"
#include "messages/warnings.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

// The answers' hint after a question, its keys (between [ ] and < >) in yellow.
Text AnswerHint(const Catalogue& catalogue) {
  std::string hint;
  for (char c : catalogue.Translate("（ [Y] or <CR> / [N] ）")) {
    if (c == ']' || c == '>') hint += "\x1b[37m";
    hint += c;
    if (c == '[' || c == '<') hint += "\x1b[33m";
  }
  return Sjis(hint) + Sjis("  \x1b[m");
}

Text AskedQuestion(const Catalogue& catalogue, std::string_view original) {
  return Sjis("\r\n\r\n\x1b[m   ") + catalogue.Say(original) + Sjis(" ") + AnswerHint(catalogue);
}

// The question's subject, blinking in reverse red.
Text Warning(const Catalogue& catalogue, std::string_view original) {
  return Sjis("\r\n\r\n   \x1b[5;7;31m") + catalogue.Say(original) + Sjis("\x1b[m");
}

}  // namespace

Answer ConvertActions::Ask(Question question) {
  const Catalogue& catalogue = services_.catalogue;
  if (question == Question::kAlready86Data) {
    ShowWithFilename(Warning(catalogue, "元が８６データです。"));
  } else {
    ShowWithFilename(Warning(catalogue, "変換後のデータが６５５２０バイトを越えます・・・"));
    services_.console.PutString(
        Sjis("\r\n\x1b[m   ") +
        catalogue.Say("このままでは、普通のローダーではロードできません。"));
  }
  services_.console.PutString(AskedQuestion(catalogue, "それでも変換しますか？"));
  return ReadAnswer(question);
}

Answer ConvertActions::AskAboutThisFile() {
  if (settings_.showMessages) {
    ShowWithFilename(AskedQuestion(services_.catalogue, "このデータを変換しますか？"));
  } else {
    TellHiddenWait();
  }
  return ReadAnswer(std::nullopt);
}

void ConvertActions::TellHiddenWait() {
  if (run_.hiddenWaitTold || services_.standardError == nullptr ||
      services_.keyboard.FromScript()) {
    return;
  }
  run_.hiddenWaitTold = true;
  Warn(*services_.standardError, services_.nameEncoding,
       "waiting for keys that /NM does not show: Y or N for each file, then any key; /P "
       "converts without asking");
  services_.standardError->flush();
}

void ConvertActions::Pause() {
  if (settings_.keyWait) ++run_.keyWaits;
  if (!settings_.showMessages && settings_.keyWait) TellHiddenWait();
  PauseForKey(settings_.keyWait, settings_.showMessages, services_.console, services_.keyboard);
}

Answer ConvertActions::ReadAnswer(std::optional<Question> question) {
  ++run_.keyWaits;
  const YesNoAnswer answer = ReadYesNoAnswer(services_.keyboard);
  if (answer == YesNoAnswer::kYes) return Answer::kYes;
  if (answer == YesNoAnswer::kNo) return Answer::kNo;
  ++run_.filesUnanswered;
  if (!question) run_.batchQuestionUnanswered = true;
  if (question == Question::kAlready86Data) run_.already86QuestionUnanswered = true;
  if (answer == YesNoAnswer::kInputEnded) return Answer::kInputEnded;
  run_.inputSentNoAnswer = true;
  return Answer::kNoAnswerSent;
}

namespace {

bool IsSongNotConverted(InputFile& file) {
  const SongKind kind = ReadSongMagic(file).kind;
  return kind == SongKind::kOpnSong || kind == SongKind::kOpnSongAlternate;
}

}  // namespace

std::optional<Refusal> RefusalOfSongAtOutput(OutputFile& output, const FileNames& names,
                                             Services& services) {
  try {
    std::unique_ptr<InputFile> opened;
    InputFile* existing = output.Occupant();
    if (!output.KnowsOccupant()) {
      opened = services.files.OpenForReading(names.output);
      existing = opened.get();
    }
    if (existing != nullptr && IsSongNotConverted(*existing)) {
      return OutputIsSongRefusal(services.catalogue, names.output);
    }
  } catch (const FileError&) {
    // Nothing there, or nothing readable: an earlier output, a directory or a locked file is the
    // output's own business.
  }
  return std::nullopt;
}

SongOutput* ConvertActions::OutputOf(SongOutput& output) {
  if (settings_.showMessages) {
    ShowFreshMessageScreen(services_.console);
    auto [before, after] = services_.catalogue.Around("%s を８６データに変換中です・・・");
    Text converting = Sjis("   ");
    if (!before.empty()) converting += Sjis("\x1b[5;37m") + Sjis(before);
    converting += Sjis("\x1b[5;33m") + SystemText(names_.input) + Sjis("\x1b[5;37m") + Sjis(after) +
                  Sjis("\x1b[m\r\n\r\n");
    services_.console.PutString(converting);
  }
  return &output;
}

std::optional<Refusal> ConvertActions::PutInPlace(InputFile& input, OutputFile& output) {
  // What was read before the questions and what after must be of one file.
  input.CheckUnchanged();
  // A song may have taken the output's name while a question waited: an output that looks for
  // itself finds it as it is put in place, any other is told of it now.
  if (!output.KnowsOccupant()) {
    if (std::optional<Refusal> taken = RefusalOfSongAtOutput(output, names_, services_)) {
      return taken;
    }
  }
  bool songAtOutput = false;
  output.SetOccupantRule([&](InputFile& occupant) -> std::optional<std::string> {
    if (IsSongNotConverted(occupant)) {
      songAtOutput = true;
      return "a song not converted yet";
    }
    // A file that took a name found free, where the inputs were not known yet: known now, it may
    // be none of them.
    if (!run_.inputsKnown) KnowInputs(run_, settings_, services_);
    const std::optional<FileIdentity> identity = occupant.Identity();
    if (identity && std::find(run_.inputsToRead.begin(), run_.inputsToRead.end(), *identity) !=
                        run_.inputsToRead.end()) {
      return kLeadsToInput;
    }
    return std::nullopt;
  });
  try {
    output.Commit();
  } catch (const FileError&) {
    if (songAtOutput) return OutputIsSongRefusal(services_.catalogue, names_.output);
    throw;
  }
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
    // The output directory may have been moved while a question waited: where the file is now.
    console.PutString(Sjis("\r\n Destination : \x1b[33m") +
                      SystemText(services_.files.PathNow(names_.output)));
    console.PutString(Sjis("\r\n\r\n\r\n\x1b[m   ") +
                      services_.catalogue.Say("８６データに変換しました") + Sjis("\r\n\r\n\r\n"));
  }
  if (run_.multipleFiles) Pause();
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
  Pause();
  return outcome;
}

}  // namespace fmwiden
