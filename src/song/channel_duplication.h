// The nine output streams: FM1 rewritten with label commands wide enough for nine channels, and
// FM4 to FM6 built as re-coded copies of their source channels, with the label positions of every
// stream kept true.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "song/command_starts.h"
#include "song/conversion_plan.h"
#include "song/converter_state.h"
#include "song/song_format.h"

namespace fmwiden {

// Put in front of a target's commands: a detune command, then a rest as long as the delay.
struct TargetPrefix {
  std::array<uint8_t, 4> bytes{};
  uint8_t length = 0;
  std::span<const uint8_t> Bytes() const { return {bytes.data(), length}; }
};
inline constexpr size_t kMaxPrefixSize = 4;
using TargetPrefixes = std::array<TargetPrefix, kTargetCount>;

TargetPrefixes BuildTargetPrefixes(const ConversionPlan& plan);

// A volume of the source scaled by percent into a target, kept within 0..127. An SSG volume is
// first widened to the FM scale, in 16-bit arithmetic as the player's tables expect.
uint8_t ScaleVolume(uint8_t value, bool ssgSource, uint8_t percent);

// The FM voice an SSG voice becomes. The map's last entry stands for every SSG voice number from
// 21 on, as /S sets it.
inline constexpr int kSharedVoiceEntry = kVoiceMapSize - 1;
uint8_t MapVoice(const std::array<uint8_t, kVoiceMapSize>& voiceMap, uint8_t ssgVoice);

// Flags FM2 and FM3 without data, and SSG channels without data or killed.
void SetEmptyChannelFlags(const SongHeader& header, const ConversionPlan& plan,
                          ConverterState& state);

// The source channel a target copies, or -1 when it copies none.
int SourceChannelOf(const TargetSettings& target);

// Which targets are built. A target needs its paired FM channel (FM1, FM2, FM3) and its source to
// hold data; once one target is not built, none after it is.
std::array<bool, kTargetCount> ChooseBuiltTargets(const SongHeader& header,
                                                  const ConversionPlan& plan);

struct TargetCopy {
  std::span<const uint8_t> source;        // the input stream of sourceChannel
  const CommandStarts* starts = nullptr;  // found in source; none: found when the copy is built
  int sourceChannel = kFm1Channel;
  TargetChannel target = kFm4;
  const TargetPrefix* prefix = nullptr;
  const TargetSettings* settings = nullptr;
  const std::array<uint8_t, kVoiceMapSize>* voiceMap = nullptr;
  uint32_t n = 0;  // the entry count of the source's label commands, or kOwnEntryCount
};

// A target stream is at most this much longer than its source: only the prefix is added.
inline constexpr size_t TargetAreaSize(size_t sourceSize) {
  return sourceSize + kMaxPrefixSize;
}

// Builds the target stream into area (TargetAreaSize of the source) and records in the
// TargetLabelTable where the labels of the source land. With an empty area the stream is only
// measured and the labels recorded. Returns the stream's length. The source must hold at least
// its head; a command it cuts at its end is not copied.
size_t BuildTargetStream(const TargetCopy& copy, std::span<uint8_t> area, ConverterState& state);

// The rewritten FM1 grows by at most this much: every label command gains up to 18 bytes.
inline constexpr size_t Fm1RewriteAreaSize(size_t sourceSize) {
  return sourceSize + kMaxLabels * 18;
}

// Rewrites FM1's input stream, as ScanLabels accepted it into state, into area
// (Fm1RewriteAreaSize of it): every label command, taken at its own entry count, becomes 22 bytes
// with nine entries, its own entry moved past the growth of the label commands before it and the
// entries of empty channels pointing at their only command. Entries 7 to 9 are left to
// PatchLabelEntries. Records where each label command lands. Returns the rewritten length.
size_t RewriteFm1Stream(std::span<const uint8_t> fm1, std::span<uint8_t> area,
                        ConverterState& state);

// Fills entries 7 to 9 (FM4 to FM6) of every label command in the rewritten FM1. A target that is
// not built gets 10, the position of the only command of its empty stream.
void PatchLabelEntries(std::span<uint8_t> rewrittenFm1, const ConverterState& state,
                       const std::array<bool, kTargetCount>& built);

}  // namespace fmwiden
