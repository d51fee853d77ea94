#include "driver/program.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/conversion_run.h"
#include "driver/exit_status.h"
#include "driver/long_options.h"
#include "driver/read_ahead.h"
#include "driver/run_context.h"
#include "driver/run_ends.h"
#include "driver/song_files.h"
#include "editor/editor.h"
#include "messages/messages.h"
#include "messages/warnings.h"
#include "platform/environment.h"
#include "screen/keyboard.h"
#include "settings/option_check.h"
#include "settings/option_parser.h"
#include "settings/response_file.h"
#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

SettingsServices SettingsServicesOf(Services& services) {
  return {services.files, services.diagnostics, services.nameEncoding};
}

// The settings of the command line; an option that ends the run ends the reading there.
OptionOutcome CollectCommandLine(const std::vector<std::string>& arguments,
                                 ConversionSettings& settings, Services& services) {
  const SettingsServices settingsServices = SettingsServicesOf(services);
  SplitLists splitLists;
  for (const std::string& argument : arguments) {
    if (const std::string warning = splitLists.Next(argument); !warning.empty()) {
      Warn(services, warning);
    }
    if (!IsOptionToken(argument, services.files)) {
      AddFileSpec(argument, settings);
    } else if (OptionOutcome outcome = ParseOption(argument, settings, settingsServices);
               outcome != OptionOutcome::kApplied) {
      return outcome;
    }
  }
  return settings.fileSpecs.empty() ? OptionOutcome::kUsage : OptionOutcome::kApplied;
}

// How the files of a batch went, for the line that ends it.
class BatchSummary {
 public:
  void Count(FileOutcome outcome) {
    ++files_;
    if (outcome == FileOutcome::kConverted) ++converted_;
    if (outcome == FileOutcome::kNotConverted) ++notConverted_;
    if (outcome == FileOutcome::kFailed) ++failed_;
    if (IsRefusal(outcome)) reasons_.push_back(outcome);
  }

  std::string Line() const {
    std::string line = std::to_string(files_) + " files: " + std::to_string(converted_) +
                       " converted, " + std::to_string(notConverted_) + " not converted, " +
                       std::to_string(reasons_.size()) + " refused";
    if (!reasons_.empty()) line += " (" + ReasonCounts() + ")";
    return line + ", " + std::to_string(failed_) + " failed";
  }

 private:
  // Every reason met with its count, the commonest first, reasons met as often in the order first
  // met: "3 not a song, 2 damaged".
  std::string ReasonCounts() const {
    std::vector<std::pair<FileOutcome, long>> counts;
    for (FileOutcome reason : reasons_) {
      auto counted = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto& count) { return count.first == reason; });
      if (counted == counts.end()) {
        counts.emplace_back(reason, 1);
      } else {
        ++counted->second;
      }
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string words;
    for (const auto& [reason, count] : counts) {
      if (!words.empty()) words += ", ";
      words += std::to_string(count) + " " + std::string(RefusalReason(reason));
    }
    return words;
  }

  int files_ = 0, converted_ = 0, notConverted_ = 0, failed_ = 0;
  std::vector<FileOutcome> reasons_;
};

// The questions that met the end of standard input, and which option would have spared them.
void WarnOfUnansweredQuestions(const RunContext& run, Services& services) {
  if (run.filesUnanswered == 0) return;
  std::string line = run.inputSentNoAnswer
                         ? "standard input sent no answer (Y, N or Return) in " +
                               std::to_string(kMaxKeysWithoutAnswer) + " keys at a question: "
                         : std::string("standard input ended at a question: ");
  line += std::to_string(run.filesUnanswered) + (run.filesUnanswered == 1 ? " file" : " files") +
          " not converted";
  if (run.batchQuestionUnanswered && run.already86QuestionUnanswered) {
    line += "; /P and /X convert without asking";
  } else if (run.batchQuestionUnanswered) {
    line += "; /P converts without asking";
  } else if (run.already86QuestionUnanswered) {
    line += "; /X converts 86 data without asking";
  }
  Warn(services, line);
}

