#include "song/command_starts.h"

#include <algorithm>
#include <bit>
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

// A plain command at the first of bytes: its length, or 0 when it is not plain or continues.
// next is the byte after a two-byte command's first, which says whether a note goes on.
inline size_t PlainLength(uint8_t first, uint8_t next) {
  const bool continues = first <= command::kRest && next == 0xFF;
  return kPlainCommands[first] && !continues ? 1 + size_t{first < 0x90} : 0;
}

}  // namespace

void CommandStarts::Find(std::span<const uint8_t> stream, uint32_t n) {
  Walk<true>(stream, n);
}

void CommandStarts::Check(std::span<const uint8_t> stream, uint32_t n) {
  Walk<false>(stream, n);
}

template <bool kMarks>
void CommandStarts::Walk(std::span<const uint8_t> stream, uint32_t n) {
  const size_t size = stream.size();
  if (size > kCapacity) throw std::invalid_argument("a command stream longer than a header allows");
  marked_ = kMarks;
  words_ = kMarks ? (size + 63) / 64 : 0;
  if constexpr (kMarks) bits_.assign(words_, 0);
  size_t position = kChannelHeadSize;
  // Plain commands two at a time, from the four bytes that hold them: the place after both comes
  // from one load and a few shifts, where a walk command by command waits for one load after
  // another. A command that is not plain goes the long way.
  while (position + 4 <= size) {
    const uint8_t* bytes = stream.data() + position;
    const uint32_t word = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
    const auto byte = [word](size_t i) { return static_cast<uint8_t>(word >> (8 * i)); };
    const size_t first = PlainLength(byte(0), byte(1));
    if (first == 0) [[unlikely]] {
      const size_t next = position + CommandLength(stream, position, n);
      if (next > size) break;
      MarkIf<kMarks>(position);
      position = next;
      continue;
    }
    MarkIf<kMarks>(position);
    const size_t second = PlainLength(byte(first), byte(first + 1));
    if (second == 0) [[unlikely]] {
      position += first;
      continue;
    }
    MarkIf<kMarks>(position + first);
    position += first + second;
  }
  while (position < size) {
    const size_t next = position + CommandLength(stream, position, n);
    // A last command that runs past the end is not one of the stream's commands.
    if (next > size) break;
    MarkIf<kMarks>(position);
    position = next;
  }
  complete_ = position >= size;
  end_ = complete_ ? std::max(size, kChannelHeadSize) : position;
}

size_t CommandStarts::Count() const {
  size_t count = 0;
  for (size_t word = 0; word < words_; ++word)
    count += static_cast<size_t>(std::popcount(bits_[word]));
  return count;
}

}  // namespace fmwiden
