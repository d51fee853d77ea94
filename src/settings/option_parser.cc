#include "settings/option_parser.h"

#include <string>

#include "messages/exit_status.h"
#include "messages/messages.h"
#include "messages/warnings.h"
#include "settings/option_check.h"
#include "settings/option_lists.h"
#include "settings/response_file.h"
#include "text/charset.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

// The output directory must exist as a directory; a plain file or nothing at all is refused,
// whether messages are on or not, since a run that cannot place its output must not start.
void SetOutputDirectory(std::string_view argument, ConversionSettings& settings,
                        Services& services) {
  std::string path(argument);
  StripBackslashKeepingRoot(path);
  if (path.empty() || !services.files.IsDirectory(NativePath(path, services.nameEncoding))) {
    ShowFreshMessageScreen(services.console);
    services.console.PutString(
        Sjis("\x1b[5m   出力ディレクトリ指定が変です・・・\x1b[m\r\n\r\n\r\n"));
    EndProgram(kExitBadOutputDir);
  }
  // Shown in the report as the directory is spelled on disk.
  settings.outputDirectory = services.files.ResolvePath(NativePath(path, services.nameEncoding));
  AddBackslash(settings.outputDirectory);
}

}  // namespace

bool IsOptionToken(std::string_view token, FileSystem& files) {
  return files.IsOptionToken(token);
}

void ParseOption(std::string_view token, ConversionSettings& settings, Services& services) {
  ResponseFileReading reading;
  ParseOption(token, settings, services, reading);
}

void ParseOption(std::string_view token, ConversionSettings& settings, Services& services,
                 ResponseFileReading& reading) {
  if (OptionFault fault = FaultOf(token); fault != OptionFault::kNone) {
    Warn(services, OptionFaultWarning(token, fault));
  }
  if (token.size() < 2) return;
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
      SetOutputDirectory(argument, settings, services);
      break;
    case '@':
      ReadResponseFile(argument, settings, services, reading);
      break;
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
      EndProgram(kExitVersion);
    case '?':
      ShowUsage(services.console);
    default:
      // Letters that name no option are passed over; the user has been told.
      break;
  }
}

}  // namespace fmwiden
