// Response files: text files of option tokens, read with /@ and written with /R.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "settings/conversion_settings.h"
#include "settings/option_parser.h"

namespace fmwiden {

// The response files behind the token being applied: how deep they nest, and how many the /@ of
// the command line has read in all. Both are bounded: a file that names itself, or several files
// that name each other many times over, would otherwise be read without end.
struct ResponseFileReading {
  int nesting = 0;
  int filesRead = 0;
  // Each bound is told once, however often it is met.
  bool nestingTold = false;
  bool filesReadTold = false;
};

// Finds the response file that the argument of /@ names and applies its tokens in order, up to
// the first that ends the run.
OptionOutcome ReadResponseFile(std::string_view argument, ConversionSettings& settings,
                               const SettingsServices& services, ResponseFileReading& reading);

// The bytes of the response file that records the settings, named after a song.
std::string ResponseFileText(std::string_view songName, std::string_view songExt,
                             const ConversionSettings& settings);

// Writes directory + songName + ".RES", keeping a former file of that name as ".R$$". What keeps
// it from being written is thrown as FileError, for the driver to report; the former file is then
// untouched. inputs: the run's song files, which neither name may lead to.
void WriteResponseFile(std::string_view directory, std::string_view songName,
                       std::string_view songExt, const ConversionSettings& settings,
                       const SettingsServices& services, std::span<const FileIdentity> inputs = {});

}  // namespace fmwiden
