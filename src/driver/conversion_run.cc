#include "driver/conversion_run.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/path_characters.h"
#include "console/paths.h"
#include "driver/refusal_messages.h"
#include "messages/exit_status.h"
#include "messages/messages.h"
#include "song/song_conversion.h"
#include "song/song_format.h"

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
constexpr std::string_view kPointlessLarge86 =
    "\r\n\r\n\x1b[5;37m   このファイルは、変換しても意味が無いです(^^;\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kNotSongAfterPath =
    "\x1b[5;37m って KIV ファイルじゃないですよ〜\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kNoFm1 =
    "\r\n\r\n\x1b[5;37m   ＦＭ １ｃｈ を使用していないので変換できません\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kOverwritesInput =
    "\r\n\r\n\x1b[5;37m   出力ファイルが元のファイルと同じです\x1b[m\r\n\r\n\r\n";
constexpr std::string_view kWrittenEarlier =
    "\r\n\r\n\x1b[5;37m   出力ファイル名が、先に変換した次のファイルと同じです\x1b[m\r\n   "
    "\x1b[33m";
constexpr std::string_view kConverting = "\x1b[5;37m を８６データに変換中です・・・\x1b[m\r\n\r\n";
constexpr std::string_view kConverted = "\r\n\r\n\r\n\x1b[m   ８６データに変換しました\r\n\r\n\r\n";

constexpr std::string_view kChangedExtension = ".K86";

struct FileNames {
  std::string input;   // absolute, spelled as on disk
  std::string output;  // absolute, spelled as on disk as far as it exists
};

// Why a file goes unconverted, and how the user hears of it.
struct Refusal {
  Text message;                 // after the Filename line
  int exitCode = kExitNotSong;  // in a run of one file
  FileOutcome outcome = FileOutcome::kNotSong;
  bool filenameLine = true;  // false: message is the whole text
  std::string quietNote;     // for the diagnostic stream when messages are off; mostly none
};

Refusal RefusedWith(Text message, int exitCode, FileOutcome outcome, bool filenameLine = true) {
  Refusal refusal;
  refusal.message = std::move(message);
  refusal.exitCode = exitCode;
  refusal.outcome = outcome;
  refusal.filenameLine = filenameLine;
  return refusal;
}

Refusal RefusedWith(std::string_view message, int exitCode, FileOutcome outcome) {
  return RefusedWith(Sjis(message), exitCode, outcome);
}

Refusal NotConverted(int exitCode) {
  return RefusedWith(NotConvertedMessage(), exitCode, FileOutcome::kNotConverted);
}

// The output keeps the input's real name with its first character (not byte: the name may hold
// multi-byte characters) turned into "_", or takes the extension ".K86".
std::string OutputName(const SplitParts& input, bool changeExtension, Charset nameEncoding) {
  if (changeExtension) return input.name + std::string(kChangedExtension);
  std::string name = input.name + input.ext;
  if (name.empty()) return "_";
  // Appended rather than "_" + rest: GCC 12 at -O3 warns falsely (-Wrestrict) about that.
  std::string output = "_";
  output.append(name, CharacterLength(name, 0, nameEncoding));
  return output;
}

FileNames NameFiles(std::string_view path, const ConversionSettings& settings, FileSystem& files,
                    Charset nameEncoding) {
  FileNames result;
  result.input = files.ResolvePath(files.AbsolutePath(path, nameEncoding));
  std::string directory = settings.outputDirectory;
  if (!directory.empty()) AddBackslash(directory);
  const std::string outputName =
      OutputName(SplitPath(result.input, nameEncoding), settings.changeExtension, nameEncoding);
  result.output = files.ResolvePath(files.AbsolutePath(directory + outputName, nameEncoding));
  return result;
}

// Reads pass through; a read that fails marks the failure as one of reading, so that the message
// names the right side when the trailing part is copied between writes.
class WatchedInput final : public InputFile {
 public:
  WatchedInput(InputFile& input, FileAccess& failing) : input_(input), failing_(failing) {}
  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    try {
      return input_.ReadAt(offset, buffer);
    } catch (const FileError&) {
      failing_ = FileAccess::kRead;
      throw;
    }
  }

 private:
  InputFile& input_;
  FileAccess& failing_;
};

class ConversionRun {
 public:
  ConversionRun(const ConversionSettings& settings, ConverterState& state, WrittenOutputs& written,
                Services& services)
      : settings_(settings), state_(state), written_(written), services_(services) {}

  FileOutcome Convert(std::string_view path) {
    FileAccess failing = FileAccess::kRead;
    std::optional<Refusal> refusal;
    try {
      names_ = NameFiles(path, settings_, services_.files, services_.nameEncoding);
      refusal = ConvertNamedFile(failing);
    } catch (const FileError& error) {
      ShowFileError(error, failing, settings_.showMessages, services_);
      return EndOrPause(kExitFileError, FileOutcome::kFailed);
    }
    if (refusal) {
      ShowRefusal(*refusal);
      return EndOrPause(refusal->exitCode, refusal->outcome);
    }
    written_.Record(names_.output, names_.input);
    ShowReport();
    if (settings_.multipleFiles)
      PauseForKey(settings_.keyWait, settings_.showMessages, services_.console, services_.keyboard);
    return FileOutcome::kConverted;
  }

