// The one record that steers every conversion of a run. It starts with the built-in defaults; the
// options, response files and the editor change it; nothing resets it during the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fmwiden {

// The channels the conversion adds, in the order of the settings and of the song file.
enum TargetChannel : int { kFm4 = 0, kFm5 = 1, kFm6 = 2 };
inline constexpr int kTargetCount = 3;

// Source numbers of `source`: 0 none, 1..3 FM1..FM3, 4..6 SSG1..SSG3.
inline constexpr uint8_t kNoSource = 0;
inline constexpr uint8_t kFirstSsgSource = 4;

struct TargetSettings {
  uint8_t volume = 100;  // percent of the source's volume
  int8_t detune = -4;
  uint8_t delay = 4;  // steps of 10 ms
  uint8_t source = kNoSource;
  bool extendedFm = false;  // an SSG source chosen in its kill form
  bool operator==(const TargetSettings&) const = default;
};

inline constexpr int kVoiceMapSize = 22;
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

// A token that is no option names files: the command line and response files alike.
inline void AddFileSpec(std::string_view token, ConversionSettings& settings) {
  settings.fileSpec = token;
  settings.fileSpecs.emplace_back(token);
}

}  // namespace fmwiden
