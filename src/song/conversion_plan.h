// What a song's conversion is made of besides the song: the three channels it adds, the voice map
// for SSG parts copied as FM, and the SSG parts it silences. Nothing else of the run's settings
// reaches the song room; how many files the run converts, and which name found this one, are
// facts of the run (driver/run_context.h).
#pragma once

#include <array>
#include <cstdint>

#include "settings/conversion_settings.h"

namespace fmwiden {

struct ConversionPlan {
  std::array<TargetSettings, kTargetCount> targets;
  std::array<uint8_t, kVoiceMapSize> voiceMap;
  std::array<bool, 3> ssgKilled;  // SSG1..SSG3
};

// The plan the settings of a run make.
inline ConversionPlan PlanOf(const ConversionSettings& settings) {
  return {
      .targets = settings.targets, .voiceMap = settings.voiceMap, .ssgKilled = settings.ssgKilled};
}

// The user's word on a song whose conversion is above the loader's limit.
enum class LargeSong : uint8_t {
  kNo,        // within the limit, or nobody was asked
  kAccepted,  // converted all the same: the output is marked as such
};

}  // namespace fmwiden
