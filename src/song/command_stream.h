// The byte-code of one channel as the converter sees it: where each command ends, the walk from
// command to command, and the label commands of FM1 that tie positions of all channels together.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "song/command_starts.h"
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

// What the first byte of a command says of its length: a fixed part and, for notes, rests and a
// few others, a continuation while the last byte taken is FF. Label commands add two bytes per
// entry to their fixed part.
struct CommandShape {
  uint8_t fixedLength;
  bool continues;
};

inline constexpr std::array<CommandShape, 256> kCommandShapes = [] {
  std::array<CommandShape, 256> shapes{};
  for (int first = 0; first < 256; ++first) {
    CommandShape& shape = shapes[first];
    if (first <= command::kRest) {
      shape = {2, true};
    } else if (first == 0x84) {
      shape = {13, false};
    } else if (first == 0x8C) {
      shape = {6, true};
    } else if (first == command::kLabel) {
      shape = {static_cast<uint8_t>(kLabelEntriesOffset), false};
    } else if (first == command::kTimed) {
      shape = {2, true};
    } else {
      shape = {static_cast<uint8_t>(first < 0x90 ? 2 : 1), false};
    }
  }
  return shapes;
}();

// In place of the entry count n of a stream's label commands: each label command holds as many
// entries as its own count byte says. A song converted before is walked so: the converter widened
// FM1's label commands to nine entries and left those of the other streams as they were.
inline constexpr uint32_t kOwnEntryCount = 0xFFFFFFFF;

// The entries of the label command at position: n, or with kOwnEntryCount its own count (none when
// the stream ends before the count, which then cuts the command anyway).
inline size_t LabelEntries(std::span<const uint8_t> stream, size_t position, uint32_t n) {
  if (n != kOwnEntryCount) return n;
  const size_t count = position + kLabelEntryCountOffset;
  return count < stream.size() ? stream[count] : 0;
}

// The length of the command at position, n being the entry count of the stream's label commands
// (or kOwnEntryCount). When the stream ends inside the command, the length reaches past its end.
// Inline: a walk over a stream asks it once per command.
inline size_t CommandLength(std::span<const uint8_t> stream, size_t position, uint32_t n) {
  const uint8_t first = stream[position];
  const CommandShape shape = kCommandShapes[first];
  size_t length = shape.fixedLength;
  if (first == command::kLabel) [[unlikely]] {
    length += 2 * LabelEntries(stream, position, n);
  }
  // Whether a command continues depends on the data and is hard to foresee; whether its last byte
  // is FF rarely so. Testing both at once keeps the walk free of guesses that fail.
  const size_t last = std::min(position + length, stream.size()) - 1;
  if (shape.continues & (stream[last] == 0xFF)) [[unlikely]] {
    while (position + length <= stream.size() && stream[position + length - 1] == 0xFF) ++length;
  }
  return length;
}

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
SongRefusal CheckCommandStream(std::span<const uint8_t> stream, const CommandStarts& starts);

// Walks FM1's input stream: fills the SourceLabelTable from its label commands, notes where they
// stand and sets LabelCount. Refuses ids of 32 or more, entry counts other than n (9 in a song
// converted before), more than 32 label commands and a damaged stream; the first fault met along
// the stream is the one reported.
SongRefusal ScanLabels(std::span<const uint8_t> fm1, uint32_t n, ConverterState& state);
// The same with the commands of FM1 already found.
SongRefusal ScanLabels(std::span<const uint8_t> fm1, const CommandStarts& starts, uint32_t n,
                       ConverterState& state);

}  // namespace fmwiden
