#include "driver/conversion_run.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/exit_status.h"
#include "driver/refusal_messages.h"
#include "messages/messages.h"
#include "messages/warnings.h"
#include "song/song_conversion.h"
#include "song/song_format.h"
#include "text/charset.h"
#include "text/path_characters.h"
#include "text/paths.h"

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
  std::string output;  // absolute, spelled as on disk as far as it exists, once looked up
};

// Why a file goes unconverted, and how the user hears of it.
struct Refusal {
  Text message;                 // after the Filename line
  int exitCode = kExitNotSong;  // in a run of one file
  FileOutcome outcome = FileOutcome::kNotSong;
  std::string reason;        // the same in plain English, for a report
  bool filenameLine = true;  // false: message is the whole text
  std::string quietNote;     // for the diagnostic stream when messages are off; mostly none
};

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

Refusal NotConverted(int exitCode, std::string_view reason) {
  return RefusedWith(NotConvertedMessage(), exitCode, FileOutcome::kNotConverted, reason);
}

// A question that nobody can answer (messages off) is answered N.
constexpr std::string_view kAlready86Unasked =
    "already 86 data, and without messages the question is answered N";
constexpr std::string_view kTooLargeUnasked =
    "the converted song would exceed 65520 bytes, and without messages the question is answered N";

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

// The output of the input at path (absolute, native): its real name counts, not the typed one.
// The output's path is resolved when it is created.
std::string OutputPath(const std::string& input, const ConversionSettings& settings,
                       const std::string& cwd, FileSystem& files, Charset nameEncoding) {
  std::string directory = settings.outputDirectory;
  if (!directory.empty()) AddBackslash(directory);
  const std::string outputName =
      OutputName(SplitNativePath(input, nameEncoding), settings.changeExtension, nameEncoding);
  return files.MakeAbsolute(directory + outputName, cwd);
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
  std::optional<FileIdentity> Identity() const override { return input_.Identity(); }
  void CheckUnchanged() override {
    failing_ = FileAccess::kRead;
    input_.CheckUnchanged();
  }

 private:
  InputFile& input_;
  FileAccess& failing_;
};

// Read to its end, as the trailing part is copied: the file services tell no sizes.
uint64_t SizeOf(InputFile& input) {
  std::vector<uint8_t> piece(kTrailingPieceSize);
  uint64_t size = 0;
  for (;;) {
    const size_t got = input.ReadAt(size, piece);
    size += got;
    if (got < piece.size()) return size;
  }
}

class ConversionRun {
 public:
  ConversionRun(const ConversionSettings& settings, ConverterState& state, WrittenOutputs& written,
                Services& services)
      : settings_(settings), state_(state), written_(written), services_(services) {}

