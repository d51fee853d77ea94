#include "song/command_starts.h"

#include <algorithm>
#include <stdexcept>

#include "song/command_stream.h"

namespace fmwiden {
namespace {

// The commands whose length is their first byte's alone: two bytes below 90h, one from there on.
// Only notes and rests among them continue, and only while their last byte is FF.
constexpr std::array<bool, 256> kPlainCommands = [] {
  std::array<bool, 256> plain{};
  for (int first = 0; first < 256; ++first) {
    const CommandShape shape = kCommandShapes[first];
    plain[first] = first != command::kLabel && shape.fixedLength == (first < 0x90 ? 2 : 1) &&
                   shape.continues == (first <= command::kRest);
  }
  return plain;
}();

}  // namespace

void CommandStarts::Find(std::span<const uint8_t> stream, uint32_t n) {
  const size_t size = stream.size();
  if (size > kCapacity) throw std::invalid_argument("a command stream longer than a header allows");
  words_ = (size + 63) / 64;
  std::fill_n(bits_.begin(), words_, 0);
  size_t position = kChannelHeadSize;
  while (position < size) {
    // The next command's place comes from the first byte by arithmetic, without a table on the
    // way from one command to the next; the few other commands go the long way.
    const uint8_t first = stream[position];
    size_t next = position + 1 + (first < 0x90);
    if (!kPlainCommands[first] ||
        (first <= command::kRest && stream[std::min(next, size) - 1] == 0xFF)) [[unlikely]] {
      next = position + CommandLength(stream, position, n);
    }
    // A last command that runs past the end is not one of the stream's commands.
    if (next > size) break;
    Mark(position);
    position = next;
  }
  complete_ = position >= size;
  end_ = complete_ ? std::max(size, kChannelHeadSize) : position;
}

}  // namespace fmwiden
