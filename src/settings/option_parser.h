// The option grammar: one token of the command line or of a response file becomes changes of the
// settings.
#pragma once

#include <string_view>

#include "platform/services.h"
#include "settings/conversion_settings.h"

namespace fmwiden {

// Whether a token of the command line or of a response file is an option or a path: the file
// system's rule (FileSystem::IsOptionToken), which knows what a path looks like on this system.
bool IsOptionToken(std::string_view token, FileSystem& files);

struct ResponseFileReading;

// Applies one option token. /O naming no directory ends the program with 7, /! with 103, /? with
// 255.
void ParseOption(std::string_view token, ConversionSettings& settings, Services& services);
// The same for a token of a response file; `reading` tells which files led to it.
void ParseOption(std::string_view token, ConversionSettings& settings, Services& services,
                 ResponseFileReading& reading);

}  // namespace fmwiden