  FileOutcome Convert(std::string_view path) {
    FileAccess failing = FileAccess::kRead;
    std::optional<Refusal> refusal;
    try {
      refusal = ConvertNamedFile(path, failing);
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

  // The same road as Convert up to the point where the output would be created, showing nothing
  // and asking nothing: each question is noted and, when someone could answer it, taken as Y.
  SongReport Look(std::string_view path) {
    SongReport report = StartReport(settings_);
    look_ = &report;
    FileAccess failing = FileAccess::kRead;
    try {
      if (std::optional<Refusal> refusal = ConvertNamedFile(path, failing)) {
        report.exitCode = refusal->exitCode;
        report.refusal = refusal->reason;
      } else {
        // Taken by this file: a later one of the run that maps to it is refused.
        written_.Record(names_.output, names_.input);
      }
    } catch (const FileError& error) {
      if (report.file.empty()) report.file = error.path;
      report.readError = error.reason;
      report.exitCode = kExitFileError;
    }
    look_ = nullptr;
    return report;
  }

 private:
  // Everything up to the committed output. The input and the work areas are released on return,
  // before the refusal is shown and the pause waits.
  // path: native, its name as the directory search found it.
  std::optional<Refusal> ConvertNamedFile(std::string_view path, FileAccess& failing) {
    const std::string cwd = services_.files.CurrentDirectory();
    names_.input = services_.files.MakeAbsolute(path, cwd);
    names_.output =
        OutputPath(names_.input, settings_, cwd, services_.files, services_.nameEncoding);
    NoteNames();
    const std::unique_ptr<InputFile> opened = services_.files.OpenForReading(names_.input);
    if (std::string opener = opened->Path(); !opener.empty() && opener != names_.input) {
      names_.input = std::move(opener);
      names_.output =
          OutputPath(names_.input, settings_, cwd, services_.files, services_.nameEncoding);
    }
    WatchedInput input(*opened, failing);
    // Looked up, not yet created: nothing is written before the questions are answered.
    failing = FileAccess::kWrite;
    const std::unique_ptr<OutputFile> output =
        services_.files.CreateAtomically(names_.output, opened.get());
    failing = FileAccess::kRead;
    names_.output = output->Path();
    NoteNames();
    // Before anything is read or asked: this output would destroy the input or an output of this
    // run. A look still takes the file's size and kind.
    std::optional<Refusal> outputTaken = RefusalOfTakenOutput(*output);
    if (outputTaken && !look_) return outputTaken;
    if (look_) look_->fileSize = SizeOf(input);

    std::array<uint8_t, kMagicSize> magic{};
    const size_t magicRead = input.ReadAt(0, magic);
    const SongKind kind = SongKindOf(std::span(magic).first(magicRead));
    if (look_) {
      look_->kind = kind;
      look_->magic.assign(magic.begin(), magic.begin() + magicRead);
      if (outputTaken) return outputTaken;
    }
    if (kind == SongKind::kConvertedLargeSong) {
      return RefusedWith(kPointlessLarge86, kExitLarge86, FileOutcome::kLarge86,
                         "size-limit 86 data: converting it again makes no sense");
    } else if (kind == SongKind::kNotSong) {
      return RefusedWith(Sjis("   \x1b[33m") + SystemText(names_.input) + Sjis(kNotSongAfterPath),
                         kExitNotSong, FileOutcome::kNotSong, "not a KIV song file", false);
    }

    SongConversion conversion(settings_, state_);
    const SongRefusal prepared = conversion.Prepare(input);
    if (look_) DescribePreparedSong(conversion, prepared, settings_, *look_);
    // A damaged song is refused before anyone is asked whether to convert it.
    if (IsSongDefect(prepared)) {
      return RefusedWith(SongDefectMessage(prepared), kExitNotSong, FileOutcome::kDamaged,
                         SongRefusalReason(prepared));
    }
    const bool already86 =
        kind == SongKind::kConvertedSong || kind == SongKind::kConvertedSongAlternate;
    if (already86 && settings_.confirm86Data && !AskAbout86Data()) {
      return NotConverted(kExitAlready86, kAlready86Unasked);
    }
    if (prepared == SongRefusal::kNoFm1) {
      return RefusedWith(kNoFm1, kExitNoFm1, FileOutcome::kNoFm1, SongRefusalReason(prepared));
    }

    if (conversion.NeedsSizeConsent()) {
      if (!AskAboutSize()) return NotConverted(kExitNotConverted, kTooLargeUnasked);
      state_.largeSong = true;
    }
    if (look_) {
      DescribeOutput(conversion, state_.largeSong, *look_);
      return std::nullopt;
    }
    if (settings_.multipleFiles && settings_.keyWait && !already86 && !AskAboutThisFile()) {
      // Only in a batch, so the exit code never shows.
      return NotConverted(kExitNotConverted, "answered N");
    }

    if (settings_.showMessages) {
      ShowFreshMessageScreen(services_.console);
      services_.console.PutString(Sjis("   \x1b[5;33m") + SystemText(names_.input) +
                                  Sjis(kConverting));
    }
    failing = FileAccess::kWrite;
    conversion.Write(input, *output);
    // What was read before the questions and what after must be of one file.
    input.CheckUnchanged();
    failing = FileAccess::kWrite;
    output->Commit();
    return std::nullopt;
  }

  // A look reports the names as far as they are known.
  void NoteNames() {
    if (look_ == nullptr) return;
    look_->file = names_.input;
    look_->outputFile = names_.output;
  }

  std::optional<Refusal> RefusalOfTakenOutput(const OutputFile& output) {
    if (output.ReplacesSource()) {
      Refusal refusal = RefusedWith(kOverwritesInput, kExitFileError, FileOutcome::kOutputIsInput,
                                    "the output file would be the input file itself");
      refusal.quietNote = "not converted: " + names_.output + " is the input file itself";
      return refusal;
    }
    if (std::optional<std::string> earlier = written_.WrittenFrom(names_.output)) {
      Refusal refusal = RefusedWith(
          Sjis(kWrittenEarlier) + SystemText(*earlier) + Sjis("\x1b[m\r\n\r\n\r\n"), kExitFileError,
          FileOutcome::kFailed,
          "its output " + names_.output + " is written from " + *earlier + " earlier in this run");
      refusal.quietNote = names_.input + " not converted: its output " + names_.output +
                          " was written from " + *earlier + " earlier in this run";
      return refusal;
    }
    return std::nullopt;
  }

  // With messages off nobody could see the question: the answer is N.
  bool AskAbout86Data() {
    if (!settings_.showMessages) return false;
    if (look_) return Noted(Question::kAlready86Data);
    ShowWithFilename(Sjis(kAlready86));
    services_.console.PutString(Sjis(kConvertAnyway) + Sjis(kQuestionTail));
    return ReadYesNoAnswer(services_.keyboard);
  }

  bool AskAboutSize() {
    if (!settings_.showMessages) return false;
    if (look_) return Noted(Question::kSizeLimit);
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

  // A look notes the question and goes on as if answered Y.
  bool Noted(Question question) {
    look_->questions.push_back(question);
    return true;
  }

  void ShowWithFilename(const Text& message) {
    ShowFreshMessageScreen(services_.console);
    services_.console.PutString(FilenameLine(names_.input));
    services_.console.PutString(message);
  }

  void ShowRefusal(const Refusal& refusal) {
    if (!settings_.showMessages) {
      if (!refusal.quietNote.empty()) Warn(services_, refusal.quietNote);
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
  SongReport* look_ = nullptr;  // while Look runs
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

SongReport LookIntoSongFile(std::string_view path, const ConversionSettings& settings,
                            ConverterState& state, WrittenOutputs& written, Services& services) {
  return ConversionRun(settings, state, written, services).Look(path);
}

}  // namespace fmwiden
