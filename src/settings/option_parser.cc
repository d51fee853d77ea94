#include "settings/option_parser.h"

#include <string>

#include "messages/warnings.h"
#include "settings/option_check.h"
#include "settings/option_lists.h"
#include "settings/response_file.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

// The output directory must exist as a directory; a plain file or nothing at all is refused,
// whether messages are on or not, since a run that cannot place its output must not start.
OptionOutcome SetOutputDirectory(std::string_view argument, ConversionSettings& settings,
                                 const SettingsServices& services) {
  std::string path(argument);
  StripBackslashKeepingRoot(path);
  if (path.empty()) return OptionOutcome::kBadOutputDirectory;
  // Shown in the report as the directory is spelled on disk. Held from here on: the directory
  // checked is the one the outputs go to, whatever its name leads to later.
  const std::string resolved = services.files.ResolvePath(NativePath(path, services.nameEncoding));
  if (!services.files.HoldDirectory(resolved)) return OptionOutcome::kBadOutputDirectory;
  settings.outputDirectory = resolved;
  AddBackslash(settings.outputDirectory);
  return OptionOutcome::kApplied;
}

}  // namespace

void Warn(const SettingsServices& services, std::string_view what) {
  Warn(services.diagnostics, services.nameEncoding, what);
}

bool IsOptionToken(std::string_view token, FileSystem& files) {
  if (token.empty()) return false;
  if (token[0] == '-') return true;
  return token[0] == '/' && !files.IsSlashPath(token);
}

OptionOutcome ParseOption(std::string_view token, ConversionSettings& settings,
                          const SettingsServices& services) {
  ResponseFileReading reading;
  return ParseOption(token, settings, services, reading);
}

OptionOutcome ParseOption(std::string_view token, ConversionSettings& settings,
                          const SettingsServices& services, ResponseFileReading& reading) {
  if (OptionFault fault = FaultOf(token); fault != OptionFault::kNone) {
    Warn(services, OptionFaultWarning(token, fault));
  }
  if (token.size() < 2) return OptionOutcome::kApplied;
  std::string_view argument = token.substr(2);
  switch (UpperCaseLetter(token[1])) {
    case 'D':
      ApplyDetuneList(argument, settings);
      break;
    case 'E':
      ApplyDelayList(argument, settings);
      break;
    case 'V':
      ApplyVolumeList(argument, settings);
      break;
    case 'T':
      ApplyChannelList(argument, settings);
      break;
    case 'S':
      ApplyVoicePairs(argument, settings);
      break;
    case 'O':
      return SetOutputDirectory(argument, settings, services);
    case '@':
      return ReadResponseFile(argument, settings, services, reading);
    case 'R':
      settings.writeResponseFile = true;
      break;
    case 'A':
      settings.editorMode = true;
      break;
    case 'C':
      settings.changeExtension = true;
      break;
    case 'P':
      settings.keyWait = false;
      break;
    case 'Q':
      settings.escapeCancels = false;
      break;
    case 'X':
      settings.confirm86Data = false;
      break;
    case 'N':
      if (!argument.empty() && UpperCaseLetter(argument[0]) == 'M') settings.showMessages = false;
      break;
    case '!':
      settings.showMessages = false;
      return OptionOutcome::kVersion;
    case '?':
      return OptionOutcome::kUsage;
    default:
      // Letters that name no option are passed over; the user has been told.
      break;
  }
  return OptionOutcome::kApplied;
}

}  // namespace fmwiden
