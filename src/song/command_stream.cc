#include "song/command_stream.h"

namespace fmwiden {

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
      // With n below 6 a command lacks the entries of the last channels; they are taken as 10,
      // the first command of the channel, so that every label still points at a command.
      for (int channel = 0; channel < kSourceChannelCount; ++channel) {
        state.sourceLabelTable[channel][id] = static_cast<uint32_t>(channel) < n
                                                  ? ReadWord(label, LabelEntryOffset(channel))
                                                  : static_cast<uint16_t>(kChannelHeadSize);
      }
      state.labelPlaces[state.labelCount++] = static_cast<uint16_t>(position);
      return true;
    }
    return false;
  });
  if (end == WalkEnd::kCommandCut) return SongRefusal::kCommandCut;
  return refusal;
}

}  // namespace fmwiden
