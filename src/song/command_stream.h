// The byte-code of one channel as the converter sees it: where each command ends, the walk from
// command to command, and the label commands of FM1 that tie positions of all channels together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "song/converter_state.h"
#include "song/song_format.h"
#include "song/song_refusal.h"

namespace fmwiden {

namespace command {
inline constexpr uint8_t kRest = 0x80;
inline constexpr uint8_t kFmVoice = 0x85;
inline constexpr uint8_t kSsgVoice = 0x86;
inline constexpr uint8_t kVolume = 0x87;
inline constexpr uint8_t kDetune = 0x89;
inline constexpr uint8_t kLabel = 0x8D;
inline constexpr uint8_t kTimed = 0x91;
}  // namespace command

// A label command: 8D, label id, a carried byte, the entry count e, then e little-endian words,
// one position per channel in channel order.
inline constexpr size_t kLabelIdOffset = 1;
inline constexpr size_t kLabelEntryCountOffset = 3;
inline constexpr size_t kLabelEntriesOffset = 4;
inline constexpr uint32_t kMaxLabelEntries = 9;
inline constexpr size_t LabelCommandSize(uint32_t entries) {
  return kLabelEntriesOffset + 2 * entries;
}
// Every label command of a converted song holds all nine entries.
inline constexpr size_t kWideLabelCommandSize = LabelCommandSize(kMaxLabelEntries);
inline constexpr size_t LabelEntryOffset(int channel) {
  return kLabelEntriesOffset + 2 * channel;
}

inline uint16_t ReadWord(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline void WriteWord(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The length of the command at position, n being the entry count of the stream's label commands.
// When the stream ends inside the command, the length reaches past its end.
size_t CommandLength(std::span<const uint8_t> stream, size_t position, uint32_t n);

enum class WalkEnd : uint8_t { kComplete, kCommandCut, kStopped };

// Visits the commands of a stream in order from position 10: visit(position, length) returns
// false to stop. A command that runs past the end of the stream is not visited.
template <typename Visit>
WalkEnd WalkStream(std::span<const uint8_t> stream, uint32_t n, Visit&& visit) {
  for (size_t position = kChannelHeadSize; position < stream.size();) {
    const size_t length = CommandLength(stream, position, n);
    if (length > stream.size() - position) return WalkEnd::kCommandCut;
    if (!visit(position, length)) return WalkEnd::kStopped;
    position += length;
  }
  return WalkEnd::kComplete;
}

// A stream whose bytes end inside its head or inside a command is damaged (kCommandCut).
SongRefusal CheckCommandStream(std::span<const uint8_t> stream, uint32_t n);

// Walks FM1's input stream: fills the SourceLabelTable from its label commands and sets
// LabelCount. Refuses ids of 32 or more, entry counts other than n, more than 32 label commands
// and a damaged stream; the first fault met along the stream is the one reported.
SongRefusal ScanLabels(std::span<const uint8_t> fm1, uint32_t n, ConverterState& state);

}  // namespace fmwiden
