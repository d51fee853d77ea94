#include "driver/conversion_run.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/exit_status.h"
#include "driver/refusal_messages.h"
#include "driver/run_actions.h"
#include "messages/messages.h"
#include "messages/warnings.h"
#include "song/song_conversion.h"
#include "song/song_format.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

constexpr std::string_view kChangedExtension = ".K86";

// What the questions ask of, for the reason of a file they left unconverted.
constexpr std::string_view kAlready86 = "already 86 data";
constexpr std::string_view kTooLarge = "the converted song would exceed 65520 bytes";
// What lets them through when messages are off and nobody is asked.
constexpr std::string_view kAlready86Remedy = "/X converts 86 data without asking";
constexpr std::string_view kTooLargeRemedy =
    "without /NM the question is asked, and Y writes it for loaders that take the magic K86 (see "
    "the manual's DESCRIPTION)";

// The output keeps the input's real name with its first character (not byte: the name may hold
// multi-byte characters, FileSystem::LeadingCharacterLength) turned into "_", or takes the
// extension ".K86".
std::string OutputName(const SplitParts& input, OutputNaming naming, const Services& services) {
  if (naming == OutputNaming::kK86Extension) return input.name + std::string(kChangedExtension);
  std::string name = input.name + input.ext;
  if (name.empty()) return "_";
  // Appended rather than "_" + rest: GCC 12 at -O3 warns falsely (-Wrestrict) about that.
  std::string output = "_";
  output.append(name, services.files.LeadingCharacterLength(name, services.nameEncoding));
  return output;
}

// The output of the input at path (absolute, native): its real name counts, not the typed one.
// Without /O it goes into the current directory, or beside its song (Services::outputsBesideSongs).
// The output's path is resolved when it is created.
std::string OutputPath(const std::string& input, const ConversionSettings& settings,
                       const ConversionPlan& plan, const std::string& cwd,
                       const Services& services) {
  const SplitParts parts = SplitNativePath(input, services.nameEncoding);
  std::string directory = settings.outputDirectory;
  if (directory.empty() && services.outputsBesideSongs) directory = parts.dir;
  if (!directory.empty()) AddBackslash(directory);
  const std::string outputName = OutputName(parts, plan.naming, services);
  return services.files.MakeAbsolute(directory + outputName, cwd);
}

// Writes into bytes the worker keeps from song to song.
class BytesOutput final : public SongOutput {
 public:
  explicit BytesOutput(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }

 private:
  std::vector<uint8_t>& bytes_;
};

// A conversion's actions on a worker, ahead of the song's turn: every question stops it, to be
// asked at the song's turn; the accepted song goes into the worker's bytes.
class AheadActions final : public SongActions {
 public:
  Answer Ask(Question /*question*/) override { return Stop(); }
  Answer AskAboutThisFile() override { return Stop(); }
  SongOutput* OutputOf(SongOutput& output) override { return &output; }
  bool asked() const { return asked_; }

 private:
  Answer Stop() {
    asked_ = true;
    return Answer::kNo;
  }
  bool asked_ = false;
};

// The road through one song file, the same for a conversion and for a look into the file: what
// differs is the actions it was given. The song's own steps are its conversion's (Convert), which
// asks this road for the user's consent (RunConsent); a song converted ahead by a worker
// (song_ahead.h) takes what the worker made instead.
class ConversionRun final {
 public:
  ConversionRun(const ConversionSettings& settings, const ConversionPlan& plan, RunContext& run,
                Services& services, FileNames& names, RunActions& actions, SongAhead* ahead)
      : settings_(settings),
        plan_(plan),
        run_(run),
        services_(services),
        names_(names),
        actions_(actions),
        ahead_(ahead) {}

  FileOutcome Go(std::string_view path) {
    std::optional<Refusal> refusal;
    try {
      refusal = ConvertNamedFile(path);
    } catch (const FileError& error) {
      return actions_.Failed(error);
    }
    if (refusal) return actions_.Refused(*refusal);
    // Taken by this file: a later one of the run that maps to it is refused.
    run_.written.Record(names_.output, names_.input);
    ++run_.filesConverted;
    return actions_.Converted();
  }

