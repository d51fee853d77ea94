#include "song/command_starts.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "song/command_stream.h"

namespace fmwiden {

void CommandStarts::Find(std::span<const uint8_t> stream, uint32_t n) {
  const size_t size = stream.size();
  if (size > kCapacity) throw std::invalid_argument("a command stream longer than a header allows");
  words_ = (size + 63) / 64;
  std::fill_n(bits_.begin(), words_, 0);
  size_t position = kChannelHeadSize;
  while (position < size) {
    const size_t next = position + CommandLength(stream, position, n);
    // A last command that runs past the end is not one of the stream's commands.
    if (next > size) break;
    Mark(position);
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
