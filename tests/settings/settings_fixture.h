// In-process tests of the settings room on every edge held in memory: files with /work as the
// current directory, a scripted console and keyboard, the diagnostic stream.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "messages/exit_status.h"
#include "settings/conversion_settings.h"
#include "settings/option_parser.h"
#include "support/memory_services.h"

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

}  // namespace fmwiden

namespace fmwiden::testing {

class SettingsTest : public ::testing::Test, protected InMemoryServices {
 protected:
  // The absolute name of an entry of the current directory.
  std::string At(std::string_view name) const { return "/work/" + std::string(name); }

  // Applies the tokens as the command line would; the exit code when one of them ended the
  // program.
  std::optional<int> Apply(std::initializer_list<std::string_view> tokens) {
    return ExitCodeIfEnded([&] {
      for (std::string_view token : tokens) {
        if (IsOptionToken(token, files)) {
          ParseOption(token, settings, services);
        } else {
          AddFileSpec(token, settings);
        }
      }
    });
  }

  ConversionSettings settings;
};

}  // namespace fmwiden::testing
