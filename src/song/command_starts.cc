#include "song/command_starts.h"

#include <algorithm>
#include <stdexcept>

#include "song/command_stream.h"

namespace fmwiden {
namespace {

// A walk from command to command waits at every step for the length of the command before: the
// processor is idle most of the time. Walkers in different parts of the stream keep it busy.
}  // namespace

void CommandStarts::Clear(size_t from, size_t to) {
  for (size_t position = from; position < to;) {
    const size_t word = position / 64;
    const size_t last = std::min(to, (word + 1) * 64);  // not included
    const size_t bits = last - position;
    const uint64_t mask = (bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1)
                          << (position % 64);
    bits_[word] &= ~mask;
    position = last;
  }
}

// Walker k starts at the start of its part of the stream, which may lie inside a command. Walks
// from different places in a byte-code soon meet a common command start, and from there on go
// the same way. So the true walk, arriving from the part before, follows its own path only until
// it lands on a start that walker k found; what walker k found before that point is wrong and is
// cleared, what it found after is right. Should the two never meet, the true walk crosses the
// whole part itself. Every answer is the one a walk from position 10 gives.
void CommandStarts::Find(std::span<const uint8_t> stream, uint32_t n) {
  const size_t size = stream.size();
  if (size > kCapacity) throw std::invalid_argument("a command stream longer than a header allows");
  words_ = (size + 63) / 64;
  std::fill_n(bits_.begin(), words_, 0);
  complete_ = true;
  end_ = kChannelHeadSize;
  if (size <= kChannelHeadSize) return;

  Bounds bound;
  for (int k = 0; k < kWalkers; ++k) {
    bound[k] = kChannelHeadSize + (size - kChannelHeadSize) * k / kWalkers;
  }
  bound[kWalkers] = size;
  Places at;
  std::copy_n(bound.begin(), kWalkers, at.begin());
  if (n <= kMaxLabelEntries) WalkTogether(stream, n, bound, at);
  for (int k = 0; k < kWalkers; ++k) {
    for (; at[k] < bound[k + 1]; at[k] += CommandLength(stream, at[k], n)) Mark(at[k]);
  }

  // Walker 0 started at position 10: its path is the true one.
  size_t position = at[0];
  for (int k = 1; k < kWalkers; ++k) {
    const size_t from = bound[k];
    const size_t to = bound[k + 1];
    Clear(from, std::min(position, to));
    while (position < to && !Marked(position)) {
      Mark(position);
      const size_t next = position + CommandLength(stream, position, n);
      Clear(position + 1, std::min(next, to));
      position = next;
    }
    if (position < to) position = at[k];
  }
  complete_ = position == size;
  if (complete_) {
    end_ = size;
  } else {
    // The last command runs past the end: WalkStream does not visit it.
    end_ = LastMarked();
    Clear(end_, end_ + 1);
  }
}

// Steps all walkers in turn while every one is inside its part: their steps do not wait for one
// another. The shapes for this n spare each step the test for a label command.
void CommandStarts::WalkTogether(std::span<const uint8_t> stream, uint32_t n, const Bounds& bound,
                                 Places& at) {
  std::array<CommandShape, 256> shapes = kCommandShapes;
  shapes[command::kLabel].fixedLength = static_cast<uint8_t>(LabelCommandSize(n));
  const size_t size = stream.size();
  for (;;) {
    bool inside = true;
    for (int k = 0; k < kWalkers; ++k) inside &= at[k] < bound[k + 1];
    if (!inside) return;
    for (int k = 0; k < kWalkers; ++k) {
      const size_t position = at[k];
      Mark(position);
      const CommandShape shape = shapes[stream[position]];
      size_t next = position + shape.fixedLength;
      if (shape.continues & (stream[std::min(next, size) - 1] == 0xFF)) [[unlikely]] {
        next = position + CommandLength(stream, position, n);
      }
      at[k] = next;
    }
  }
}

size_t CommandStarts::LastMarked() const {
  for (size_t word = words_; word-- > 0;) {
    if (bits_[word] != 0)
      return word * 64 + 63 - static_cast<size_t>(std::countl_zero(bits_[word]));
  }
  return kChannelHeadSize;
}

}  // namespace fmwiden
