#include "driver/conversion_run.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
constexpr uint64_t kMaxSongFileSize = 16 * 1024 * 1024;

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

// The road through one song file, the same for a conversion and for a look into the file: what
// differs is the actions it was given. The song's own steps are its conversion's (Convert), which
// asks this road for the user's consent.
class ConversionRun final : private SongConsent {
 public:
  ConversionRun(const ConversionSettings& settings, const ConversionPlan& plan, RunContext& run,
                Services& services, FileNames& names, RunActions& actions)
      : settings_(settings),
        plan_(plan),
        run_(run),
        services_(services),
        names_(names),
        actions_(actions) {}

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
    const std::unique_ptr<InputFile> input = services_.files.OpenForReading(names_.input);
    if (std::string opener = input->Path(); !opener.empty() && opener != names_.input) {
      names_.input = std::move(opener);
      names_.output = OutputPath(names_.input, settings_, plan_, cwd, services_);
    }
    // Looked up, not yet created: nothing is written before the questions are answered.
    const std::unique_ptr<OutputFile> output =
        services_.files.CreateAtomically(names_.output, input.get(), run_.inputsToRead);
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

    SongConversion conversion(plan_, run_.converter);
    output_ = output.get();
    const SongVerdict verdict = conversion.Convert(*input, *this);
    if (verdict != SongVerdict::kNotSong && verdict != SongVerdict::kLarge86) {
      actions_.NotePrepared(conversion, conversion.refusal());
    }
    switch (verdict) {
      case SongVerdict::kLarge86:
        return Large86Refusal(texts());
      case SongVerdict::kNotSong:
        return NotSongRefusal(texts(), names_.input);
      case SongVerdict::kDamaged:
        return DamagedRefusal(texts(), conversion.refusal());
      case SongVerdict::kAlready86:
        return NotConvertedRefusal(texts(), kExitAlready86, kAlready86, answer_, kAlready86Remedy);
      case SongVerdict::kNoFm1:
        return NoFm1Refusal(texts());
      case SongVerdict::kTooLarge:
        return NotConvertedRefusal(texts(), kExitNotConverted, kTooLarge, answer_, kTooLargeRemedy);
      case SongVerdict::kConverted:
        break;
    }
    if (withheld_) return withheld_;
    return actions_.PutInPlace(*input, *output);
  }

  bool ConvertAgain() override {
    if (!settings_.confirm86Data) return true;
    answer_ = Ask(Question::kAlready86Data);
    return answer_ == Answer::kYes;
  }

  bool ConvertLarge() override {
    answer_ = Ask(Question::kSizeLimit);
    return answer_ == Answer::kYes;
  }

  SongOutput* OutputOf(const SongConversion& conversion, LargeSong largeSong) override {
    if (run_.multipleFiles && settings_.keyWait && !Is86Data(conversion.kind())) {
      // Only in a batch, so the exit code never shows.
      if (Answer answer = actions_.AskAboutThisFile(); answer != Answer::kYes) {
        withheld_ = NotConvertedRefusal(texts(), kExitNotConverted, "", answer);
        return nullptr;
      }
    }
    return actions_.OutputOf(conversion, *output_, largeSong);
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

  // With messages off nobody could see the question: the answer is N.
  Answer Ask(Question question) {
    return settings_.showMessages ? actions_.Ask(question) : Answer::kUnasked;
  }

  const ConversionSettings& settings_;
  const ConversionPlan& plan_;
  RunContext& run_;
  Services& services_;
  FileNames& names_;
  RunActions& actions_;
  OutputFile* output_ = nullptr;     // the output of the file on the road
  Answer answer_ = Answer::kYes;     // to the last question the conversion asked
  std::optional<Refusal> withheld_;  // the batch's question answered otherwise than Y
};

}  // namespace

bool IsConvertedIntoItself(std::string_view path, const ConversionSettings& settings,
                           Services& services) {
  const std::string cwd = services.files.CurrentDirectory();
  const std::string input = services.files.MakeAbsolute(path, cwd);
  const std::string output = OutputPath(input, settings, PlanOf(settings), cwd, services);
  return services.files.CompareNames(output, input, services.nameEncoding) == 0;
}

FileOutcome ConvertSongFile(std::string_view path, const ConversionSettings& settings,
                            RunContext& run, Services& services) {
  const ConversionPlan plan = PlanOf(settings);
  FileNames names;
  names.given = path;
  ConvertActions actions(names, settings, run, services);
  return ConversionRun(settings, plan, run, services, names, actions).Go(path);
}

SongReport LookIntoSongFile(std::string_view path, const ConversionSettings& settings,
                            RunContext& run, Services& services) {
  const ConversionPlan plan = PlanOf(settings);
  SongReport report = StartReport(plan);
  FileNames names;
  LookActions actions(names, plan, report);
  ConversionRun(settings, plan, run, services, names, actions).Go(path);
  return report;
}

}  // namespace fmwiden