 private:
  // Everything up to the output put in place. The input and the work areas are released on
  // return, before the refusal is shown and the pause waits.
  // path: native, its name as the directory search found it.
  std::optional<Refusal> ConvertNamedFile(std::string_view path) {
    const std::string cwd = services_.files.CurrentDirectory();
    names_.input = services_.files.MakeAbsolute(path, cwd);
    names_.output = OutputPath(names_.input, settings_, plan_, cwd, services_);
    actions_.NoteNames();
    const std::unique_ptr<InputFile> input = Open();
    if (std::string opener = input->Path(); !opener.empty() && opener != names_.input) {
      names_.input = std::move(opener);
      names_.output = OutputPath(names_.input, settings_, plan_, cwd, services_);
    }
    // Looked up, not yet created: nothing is written before the questions are answered.
    std::unique_ptr<OutputFile> output =
        services_.files.CreateAtomically(names_.output, input.get(), run_.inputsToRead);
    // A file at the name might be an input of the run still to come: from now on every input is
    // known, and this name is looked at again knowing them.
    if (!run_.inputsKnown && (!output->KnowsOccupant() || output->Occupant() != nullptr)) {
      KnowInputs(run_, settings_, services_);
      output.reset();
      output = services_.files.CreateAtomically(names_.output, input.get(), run_.inputsToRead);
    }
    names_.output = output->Path();
    actions_.NoteNames();
    // No song comes near this size: a file above it is not read, whatever it begins with.
    if (input->Size().value_or(0) > kMaxSongFileSize) {
      actions_.NoteTooLarge(*input->Size());
      return TooLargeRefusal(texts(), names_.input);
    }
    actions_.NoteInput(*input);
    // Before anything is read or asked: this output would destroy the input, an output of this
    // run or a song not converted yet.
    if (std::optional<Refusal> taken = RefusalOfTakenOutput(*output)) return taken;

    SongOutcome song =
        ahead_ != nullptr && ahead_->taken ? Replay(*output) : Convert(*input, *output);
    switch (song.verdict) {
      case SongVerdict::kLarge86:
        return Large86Refusal(texts());
      case SongVerdict::kNotSong:
        return NotSongRefusal(texts(), names_.input);
      case SongVerdict::kDamaged:
        return DamagedRefusal(texts(), song.defect);
      case SongVerdict::kAlready86:
        return NotConvertedRefusal(texts(), kExitAlready86, kAlready86, song.answer,
                                   kAlready86Remedy);
      case SongVerdict::kNoFm1:
        return NoFm1Refusal(texts());
      case SongVerdict::kTooLarge:
        return NotConvertedRefusal(texts(), kExitNotConverted, kTooLarge, song.answer,
                                   kTooLargeRemedy);
      case SongVerdict::kConverted:
        break;
    }
    if (song.withheld) return NotConvertedRefusal(texts(), kExitNotConverted, "", *song.withheld);
    return actions_.PutInPlace(*input, *output);
  }

  // The file as the road opens it: the one opened ahead when it was opened by this name and read
  // without fault, else opened now.
  std::unique_ptr<InputFile> Open() {
    if (ahead_ != nullptr && ahead_->input && !ahead_->failed && ahead_->opened == names_.input) {
      return std::move(ahead_->input);
    }
    if (ahead_ != nullptr) ahead_->input.reset();
    ahead_ = nullptr;
    return services_.files.OpenForReading(names_.input);
  }

  struct SongOutcome {
    SongVerdict verdict;
    SongRefusal defect;
    Answer answer;
    std::optional<Answer> withheld;
  };

  SongOutcome Convert(InputFile& input, OutputFile& output) {
    SongConversion conversion(plan_, run_.converter);
    RunConsent consent(settings_, run_.multipleFiles, actions_, output);
    const SongVerdict verdict = conversion.Convert(input, consent);
    if (verdict != SongVerdict::kNotSong && verdict != SongVerdict::kLarge86) {
      actions_.NotePrepared(conversion, conversion.refusal());
    }
    return {verdict, conversion.refusal(), consent.answer(), consent.withheld()};
  }

  // What the conversion's steps would have done with the actions, done with what the worker made:
  // nobody was to be asked, so what is left is the output.
  SongOutcome Replay(OutputFile& output) {
    actions_.NoteAhead(ahead_->noted);
    if (ahead_->reachedOutput) {
      if (SongOutput* written = actions_.OutputOf(output)) written->Write(ahead_->bytes);
    }
    return {ahead_->verdict, ahead_->defect, ahead_->answer, std::nullopt};
  }

  std::optional<Refusal> RefusalOfTakenOutput(OutputFile& output) {
    if (output.ReplacesSource()) return OutputIsInputRefusal(texts(), settings_.changeExtension);
    if (std::optional<std::string> earlier = run_.written.WrittenFrom(names_.output)) {
      return WrittenEarlierRefusal(texts(), names_.output, *earlier, ApartUnderK86(*earlier));
    }
    return RefusalOfSongAtOutput(output, names_, services_);
  }

  // Whether /C, not given, would give this input and the earlier one outputs of their own: their
  // names differ beyond the first character.
  bool ApartUnderK86(const std::string& earlier) const {
    if (settings_.changeExtension) return false;
    const Charset encoding = services_.nameEncoding;
    return services_.files.CompareNames(OutputName(SplitNativePath(earlier, encoding),
                                                   OutputNaming::kK86Extension, services_),
                                        OutputName(SplitNativePath(names_.input, encoding),
                                                   OutputNaming::kK86Extension, services_),
                                        encoding) != 0;
  }

