#include "driver/program.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>

#include "console/environment.h"
#include "console/paths.h"
#include "driver/conversion_run.h"
#include "driver/long_options.h"
#include "editor/editor.h"
#include "messages/exit_status.h"
#include "messages/messages.h"
#include "settings/option_parser.h"
#include "settings/response_file.h"

namespace fmwiden {
namespace {

constexpr size_t kMaxArguments = 32;
constexpr size_t kMaxMatches = 513;

// A shell expands an unquoted *.KIV into many arguments, of which only the last names the files
// to convert; say so, since converting one file of a collection is rarely what was meant.
void WarnAboutSeveralFileNames(size_t fileNames, const ConversionSettings& settings,
                               Services& services) {
  if (fileNames < 2 || settings.fileSpec.empty()) return;
  services.diagnostics << "fmwiden: " << fileNames << " file names given; only the last one ("
                       << settings.fileSpec << ") is used. To convert every matching file, "
                       << "quote the pattern: fmwiden '*.KIV'\n";
}

void CollectCommandLine(const std::vector<std::string>& arguments, ConversionSettings& settings,
                        Services& services) {
  size_t taken = std::min(arguments.size(), kMaxArguments);
  size_t fileNames = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (IsReportOption(arguments[i])) continue;
    bool option = IsOptionToken(arguments[i], services.files);
    if (!option) ++fileNames;
    if (i >= taken) continue;
    if (option) {
      ParseOption(arguments[i], settings, services);
    } else {
      settings.fileSpec = arguments[i];
    }
  }
  if (settings.fileSpec.empty()) ShowUsage(services.console);

  SplitParts parts = SplitPath(settings.fileSpec, services.nameEncoding);
  if (parts.ext.empty() || parts.ext == ".*") parts.ext = ".KIV";
  settings.fileSpec = parts.dir + parts.name + parts.ext;
  WarnAboutSeveralFileNames(fileNames, settings, services);
}

// The song files of the run, each with the directory it was found in, in the order they are
// converted.
std::vector<std::string> FindSongFiles(const ConversionSettings& settings, Services& services) {
  std::vector<std::string> matches =
      services.files.FindFiles(settings.fileSpec, SearchMask::kFiles);
  if (matches.size() > kMaxMatches) matches.resize(kMaxMatches);
  const std::string sourceDir = SplitPath(settings.fileSpec, services.nameEncoding).dir;
  for (std::string& match : matches) match.insert(0, sourceDir);
  return matches;
}

int ConvertAll(const std::vector<std::string>& files, ConversionSettings& settings,
               ConverterState& converter, Services& services) {
  int exitCode = kExitOk;
  for (const std::string& file : files) {
    ResetConverterState(converter);
    if (!settings.multipleFiles && settings.editorMode) EditSettings(settings, services);
    if (ConvertSongFile(file, settings, converter, services) == FileOutcome::kFailed) {
      exitCode = kExitFileError;
    }
  }
  return exitCode;
}

// Writes a report for every file and converts none; a file that cannot be read makes the exit
// code 8, a refusal does not.
int LookIntoAll(const std::vector<std::string>& files, const ConversionSettings& settings,
                ConverterState& converter, ReportFormat format, std::ostream& output,
                Services& services) {
  int exitCode = kExitOk;
  for (size_t i = 0; i < files.size(); ++i) {
    ResetConverterState(converter);
    const SongReport report = LookIntoSongFile(files[i], settings, converter, services);
    if (!report.readable()) exitCode = kExitFileError;
    if (format == ReportFormat::kText && i > 0) output << "\n";
    output << FormatReport(report, format) << std::flush;
    if (!output) {
      services.diagnostics << "fmwiden: the report could not be written to standard output\n";
      return kExitFileError;
    }
  }
  return exitCode;
}

int RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             ConversionSettings& settings, std::ostream& standardOutput, Services& services) {
  services.console.HideCursor();
  ConverterState converter;
  ResetConverterState(converter);
  settings.responseDirectory = GetEnvValue(environment, "RES");
  if (arguments.empty()) ShowUsage(services.console);
  const std::optional<ReportFormat> report = ReportFormatOf(arguments);
  CollectCommandLine(arguments, settings, services);
  if (report) {
    // Nothing but the reports: no screen, no questions, no editor, no response file.
    const std::vector<std::string> files = FindSongFiles(settings, services);
    if (files.empty()) {
      services.diagnostics << "fmwiden: no file matches " << settings.fileSpec << "\n";
      return kExitNoMatch;
    }
    settings.multipleFiles = files.size() >= 2;
    return LookIntoAll(files, settings, converter, *report, standardOutput, services);
  }
  if (settings.showMessages) {
    services.console.ClearScreen();
    ShowBanner(services.console);
  }

  const std::vector<std::string> files = FindSongFiles(settings, services);
  settings.multipleFiles = files.size() >= 2;
  if (files.empty()) {
    if (settings.showMessages) {
      ShowFreshMessageScreen(services.console);
      services.console.PutString(
          Sjis("\x1b[5m   ファイルがみつかりません・・・\x1b[m\r\n\r\n\r\n"));
    }
    EndProgram(kExitNoMatch);
  }

  int exitCode = ConvertAll(files, settings, converter, services);
  if (settings.writeResponseFile) {
    SplitParts last = SplitPath(files.back(), services.nameEncoding);
    WriteResponseFile(settings.outputDirectory, last.name, last.ext, settings, services);
  }
  return exitCode;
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
      // that report their own files.
      ShowFileError(error, FileAccess::kRead, settings.showMessages, services);
      exitCode = kExitFileError;
    }
  });
  ExitHandler(services);
  return ended.value_or(exitCode);
}

}  // namespace fmwiden
