#include "song/command_stream.h"

namespace fmwiden {

namespace {

constexpr CommandSet kLabelCommand = [] {
  CommandSet set{};
  set[command::kLabel] = true;
  return set;
}();

}  // namespace

SongRefusal CheckCommandStream(std::span<const uint8_t> stream, uint32_t n) {
  CommandStarts starts;
  starts.Find(stream, n);
  return CheckCommandStream(stream, starts);
}

SongRefusal CheckCommandStream(std::span<const uint8_t> stream, const CommandStarts& starts) {
  if (stream.size() < kChannelHeadSize || !starts.complete()) return SongRefusal::kCommandCut;
  return SongRefusal::kNone;
}

SongRefusal ScanLabels(std::span<const uint8_t> fm1, uint32_t n, ConverterState& state) {
  CommandStarts starts;
  starts.Find(fm1, n);
  return ScanLabels(fm1, starts, n, state);
}

SongRefusal ScanLabels(std::span<const uint8_t> fm1, const CommandStarts& starts, uint32_t n,
                       ConverterState& state) {
  if (fm1.size() < kChannelHeadSize) return SongRefusal::kCommandCut;
  state.labelCount = 0;
  SongRefusal refusal = SongRefusal::kNone;
  starts.ForEachOf(fm1, kLabelCommand, [&](size_t position) {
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
      state.labelPlaces[state.labelCount++] = static_cast<uint16_t>(position);
      return true;
    }
    return false;
  });
  // A fault met before the stream's end is reported before the cut at the end.
  if (refusal != SongRefusal::kNone) return refusal;
  return starts.complete() ? SongRefusal::kNone : SongRefusal::kCommandCut;
}

}  // namespace fmwiden
