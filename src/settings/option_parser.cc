/*
 * Tells option tokens from paths and applies one option at a time through its entry in the option
 * table. A token is checked first and applied second, and a fault found by the check only warns:
 * what can be used of a malformed argument still reaches the settings. The entry's outcome goes
 * back to the caller unchanged.
 */
#include "settings/option_parser.h"

#include <string>

#include "messages/warnings.h"
#include "settings/option_check.h"
#include "settings/option_lists.h"
#include "settings/option_table.h"
#include "settings/response_file.h"

namespace fmwiden {

void Warn(const SettingsServices& services, std::string_view what) {
  Warn(services.diagnostics, services.nameEncoding, what);
}

bool IsOptionToken(std::string_view token, FileSystem& files) {
  if (token.empty()) return false;
  if (token[0] == '-') return true;
  // A lone "/" has no letter to look up, so the file system is asked about it as a token that
  // takes no path.
  const OptionLetter* option = token.size() > 1 ? FindOptionLetter(token[1]) : nullptr;
  return token[0] == '/' && !files.IsSlashPath(token, option && option->TakesPath());
}

OptionOutcome ParseOption(std::string_view token, ConversionSettings& settings,
                          const SettingsServices& services) {
  // A token given without a reading starts a fresh one, which lasts for this call only.
  ResponseFileReading reading;
  return ParseOption(token, settings, services, reading);
}

OptionOutcome ParseOption(std::string_view token, ConversionSettings& settings,
                          const SettingsServices& services, ResponseFileReading& reading) {
  // This comes before the length test so that a lone "-" or "/" is warned about too.
  if (OptionFault fault = FaultOf(token); fault != OptionFault::kNone) {
    Warn(services, OptionFaultWarning(token, fault));
  }
  if (token.size() < 2) return OptionOutcome::kApplied;
  const OptionLetter* option = FindOptionLetter(token[1]);
  const std::string_view argument = token.substr(2);
  // Letters that name no option are passed over, and a flag's letter without its tail; the user
  // has been told.
  if (option == nullptr || !StartsWithLetters(argument, option->tail)) {
    return OptionOutcome::kApplied;
  }
  return option->apply({.token = token,
                        .argument = argument,
                        .settings = settings,
                        .services = services,
                        .reading = reading});
}

}  // namespace fmwiden