  const Catalogue& texts() const { return services_.catalogue; }

  const ConversionSettings& settings_;
  const ConversionPlan& plan_;
  RunContext& run_;
  Services& services_;
  FileNames& names_;
  RunActions& actions_;
  SongAhead* ahead_;  // what a worker made of the song, if anything
};

}  // namespace

bool RunConsent::ConvertAgain() {
  if (!settings_.confirm86Data) return true;
  answer_ = Ask(Question::kAlready86Data);
  return answer_ == Answer::kYes;
}

bool RunConsent::ConvertLarge() {
  answer_ = Ask(Question::kSizeLimit);
  return answer_ == Answer::kYes;
}

SongOutput* RunConsent::OutputOf(const SongConversion& conversion, LargeSong largeSong) {
  if (multipleFiles_ && settings_.keyWait && !Is86Data(conversion.kind())) {
    // Only in a batch, so the exit code never shows.
    if (Answer answer = actions_.AskAboutThisFile(); answer != Answer::kYes) {
      withheld_ = answer;
      return nullptr;
    }
  }
  reachedOutput_ = true;
  largeSong_ = largeSong;
  actions_.NoteOutput(conversion, largeSong);
  return actions_.OutputOf(output_);
}

Answer RunConsent::Ask(Question question) {
  return settings_.showMessages ? actions_.Ask(question) : Answer::kUnasked;
}

bool IsConvertedIntoItself(std::string_view path, const ConversionSettings& settings,
                           Services& services) {
  const std::string cwd = services.files.CurrentDirectory();
  const std::string input = services.files.MakeAbsolute(path, cwd);
  const std::string output = OutputPath(input, settings, PlanOf(settings), cwd, services);
  return services.files.CompareNames(output, input, services.nameEncoding) == 0;
}

void KnowInputs(RunContext& run, const ConversionSettings& settings, Services& services) {
  run.inputsKnown = true;
  for (const std::string& path : run.inputPaths) {
    if (std::optional<FileIdentity> identity = services.files.IdentityOf(path)) {
      if (!IsConvertedIntoItself(path, settings, services)) run.inputsToRead.push_back(*identity);
      run.inputs.push_back(std::move(*identity));
    }
  }
}

FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            RunContext& run, Services& services, SongAhead* ahead) {
  const ConversionPlan plan = PlanOf(settings);
  FileNames names;
  names.given = path;
  ConvertActions actions(names, settings, run, services);
  return ConversionRun(settings, plan, run, services, names, actions, ahead).Go(path);
}

SongReport LookIntoSongFile(std::string_view path, const ConversionSettings& settings,
                            RunContext& run, Services& services, SongAhead* ahead) {
  const ConversionPlan plan = PlanOf(settings);
  SongReport report = StartReport(plan);
  FileNames names;
  LookActions actions(names, plan, report);
  ConversionRun(settings, plan, run, services, names, actions, ahead).Go(path);
  return report;
}

void ConvertAhead(const ConversionSettings& settings, const ConversionPlan& plan,
                  bool multipleFiles, bool look, ConverterState& state, SongAhead& ahead) {
  InputFile& input = *ahead.input;
  // Refused unread at its turn.
  if (input.Size().value_or(0) > kMaxSongFileSize) return;
  SongConversion conversion(plan, state);
  BytesOutput bytes(ahead.bytes);
  if (look) {
    FileNames names;
    ahead.noted = StartReport(plan);
    LookActions actions(names, plan, ahead.noted);
    actions.NoteInput(input);
    RunConsent consent(settings, multipleFiles, actions, bytes);
    ahead.verdict = conversion.Convert(input, consent);
    if (ahead.verdict != SongVerdict::kNotSong && ahead.verdict != SongVerdict::kLarge86) {
      actions.NotePrepared(conversion, conversion.refusal());
    }
    ahead.answer = consent.answer();
    ahead.reachedOutput = consent.reachedOutput();
    ahead.taken = !consent.withheld();
  } else {
    AheadActions actions;
    RunConsent consent(settings, multipleFiles, actions, bytes);
    ahead.verdict = conversion.Convert(input, consent);
    ahead.answer = consent.answer();
    ahead.reachedOutput = consent.reachedOutput();
    // A refusal is the road's to make at the song's turn, from the bytes read.
    ahead.taken = ahead.verdict == SongVerdict::kConverted && !actions.asked() &&
                  !consent.withheld() && ahead.reachedOutput;
  }
  ahead.defect = conversion.refusal();
}

}  // namespace fmwiden
