// What a converted song file must hold, checked against the song it was made from and the
// settings it was made with. The command lengths are worked out here on their own, not taken from
// the converter, so that the check does not share the converter's faults.
#pragma once

#include <cstdint>
#include <span>

#include "settings/conversion_settings.h"

namespace fmwiden::fuzz {

// Aborts (FUZZ_CHECK) at the first property that does not hold:
// - the file layout: magic "tam" or "K86", the header with words 0 and 1 set to 3 and every
//   carried word as read, the preamble as read, nine streams whose length words add up with
//   63 + P to where the trailing part starts, and the trailing part carried whole;
// - FM2 to SSG3 copied unchanged or in their empty form, FM4 to FM6 marked as added channels;
// - every output stream ends with a whole command;
// - when the input's label entries point at command starts of their streams, every entry of the
//   rewritten label commands points at a command start of its output stream (a target's entry
//   may also be the target's length: the commands from the labelled one on were all dropped).
void CheckConvertedSong(std::span<const uint8_t> input, std::span<const uint8_t> output,
                        const ConversionSettings& settings);

// Whether every stream of the song holds the same commands walked at the header's n and at each
// label command's own count: its output, converted again, is then walked as the song was.
bool HoldsSameCommandsAtEitherCount(std::span<const uint8_t> song);

}  // namespace fmwiden::fuzz