int ConvertAll(const std::vector<SongFile>& songs, ConversionSettings& settings, RunContext& run,
               Services& services) {
  BatchSummary summary;
  int exitCode = kExitOk;
  // Known when first needed, before the first write that could replace one: no output or
  // response file replaces a song that is still to come.
  for (const SongFile& song : songs) run.inputPaths.push_back(song.path);
  run.inputsKnown = false;
  try {
    ReadAhead ahead(songs, settings, false, run, services);
    for (size_t i = 0; i < songs.size(); ++i) {
      const int keyWaits = run.keyWaits;
      const FileOutcome outcome =
          ConvertSongFile(songs[i].path, settings, run, services, ahead.Take(i));
      if (run.keyWaits != keyWaits) ahead.Forget();
      summary.Count(outcome);
      // A song kept at an output's name is a file the run could not write, as a file error is.
      if (outcome == FileOutcome::kFailed || outcome == FileOutcome::kOutputIsSong) {
        exitCode = kExitFileError;
      }
    }
  } catch (const Interruption& interruption) {
    // A batch that a break ends says how far it got; a reader of the output that has gone ends
    // it quietly, as it ends other tools.
    if (run.multipleFiles && !interruption.readerGone) {
      Warn(services, "interrupted: " + std::to_string(run.filesConverted) + " of " +
                         std::to_string(songs.size()) + " files converted");
    }
    throw;
  }
  WarnOfUnansweredQuestions(run, services);
  if (!run.multipleFiles) return run.endCode;
  Warn(services, summary.Line());
  // A script that nobody answered has not done its work; a file error still says more.
  if (run.filesUnanswered > 0 && exitCode == kExitOk) exitCode = kExitNotConverted;
  return exitCode;
}

// Writes a part of the reports: nothing when it was written, else the look's exit code. A reader
// of the pipe that has gone (fmwiden --info ... | head) ends the look quietly, as it ends other
// tools, with the code so far; a break that cut the write short ends it quietly too, as the
// break ends a run; any other failure is said.
std::optional<int> WriteFailure(std::ostream& output, std::string_view text, int exitCode,
                                Services& services) {
  errno = 0;
  if (output << text << std::flush) return std::nullopt;
  if (errno == EPIPE) return exitCode;
  if (errno == EINTR) return kExitFileError;  // main gives the break's code for it
  Warn(services, "the report could not be written to standard output");
  return kExitFileError;
}

// Writes a report for every file and converts none; a file that cannot be read makes the exit
// code 8, a refusal does not.
int LookIntoAll(const std::vector<SongFile>& songs, const ConversionSettings& settings,
                ReportFormat format, std::ostream& output, Services& services) {
  // Each file is reported as a run of it alone would go.
  RunContext run(services.files, services.nameEncoding);
  int exitCode = kExitOk;
  ReadAhead ahead(songs, settings, true, run, services);
  // One document: the reports are the items of an array.
  const bool array = format == ReportFormat::kJson;
  if (array) output << "[\n";
  for (size_t i = 0; i < songs.size(); ++i) {
    SongReport report = LookIntoSongFile(songs[i].path, settings, run, services, ahead.Take(i));
    if (!report.readable()) exitCode = kExitFileError;
    if (format == ReportFormat::kText) {
      // The text goes to the terminal as it is: no byte of a name in it may drive the terminal.
      // JSON escapes its own.
      for (std::string* text :
           {&report.file, &report.outputFile, &report.refusal, &report.readError}) {
        *text = EscapedControls(*text, services.nameEncoding);
      }
    }
    if (format == ReportFormat::kText && i > 0) output << "\n";
    std::string formatted = FormatReport(report, format);
    if (array) {
      formatted.pop_back();  // its line end: the item's comma follows it
      if (i > 0) output << ",\n";
    }
    if (std::optional<int> failed = WriteFailure(output, formatted, exitCode, services)) {
      return *failed;
    }
  }
  if (array) return WriteFailure(output, "\n]\n", exitCode, services).value_or(exitCode);
  return exitCode;
}

// A look that cannot start: said on standard error alone, since standard output holds nothing but
// reports. The exit codes are a conversion's.
int EndReportForOption(OptionOutcome outcome, Services& services) {
  switch (outcome) {
    case OptionOutcome::kUsage:
      Warn(services, "usage: fmwiden --info filename ... [option ...]");
      return kExitUsage;
    case OptionOutcome::kBadOutputDirectory:
      return kExitBadOutputDir;  // the option has said which token and why
    case OptionOutcome::kVersion:
      return kExitVersion;
    case OptionOutcome::kApplied:
      break;
  }
  return kExitOk;
}

