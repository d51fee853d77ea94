// The option grammar: one token of the command line or of a response file becomes changes of the
// settings. Applying options shows nothing and ends nothing: what would end the run comes back as
// an outcome, and the driver says why and picks the exit code.
#pragma once

#include <ostream>
#include <string_view>

#include "platform/file_system.h"
#include "settings/conversion_settings.h"
#include "text/charset.h"

namespace fmwiden {

// What the options reach of the system: the file system (the directory of /O, the response files
// of /@, the directories that tell a path from an option), the diagnostic stream for what they
// pass over, and the encoding of names.
struct SettingsServices {
  FileSystem& files;
  std::ostream& diagnostics;
  Charset nameEncoding;
};

// "fmwiden: " + what on the diagnostic stream (messages/warnings.h).
void Warn(const SettingsServices& services, std::string_view what);

// What applying a token leaves for the run.
enum class [[nodiscard]] OptionOutcome{
    kApplied,             // go on with the next token
    kUsage,               // /? : the usage text ends the run
    kVersion,             // /! : the run ends with the version as its exit code
    kBadOutputDirectory,  // /O names no directory: the run ends before anything is written
};

// Whether a token of the command line or of a response file is an option, not a path: one that
// begins with "-", or with "/" unless the file system takes it for a path (FileSystem::IsSlashPath:
// an absolute path on a directory that exists).
bool IsOptionToken(std::string_view token, FileSystem& files);

struct ResponseFileReading;

// Applies one option token; after an outcome other than kApplied the run applies no more tokens.
OptionOutcome ParseOption(std::string_view token, ConversionSettings& settings,
                          const SettingsServices& services);
// The same for a token of a response file; `reading` tells which files led to it.
OptionOutcome ParseOption(std::string_view token, ConversionSettings& settings,
                          const SettingsServices& services, ResponseFileReading& reading);

}  // namespace fmwiden
