#include "settings/option_table.h"

#include <array>
#include <string>

#include "settings/option_lists.h"
#include "settings/response_file.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

// Each value that the settings took otherwise than written: "/D200: 200 is outside -128..127;
// taken as -56".
OptionOutcome WarnOfChanges(const OptionApplying& option, const ValueChanges& changes) {
  for (const ValueChange& change : changes) {
    Warn(option.services, std::string(option.token) + ": " + change.written + " is outside " +
                              std::to_string(change.lowest) + ".." +
                              std::to_string(change.highest) + "; taken as " +
                              std::to_string(change.taken));
  }
  return OptionOutcome::kApplied;
}

// The output directory must exist as a directory; a plain file or nothing at all is refused,
// whether messages are on or not, since a run that cannot place its output must not start.
// Either way the user is told on standard error which token and why, in a line of its own beside
// the screen's message.
OptionOutcome SetOutputDirectory(const OptionApplying& option) {
  std::string path(option.argument);
  StripBackslashKeepingRoot(path);
  const SettingsServices& services = option.services;
  if (path.empty()) {
    const std::string letter(option.token.substr(0, 2));
    Warn(services, letter + " needs a directory right after it, as in " + letter + "/music/out");
    return OptionOutcome::kBadOutputDirectory;
  }
  // Held from here on: the directory checked is the one the outputs go to, whatever its name
  // leads to later.
  const std::string native = services.files.StandAlonePath(NativePath(path, services.nameEncoding));
  if (!services.files.HoldDirectory(native)) {
    Warn(services, std::string(option.token) + ": no such directory");
    return OptionOutcome::kBadOutputDirectory;
  }
  // Shown in the report as the directory is spelled on disk.
  option.settings.outputDirectory = services.files.ResolvePath(native);
  AddBackslash(option.settings.outputDirectory);
  return OptionOutcome::kApplied;
}

// A flag's setter: the field takes the value.
template <bool ConversionSettings::*field, bool value>
OptionOutcome SetFlag(const OptionApplying& option) {
  option.settings.*field = value;
  return OptionOutcome::kApplied;
}

constexpr std::array kOptionLetters = {
    OptionLetter{'E', "", OptionGrammar::kNumbers,
                 [](const OptionApplying& o) {
                   return WarnOfChanges(o, ApplyDelayList(o.argument, o.settings));
                 }},
    OptionLetter{'D', "", OptionGrammar::kSignedNumbers,
                 [](const OptionApplying& o) {
                   return WarnOfChanges(o, ApplyDetuneList(o.argument, o.settings));
                 }},
    OptionLetter{'V', "", OptionGrammar::kNumbers,
                 [](const OptionApplying& o) {
                   return WarnOfChanges(o, ApplyVolumeList(o.argument, o.settings));
                 }},
    OptionLetter{'T', "", OptionGrammar::kChannels,
                 [](const OptionApplying& o) {
                   ApplyChannelList(o.argument, o.settings);
                   return OptionOutcome::kApplied;
                 }},
    OptionLetter{'S', "", OptionGrammar::kVoicePairs,
                 [](const OptionApplying& o) {
                   return WarnOfChanges(o, ApplyVoicePairs(o.argument, o.settings));
                 }},
    OptionLetter{'O', "", OptionGrammar::kPath, SetOutputDirectory},
    OptionLetter{'@', "", OptionGrammar::kPath,
                 [](const OptionApplying& o) {
                   return ReadResponseFile(o.argument, o.settings, o.services, o.reading);
                 }},
    OptionLetter{'R', "", OptionGrammar::kFlag,
                 SetFlag<&ConversionSettings::writeResponseFile, true>},
    OptionLetter{'A', "", OptionGrammar::kFlag, SetFlag<&ConversionSettings::editorMode, true>},
    OptionLetter{'C', "", OptionGrammar::kFlag,
                 SetFlag<&ConversionSettings::changeExtension, true>},
    OptionLetter{'P', "", OptionGrammar::kFlag, SetFlag<&ConversionSettings::keyWait, false>},
    OptionLetter{'X', "", OptionGrammar::kFlag, SetFlag<&ConversionSettings::confirm86Data, false>},
    OptionLetter{'N', "M", OptionGrammar::kFlag, SetFlag<&ConversionSettings::showMessages, false>,
                 "No messages; 86 data and songs above 65520 bytes\n"
                 "are then refused, as nobody can be asked"},
    OptionLetter{'Q', "", OptionGrammar::kFlag, SetFlag<&ConversionSettings::escapeCancels, false>,
                 "In the editor, ESC confirms like Return"},
    OptionLetter{'!', "", OptionGrammar::kFlag,
                 [](const OptionApplying& o) {
                   o.settings.showMessages = false;
                   return OptionOutcome::kVersion;
                 },
                 "End at once with exit code 103 (the version)"},
    OptionLetter{'?', "", OptionGrammar::kFlag,
                 [](const OptionApplying&) { return OptionOutcome::kUsage; },
                 "Show the usage text above"},
};

}  // namespace

std::span<const OptionLetter> OptionLetters() {
  return kOptionLetters;
}

const OptionLetter* FindOptionLetter(char letter) {
  const char upper = UpperCaseLetter(letter);
  for (const OptionLetter& option : kOptionLetters) {
    if (option.letter == upper) return &option;
  }
  return nullptr;
}

}  // namespace fmwiden
