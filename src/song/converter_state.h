// What the converter keeps for the one file it is converting: the label tables that tie the nine
// output streams together and which channels go out empty. The run clears it before every file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "song/conversion_plan.h"
#include "song/song_format.h"

namespace fmwiden {

inline constexpr int kMaxLabels = 32;

// Per source channel and label command of FM1, in their order (their ids in a sound song): that
// channel's entry in the label command.
using SourceLabelTable = std::array<std::array<uint16_t, kMaxLabels>, kSourceChannelCount>;
// Per added channel and label command: the position of the label in that channel's built stream.
using TargetLabelTable = std::array<std::array<uint16_t, kMaxLabels>, kTargetCount>;

// FM2, FM3, SSG1, SSG2, SSG3: the channels that may go out as an empty stream.
inline constexpr int kFirstEmptiableChannel = kFm2Channel;
inline constexpr int kEmptiableChannelCount = 5;

// The buffers a conversion works in (song_conversion.cc), some 440 KB.
struct ConversionWorkAreas;
struct ConversionWorkAreasDeleter {
  void operator()(ConversionWorkAreas* areas) const;
};

struct ConverterState {
  uint8_t labelCount = 0;  // label commands in FM1
  SourceLabelTable sourceLabelTable{};
  // Where each label command stands in FM1's input stream, in order.
  std::array<uint16_t, kMaxLabels> labelPlaces{};
  TargetLabelTable targetLabelTable{};
  // Where each label command of FM1 stands in the rewritten FM1 stream, in order.
  std::array<uint16_t, kMaxLabels> labelCommandPositions{};
  uint8_t labelCommandCount = 0;
  std::array<bool, kEmptiableChannelCount> emptyChannelFlags{};
  // Taken by the first conversion and kept from file to file, resets included, so that a batch
  // needs no more memory than one file: areas this large allocated anew for every file fragment
  // the heap around them.
  std::unique_ptr<ConversionWorkAreas, ConversionWorkAreasDeleter> workAreas;

  bool IsEmptyChannel(int channel) const {
    return channel >= kFirstEmptiableChannel &&
           channel < kFirstEmptiableChannel + kEmptiableChannelCount &&
           emptyChannelFlags[channel - kFirstEmptiableChannel];
  }
};

void ResetConverterState(ConverterState& state);

}  // namespace fmwiden
