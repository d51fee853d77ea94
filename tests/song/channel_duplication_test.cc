/*
 * Checks the command bytes that open an added channel and the rescaling of volumes by a
 * percentage. Settings go through PlanOf into BuildTargetPrefixes, whose result is read per
 * target, while ScaleVolume is called directly on a table of values.
 */
#include "song/channel_duplication.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings/conversion_settings.h"

namespace fmwiden {
namespace {

TEST(TargetPrefix, IsADetuneAndARestForADelayOfOneTo99) {
  ConversionSettings settings;
  settings.targets[kFm4].detune = -4;
  settings.targets[kFm4].delay = 0;
  settings.targets[kFm5].detune = 3;
  settings.targets[kFm5].delay = 40;
  settings.targets[kFm6].delay = 100;  // beyond what the rest may hold: no rest
  TargetPrefixes prefixes = BuildTargetPrefixes(PlanOf(settings));
  // Captures prefixes by reference, so the same helper reads the rebuilt bytes after the
  // reassignment below.
  const auto bytes = [&](int t) {
    const auto span = prefixes[t].Bytes();
    return std::vector<uint8_t>(span.begin(), span.end());
  };
  EXPECT_EQ(bytes(kFm4), (std::vector<uint8_t>{0x89, 0xFC}));
  EXPECT_EQ(bytes(kFm5), (std::vector<uint8_t>{0x89, 0x03, 0x80, 0x28}));
  // FM6's detune was never set, so FC is the default of -4.
  EXPECT_EQ(bytes(kFm6), (std::vector<uint8_t>{0x89, 0xFC}));

  // The ends of the range take the rest.
  settings.targets[kFm4].delay = 1;
  settings.targets[kFm5].delay = 99;
  prefixes = BuildTargetPrefixes(PlanOf(settings));
  EXPECT_EQ(bytes(kFm4), (std::vector<uint8_t>{0x89, 0xFC, 0x80, 0x01}));
  EXPECT_EQ(bytes(kFm5), (std::vector<uint8_t>{0x89, 0x03, 0x80, 0x63}));
}

struct VolumeCase {
  uint8_t value;
  bool ssg;
  uint8_t percent;
  uint8_t scaled;
};

// An SSG volume v is first widened to v x 8 + 7, so 8 gives 71 and 15 gives 127. The percentage
// truncates: 127 x 99 / 100 gives 125. Results above 127 are held there, but a volume already
// above 127 gives 0 below 100 %.
TEST(ScaleVolume, ScalesWithinTheLoudestVolume) {
  const VolumeCase cases[] = {
      {100, false, 150, 127},
      {100, false, 50, 50},
      {127, false, 99, 125},
      {127, false, 250, 127},
      {200, false, 99, 0},
      {200, false, 0, 0},
      {0, true, 100, 7},
      {8, true, 100, 71},
      {15, true, 100, 127},
      {15, true, 50, 63},
      {16, true, 100, 127},
      {16, true, 99, 0},
      {15, true, 0, 0},
      {255, false, 255, 127},
      // The SSG product wraps at 16 bits: (8 x 32 + 7) x 250 = 65750 becomes 214.
      {32, true, 250, 2},
  };
  for (const VolumeCase& c : cases) {
    EXPECT_EQ(ScaleVolume(c.value, c.ssg, c.percent), c.scaled)
        << int{c.value} << (c.ssg ? " SSG at " : " FM at ") << int{c.percent} << "%";
  }
}

}  // namespace
}  // namespace fmwiden
