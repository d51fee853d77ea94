// What a song's conversion is made of besides the song: the three channels it adds, the voice map
// for SSG parts copied as FM, the SSG parts it silences and how the output is named. The settings
// of a run make it (settings/conversion_settings.h's PlanOf); how many files the run converts, and
// which name found this one, are facts of the run.
#pragma once

#include <array>
#include <cstdint>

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

// SSG voices 0 to 20, and one entry for every voice from 21 on.
inline constexpr int kVoiceMapSize = 22;

// How a converted song is named after its input.
enum class OutputNaming : uint8_t {
  kUnderscore,    // the input's name with its first character turned into "_"
  kK86Extension,  // the input's name with the extension ".K86"
};

struct ConversionPlan {
  std::array<TargetSettings, kTargetCount> targets;
  std::array<uint8_t, kVoiceMapSize> voiceMap;
  std::array<bool, 3> ssgKilled;  // SSG1..SSG3
  OutputNaming naming = OutputNaming::kUnderscore;
};

// The user's word on a song whose conversion is above the loader's limit.
enum class LargeSong : uint8_t {
  kNo,        // within the limit, or nobody was asked
  kAccepted,  // converted all the same: the output is marked as such
};

}  // namespace fmwiden
