// In-process tests of the settings room on what it reaches, held in memory: files with /work as
// the current directory and the diagnostic stream. Settings show nothing on a console.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/memory/memory_file_system.h"
#include "settings/conversion_settings.h"
#include "settings/option_parser.h"
#include "text/charset.h"

namespace fmwiden {

// Failed comparisons show the settings field by field rather than as raw bytes.
inline void PrintTo(const ConversionSettings& s, std::ostream* out) {
  *out << "{";
  for (const TargetSettings& t : s.targets) {
    *out << "[src " << int(t.source) << (t.extendedFm ? "x" : "") << " det " << int(t.detune)
         << " del " << int(t.delay) << " vol " << int(t.volume) << "] ";
  }
  *out << "killed " << s.ssgKilled[0] << s.ssgKilled[1] << s.ssgKilled[2] << " voices";
  for (uint8_t voice : s.voiceMap) *out << " " << int(voice);
  *out << " flags " << s.changeExtension << s.keyWait << s.showMessages << s.responseFileRead
       << s.writeResponseFile << s.editorMode << s.escapeCancels << s.confirm86Data << " out \""
       << s.outputDirectory << "\" spec \"" << s.fileSpec << "\" of";
  for (const std::string& spec : s.fileSpecs) *out << " \"" << spec << "\"";
  *out << " res \"" << s.responseFileName << "\" resdir \"" << s.responseDirectory << "\"}";
}

inline void PrintTo(OptionOutcome outcome, std::ostream* out) {
  constexpr const char* kNames[] = {"applied", "usage", "version", "bad output directory"};
  *out << kNames[static_cast<int>(outcome)];
}

}  // namespace fmwiden

namespace fmwiden::testing {

class SettingsTest : public ::testing::Test {
 protected:
  // The absolute name of an entry of the current directory.
  std::string At(std::string_view name) const { return "/work/" + std::string(name); }

  // Applies the tokens as the command line would, up to the first whose outcome ends the run.
  OptionOutcome Apply(std::initializer_list<std::string_view> tokens) {
    for (std::string_view token : tokens) {
      if (!IsOptionToken(token, files)) {
        AddFileSpec(token, settings);
      } else if (OptionOutcome outcome = ParseOption(token, settings, services);
                 outcome != OptionOutcome::kApplied) {
        return outcome;
      }
    }
    return OptionOutcome::kApplied;
  }

  MemoryFileSystem files{"/work", Charset::kUtf8};
  std::ostringstream diagnostics;
  SettingsServices services{files, diagnostics, Charset::kUtf8};
  ConversionSettings settings;
};

}  // namespace fmwiden::testing
