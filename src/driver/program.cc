#include "driver/program.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "console/environment.h"
#include "console/paths.h"
#include "driver/conversion_run.h"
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

std::vector<std::string> FindSongFiles(const ConversionSettings& settings, Services& services) {
  std::vector<std::string> matches =
      services.files.FindFiles(settings.fileSpec, SearchMask::kFiles);
  if (matches.size() > kMaxMatches) matches.resize(kMaxMatches);
  return matches;
}

int ConvertAll(const std::vector<std::string>& matches, ConversionSettings& settings,
               ConverterState& converter, Services& services) {
  std::string sourceDir = SplitPath(settings.fileSpec, services.nameEncoding).dir;
  int exitCode = kExitOk;
  for (const std::string& name : matches) {
    ResetConverterState(converter);
    if (!settings.multipleFiles && settings.editorMode) EditSettings(settings, services);
    if (ConvertSongFile(sourceDir + name, settings, converter, services) == FileOutcome::kFailed) {
      exitCode = kExitFileError;
    }
  }
  return exitCode;
}

int RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             ConversionSettings& settings, Services& services) {
  services.console.HideCursor();
  ConverterState converter;
  ResetConverterState(converter);
  settings.responseDirectory = GetEnvValue(environment, "RES");
  if (arguments.empty()) ShowUsage(services.console);
  CollectCommandLine(arguments, settings, services);
  if (settings.showMessages) {
    services.console.ClearScreen();
    ShowBanner(services.console);
  }

  std::vector<std::string> matches = FindSongFiles(settings, services);
  settings.multipleFiles = matches.size() >= 2;
  if (matches.empty()) {
    if (settings.showMessages) {
      ShowFreshMessageScreen(services.console);
      services.console.PutString(
          Sjis("\x1b[5m   ファイルがみつかりません・・・\x1b[m\r\n\r\n\r\n"));
    }
    EndProgram(kExitNoMatch);
  }

  int exitCode = ConvertAll(matches, settings, converter, services);
  if (settings.writeResponseFile) {
    SplitParts last = SplitPath(matches.back(), services.nameEncoding);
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
               const std::vector<std::string>& environment, Services& services) {
  ConversionSettings settings;
  int exitCode = kExitOk;
  std::optional<int> ended = ExitCodeIfEnded([&] {
    try {
      exitCode = RunToEnd(arguments, environment, settings, services);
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