 private:
  // Everything up to the committed output. The input and the work areas are released on return,
  // before the refusal is shown and the pause waits.
  std::optional<Refusal> ConvertNamedFile(FileAccess& failing) {
    // Before anything is opened or asked: creating this output would destroy the input.
    if (services_.files.SameFile(names_.input, names_.output)) {
      Refusal refusal = RefusedWith(kOverwritesInput, kExitFileError, FileOutcome::kOutputIsInput);
      refusal.quietNote = "not converted: " + names_.output + " is the input file itself";
      return refusal;
    }
    if (std::optional<std::string> earlier = written_.WrittenFrom(names_.output)) {
      Refusal refusal =
          RefusedWith(Sjis(kWrittenEarlier) + SystemText(*earlier) + Sjis("\x1b[m\r\n\r\n\r\n"),
                      kExitFileError, FileOutcome::kFailed);
      refusal.quietNote = names_.input + " not converted: its output " + names_.output +
                          " was written from " + *earlier + " earlier in this run";
      return refusal;
    }
    const std::unique_ptr<InputFile> opened = services_.files.OpenForReading(names_.input);
    WatchedInput input(*opened, failing);

    std::array<uint8_t, kMagicSize> magic{};
    const size_t magicRead = input.ReadAt(0, magic);
    const SongKind kind = SongKindOf(std::span(magic).first(magicRead));
    if (kind == SongKind::kConvertedLargeSong) {
      return RefusedWith(kPointlessLarge86, kExitLarge86, FileOutcome::kLarge86);
    } else if (kind == SongKind::kNotSong) {
      return RefusedWith(Sjis("   \x1b[33m") + SystemText(names_.input) + Sjis(kNotSongAfterPath),
                         kExitNotSong, FileOutcome::kNotSong, false);
    }

    SongConversion conversion(settings_, state_);
    const SongRefusal prepared = conversion.Prepare(input);
    // A damaged song is refused before anyone is asked whether to convert it.
    if (IsSongDefect(prepared)) {
      return RefusedWith(SongDefectMessage(prepared), kExitNotSong, FileOutcome::kDamaged);
    }
    const bool already86 =
        kind == SongKind::kConvertedSong || kind == SongKind::kConvertedSongAlternate;
    if (already86 && settings_.confirm86Data && !AskAbout86Data()) {
      return NotConverted(kExitAlready86);
    }
    if (prepared == SongRefusal::kNoFm1) {
      return RefusedWith(kNoFm1, kExitNoFm1, FileOutcome::kNoFm1);
    }

    if (conversion.ConvertedSize() > kLoadableSongSize) {
      if (!AskAboutSize()) return NotConverted(kExitNotConverted);
      state_.largeSong = true;
    }
    if (settings_.multipleFiles && settings_.keyWait && !already86 && !AskAboutThisFile()) {
      // Only in a batch, so the exit code never shows.
      return NotConverted(kExitNotConverted);
    }

    if (settings_.showMessages) {
      ShowFreshMessageScreen(services_.console);
      services_.console.PutString(Sjis("   \x1b[5;33m") + SystemText(names_.input) +
                                  Sjis(kConverting));
    }
    failing = FileAccess::kWrite;
    const std::unique_ptr<OutputFile> output = services_.files.CreateAtomically(names_.output);
    conversion.Write(input, *output);
    output->Commit();
    return std::nullopt;
  }

  // With messages off nobody could see the question: the answer is N.
  bool AskAbout86Data() {
    if (!settings_.showMessages) return false;
    ShowWithFilename(Sjis(kAlready86));
    services_.console.PutString(Sjis(kConvertAnyway) + Sjis(kQuestionTail));
    return ReadYesNoAnswer(services_.keyboard);
  }

  bool AskAboutSize() {
    if (!settings_.showMessages) return false;
    ShowWithFilename(Sjis(kTooLarge));
    services_.console.PutString(Sjis(kNotLoadable));
    services_.console.PutString(Sjis(kConvertAnyway) + Sjis(kQuestionTail));
    return ReadYesNoAnswer(services_.keyboard);
  }

  // In a batch with pauses each song waits for its answer, even when the question is not shown.
  bool AskAboutThisFile() {
    if (settings_.showMessages) {
      ShowWithFilename(Sjis(kConvertThisOne) + Sjis(kQuestionTail));
    }
    return ReadYesNoAnswer(services_.keyboard);
  }

  void ShowWithFilename(const Text& message) {
    ShowFreshMessageScreen(services_.console);
    services_.console.PutString(FilenameLine(names_.input));
    services_.console.PutString(message);
  }

  void ShowRefusal(const Refusal& refusal) {
    if (!settings_.showMessages) {
      if (!refusal.quietNote.empty())
        services_.diagnostics << "fmwiden: " << refusal.quietNote << "\n";
      return;
    }
    if (refusal.filenameLine) {
      ShowWithFilename(refusal.message);
    } else {
      ShowFreshMessageScreen(services_.console);
      services_.console.PutString(refusal.message);
    }
  }

  void ShowReport() {
    if (!settings_.showMessages) return;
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

  // A run of one file ends with the code; a batch pauses and goes on with the next file.
  FileOutcome EndOrPause(int exitCode, FileOutcome outcome) {
    if (!settings_.multipleFiles) EndProgram(exitCode);
    PauseForKey(settings_.keyWait, settings_.showMessages, services_.console, services_.keyboard);
    return outcome;
  }

  const ConversionSettings& settings_;
  ConverterState& state_;
  WrittenOutputs& written_;
  Services& services_;
  FileNames names_;
};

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
    case FileOutcome::kConverted:
    case FileOutcome::kNotConverted:
    case FileOutcome::kFailed:
      break;
  }
  return {};
}

FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            ConverterState& state, WrittenOutputs& written, Services& services) {
  return ConversionRun(settings, state, written, services).Convert(path);
}

FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            ConverterState& state, Services& services) {
  WrittenOutputs written(services.nameEncoding);
  return ConvertSongFile(path, settings, state, written, services);
}

}  // namespace fmwiden
