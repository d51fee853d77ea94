#include "song/command_stream.h"

namespace fmwiden {
namespace {

struct CommandShape {
  size_t fixedLength;
  bool continues;  // while the last byte taken is FF, the next byte belongs to the command
};

CommandShape ShapeOf(uint8_t first, uint32_t n) {
  if (first <= command::kRest) return {2, true};
  switch (first) {
    case 0x84:
      return {13, false};
    case 0x8C:
      return {6, true};
    case command::kLabel:
      return {LabelCommandSize(n), false};
    case 0x90:
      return {1, false};
    case command::kTimed:
      return {2, true};
    default:
      return {first < 0x90 ? size_t{2} : size_t{1}, false};
  }
}

}  // namespace

size_t CommandLength(std::span<const uint8_t> stream, size_t position, uint32_t n) {
  const CommandShape shape = ShapeOf(stream[position], n);
  size_t length = shape.fixedLength;
  if (shape.continues) {
    while (position + length <= stream.size() && stream[position + length - 1] == 0xFF) ++length;
  }
  return length;
}

SongRefusal CheckCommandStream(std::span<const uint8_t> stream, uint32_t n) {
  if (stream.size() < kChannelHeadSize) return SongRefusal::kCommandCut;
  const WalkEnd end = WalkStream(stream, n, [](size_t, size_t) { return true; });
  return end == WalkEnd::kComplete ? SongRefusal::kNone : SongRefusal::kCommandCut;
}

SongRefusal ScanLabels(std::span<const uint8_t> fm1, uint32_t n, ConverterState& state) {
  if (fm1.size() < kChannelHeadSize) return SongRefusal::kCommandCut;
  state.labelCount = 0;
  SongRefusal refusal = SongRefusal::kNone;
  const WalkEnd end = WalkStream(fm1, n, [&](size_t position, size_t) {
    if (fm1[position] != command::kLabel) return true;
    const auto label = fm1.subspan(position);
    const uint8_t id = label[kLabelIdOffset];
    if (id >= kMaxLabels) {
      refusal = SongRefusal::kLabelIdTooLarge;
    } else if (label[kLabelEntryCountOffset] != n) {
      refusal = SongRefusal::kLabelEntryCountDiffers;
    } else if (state.labelCount == kMaxLabels) {
      refusal = SongRefusal::kTooManyLabels;
    } else {
      // A column per label command in the order of FM1, which is how the passes and the label
      // patch pair them; in a sound song that order is the id. With n below 6 a command lacks
      // the entries of the last channels; they are taken as 10, the first command of the
      // channel, so that every label still points at a command.
      for (int channel = 0; channel < kSourceChannelCount; ++channel) {
        state.sourceLabelTable[channel][state.labelCount] =
            static_cast<uint32_t>(channel) < n ? ReadWord(label, LabelEntryOffset(channel))
                                               : static_cast<uint16_t>(kChannelHeadSize);
      }
      ++state.labelCount;
      return true;
    }
    return false;
  });
  if (end == WalkEnd::kCommandCut) return SongRefusal::kCommandCut;
  return refusal;
}

}  // namespace fmwiden
