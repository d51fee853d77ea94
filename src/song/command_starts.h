// Where the commands of one stream start, found by one walk over the stream and kept as a bit per
// byte, so that the passes after it (the label scan, the copies into the added channels) look only
// at the commands they change and copy everything between them as it stands.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fmwiden {

// A set of first bytes of commands, by value.
using CommandSet = std::array<bool, 256>;

class CommandStarts {
 public:
  // Every length a header word can give a stream.
  static constexpr size_t kCapacity = 65536;

  // Finds the commands that WalkStream visits in stream (at most kCapacity bytes), n being the
  // entry count of its label commands.
  void Find(std::span<const uint8_t> stream, uint32_t n);
  // The same walk, for a stream whose commands nobody looks up: only whether the stream is
  // complete and where its commands end. IsStart, Count and ForEachOf then know no command.
  void Check(std::span<const uint8_t> stream, uint32_t n);
  // Whether the commands were found (Find), not only checked.
  bool marked() const { return marked_; }

  // The last command ends where the stream ends, as WalkStream's kComplete.
  bool complete() const { return complete_; }
  // Where the commands found end: the stream's end, or the start of the command it cuts; at
  // least 10.
  size_t end() const { return end_; }
  // The number of commands found.
  size_t Count() const;
  bool IsStart(size_t position) const {
    return position / 64 < words_ && (bits_[position / 64] >> (position % 64) & 1) != 0;
  }

  // Visits in order the commands found whose first byte is in commands: visit(position) returns
  // false to stop.
  template <typename Visit>
  void ForEachOf(std::span<const uint8_t> stream, const CommandSet& commands, Visit&& visit) const {
    for (size_t word = 0; word < words_; ++word) {
      // Which of the word's commands are in the set, gathered without a guess per command.
      const size_t first = word * 64;
      uint64_t inSet = 0;
      for (uint64_t starts = bits_[word]; starts != 0; starts &= starts - 1) {
        const int bit = std::countr_zero(starts);
        inSet |= uint64_t{commands[stream[first + static_cast<size_t>(bit)]]} << bit;
      }
      for (; inSet != 0; inSet &= inSet - 1) {
        if (!visit(first + static_cast<size_t>(std::countr_zero(inSet)))) return;
      }
    }
  }

 private:
  void Mark(size_t position) { bits_[position / 64] |= uint64_t{1} << (position % 64); }
  template <bool kMarks>
  void MarkIf(size_t position) {
    if constexpr (kMarks) Mark(position);
  }
  template <bool kMarks>
  void Walk(std::span<const uint8_t> stream, uint32_t n);

  // On the heap: the set for the longest stream (8 KiB) would take most of a small stack.
  std::vector<uint64_t> bits_;
  size_t words_ = 0;  // the words that cover the stream
  size_t end_ = 0;
  bool complete_ = false;
  bool marked_ = false;
};

}  // namespace fmwiden
