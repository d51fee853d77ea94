// The one record that steers every conversion of a run. It starts with the built-in defaults; the
// options, response files and the editor change it; nothing resets it during the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/conversion_plan.h"

namespace fmwiden {

inline constexpr std::array<uint8_t, kVoiceMapSize> kDefaultVoiceMap = {
    183, 19,  19,  19,  19,  214, 219, 220, 195, 215, 102,
    102, 102, 102, 102, 102, 102, 102, 102, 102, 102, 102};

struct ConversionSettings {
  // Run flags.
  bool changeExtension = false;
  bool keyWait = true;
  bool showMessages = true;
  bool responseFileRead = false;
  bool writeResponseFile = false;
  bool editorMode = false;
  bool escapeCancels = true;
  bool confirm86Data = true;

  std::string outputDirectory;  // empty: the current directory; otherwise ends with a separator
  std::string fileSpec;  // the last song file name or pattern given; in the editor, the one that
                         // found its file
  std::vector<std::string> fileSpecs;  // every one, in the order given
  std::string responseFileName;
  std::string responseDirectory;

  std::array<uint8_t, kVoiceMapSize> voiceMap = kDefaultVoiceMap;
  std::array<TargetSettings, kTargetCount> targets = {
      TargetSettings{.source = 1}, TargetSettings{.source = 2}, TargetSettings{.source = 3}};
  std::array<bool, 3> ssgKilled = {false, false, false};  // SSG1..SSG3

  bool operator==(const ConversionSettings&) const = default;
};

// The plan the settings of a run make for each of its conversions.
inline ConversionPlan PlanOf(const ConversionSettings& settings) {
  return {
      .targets = settings.targets,
      .voiceMap = settings.voiceMap,
      .ssgKilled = settings.ssgKilled,
      .naming = settings.changeExtension ? OutputNaming::kK86Extension : OutputNaming::kUnderscore};
}

// A token that is no option names files: the command line and response files alike.
inline void AddFileSpec(std::string_view token, ConversionSettings& settings) {
  settings.fileSpec = token;
  settings.fileSpecs.emplace_back(token);
}

}  // namespace fmwiden
