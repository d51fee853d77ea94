// Why a song file is not converted though its magic names a song: it does not use FM1, or its
// bytes are damaged or beyond what the converter can hold. Every refusal is found before any
// output exists.
#pragma once

#include <cstdint>

namespace fmwiden {

enum class SongRefusal : uint8_t {
  kNone,
  kNoFm1,  // header word 4 is 0; the run has its own message for this

  // Damaged songs, each with its own message.
  kHeaderCut,
  kFileCut,  // shorter than the preamble and streams the header announces
  kPreambleTooLarge,
  kStreamTooLarge,  // an input stream, the rewritten FM1 or a target above 30000 bytes
  kLabelIdTooLarge,
  kTooManyLabels,
  kLabelEntryCountDiffers,  // a label command whose entry count is not n
  kTooManyLabelEntries,     // n above 9
  kCommandCut,              // a stream ends inside its head or inside a command
};

inline constexpr bool IsSongDefect(SongRefusal refusal) {
  return refusal != SongRefusal::kNone && refusal != SongRefusal::kNoFm1;
}

}  // namespace fmwiden