// The run that shows its screens: the songs found, the editor for a single one, the conversions
// and the response file.
int ConvertFound(ConversionSettings& settings, Services& services) {
  if (settings.showMessages) {
    services.console.ClearScreen();
    ShowBanner(services.console);
  }
  const std::vector<SongFile> songs = CollectSongFiles(settings.fileSpecs, services);
  if (songs.empty())
    return EndForNoMatch(settings.showMessages, services.console, services.catalogue);
  if (songs.size() >= 2 && settings.editorMode) {
    Warn(services, "/A opens the editor for a single file only; ignored for these " +
                       std::to_string(songs.size()) + " files");
  }
  if (songs.size() == 1 && settings.editorMode) {
    // The editor shows the name or pattern, as typed, that found the file.
    settings.fileSpec = songs.front().fileSpec;
    if (EditResult edited = EditSettings(settings, services); edited != EditResult::kEdited) {
      Warn(services, songs.front().path + ": not converted: " + EditorEndReason(edited));
      return EndForEditor(edited, settings, services.console, services.catalogue);
    }
  }

  RunContext run(services.files, services.nameEncoding, songs.size() >= 2);
  const int exitCode = ConvertAll(songs, settings, run, services);
  // A single file that was not converted ends the run before the response file.
  if (!settings.writeResponseFile || (songs.size() == 1 && exitCode != kExitOk)) return exitCode;
  const SplitParts last = SplitNativePath(songs.back().path, services.nameEncoding);
  // Where the outputs went: beside the last song when they go beside their songs.
  const std::string& directory = settings.outputDirectory.empty() && services.outputsBesideSongs
                                     ? last.dir
                                     : settings.outputDirectory;
  try {
    if (!run.inputsKnown) KnowInputs(run, settings, services);
    WriteResponseFile(directory, last.name, last.ext, settings, SettingsServicesOf(services),
                      run.inputs);
  } catch (const FileError& error) {
    ShowFileError(error, FileAccess::kWrite, settings.showMessages, services);
    return kExitFileError;
  }
  return exitCode;
}

// The run's exit code. Only a break ends the run from below, through Interruption.
int RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             ConversionSettings& settings, std::ostream& standardOutput, Services& services) {
  // A mistyped long option would otherwise be a DOS option that names nothing, and the run would
  // convert what a look was asked for.
  if (std::optional<std::string> unknown = FindUnknownLongOption(arguments)) {
    Warn(services, UnknownLongOptionWarning(*unknown));
    return kExitUsage;
  }
  services.console.HideCursor();
  settings.responseDirectory = UpperCasedEnvValue(environment, "RES");
  if (arguments.empty())
    return EndForOption(OptionOutcome::kUsage, services.console, services.catalogue);
  const std::optional<ReportFormat> report = ReportFormatOf(arguments);
  if (OptionOutcome outcome =
          CollectCommandLine(WithoutReportOptions(arguments), settings, services);
      outcome != OptionOutcome::kApplied) {
    if (report) return EndReportForOption(outcome, services);
    return EndForOption(outcome, services.console, services.catalogue);
  }
  if (!report) return ConvertFound(settings, services);
  // Nothing but the reports: no screen, no questions, no editor, no response file.
  const std::vector<SongFile> songs = CollectSongFiles(settings.fileSpecs, services);
  if (songs.empty()) {
    // Still one document, of no reports.
    if (*report == ReportFormat::kJson) standardOutput << "[]\n" << std::flush;
    return kExitNoMatch;
  }
  return LookIntoAll(songs, settings, *report, standardOutput, services);
}

// Runs at every end: whatever ended the run, the cursor is visible again.
void ExitHandler(Services& services) {
  // A break during the last step changes nothing about how the run ended.
  ExitCodeIfEnded([&] { services.console.ShowCursor(); });
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::ostream& standardOutput,
               Services& services) {
  ConversionSettings settings;
  int exitCode = kExitOk;
  std::optional<int> ended = ExitCodeIfEnded([&] {
    try {
      exitCode = RunToEnd(arguments, environment, settings, standardOutput, services);
    } catch (const FileError& error) {
      // A directory that cannot be searched: no other file service fails outside the rooms
      // that report their own files. A look says so on standard error only.
      const bool onScreen = settings.showMessages && !ReportFormatOf(arguments);
      ShowFileError(error, FileAccess::kRead, onScreen, services);
      exitCode = kExitFileError;
    }
  });
  ExitHandler(services);
  return ended.value_or(exitCode);
}

}  // namespace fmwiden
