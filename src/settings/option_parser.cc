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
// Either way the user is told on standard error which token and why, in a line of its own beside
// the screen's message.
OptionOutcome SetOutputDirectory(std::string_view token, ConversionSettings& settings,
                                 const SettingsServices& services) {
  std::string path(token.substr(2));
  StripBackslashKeepingRoot(path);
  if (path.empty()) {
    const std::string letter(token.substr(0, 2));
    Warn(services, letter + " needs a directory right after it, as in " + letter + "/music/out");
    return OptionOutcome::kBadOutputDirectory;
  }
  // Held from here on: the directory checked is the one the outputs go to, whatever its name
  // leads to later.
  const std::string native = services.files.StandAlonePath(NativePath(path, services.nameEncoding));
  if (!services.files.HoldDirectory(native)) {
    Warn(services, std::string(token) + ": no such directory");
    return OptionOutcome::kBadOutputDirectory;
  }
  // Shown in the report as the directory is spelled on disk.
  settings.outputDirectory = services.files.ResolvePath(native);
  AddBackslash(settings.outputDirectory);
  return OptionOutcome::kApplied;
}

// Each value that the settings took otherwise than written: "/D200: 200 is outside -128..127;
// taken as -56".
void WarnOfChanges(std::string_view token, const ValueChanges& changes,
                   const SettingsServices& services) {
  for (const ValueChange& change : changes) {
    Warn(services, std::string(token) + ": " + change.written + " is outside " +
                       std::to_string(change.lowest) + ".." + std::to_string(change.highest) +
                       "; taken as " + std::to_string(change.taken));
  }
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
      WarnOfChanges(token, ApplyDetuneList(argument, settings), services);
      break;
    case 'E':
      WarnOfChanges(token, ApplyDelayList(argument, settings), services);
      break;
    case 'V':
      WarnOfChanges(token, ApplyVolumeList(argument, settings), services);
      break;
    case 'T':
      ApplyChannelList(argument, settings);
      break;
    case 'S':
      WarnOfChanges(token, ApplyVoicePairs(argument, settings), services);
      break;
    case 'O':
      return SetOutputDirectory(token, settings, services);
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
