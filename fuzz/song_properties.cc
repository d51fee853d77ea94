#include "song_properties.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "fuzz_support.h"
#include "support/song_bytes.h"

namespace fmwiden::fuzz {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr size_t kMagicSize = 3;
constexpr size_t kPreambleStart = 63;
constexpr size_t kHeadSize = 10;
constexpr int kInputChannels = 6;
constexpr int kOutputChannels = 9;
constexpr int kFirstSsg = 3;
constexpr int kFirstTarget = 6;
constexpr uint8_t kLabelCommand = 0x8D;
constexpr uint32_t kWideEntries = 9;
constexpr uint32_t kLoadableSize = 65520;
// In place of n: each label command at its own entry count, as a song converted before is walked.
constexpr uint32_t kOwnCount = 0xFFFFFFFF;

constexpr std::array<uint8_t, 11> kEmptyFm = {0x64, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
constexpr std::array<uint8_t, 11> kEmptySsg = {0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
constexpr std::array<uint8_t, 11> kEmptyTarget = {0x64, 0x0D, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF};

uint16_t Word(Bytes bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint16_t HeaderWord(Bytes file, int k) {
  return Word(file, kMagicSize + 2 * static_cast<size_t>(k));
}

bool Same(Bytes a, Bytes b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The sound driver's command lengths: the first byte fixes a length, and a command with
// continuation takes one more byte for as long as its last byte is FF.
size_t CommandLength(Bytes stream, size_t position, uint32_t n) {
  const uint8_t first = stream[position];
  size_t length = first < 0x90 || first == 0x91 ? 2 : 1;
  bool continues = false;
  if (first <= 0x80 || first == 0x91) {
    continues = true;
  } else if (first == 0x84) {
    length = 13;
  } else if (first == 0x8C) {
    length = 6;
    continues = true;
  } else if (first == kLabelCommand) {
    const size_t count = n != kOwnCount                 ? n
                         : position + 3 < stream.size() ? stream[position + 3]
                                                        : 0;
    length = 4 + 2 * count;
  }
  while (continues && position + length <= stream.size() && stream[position + length - 1] == 0xFF) {
    ++length;
  }
  return length;
}

struct Walk {
  std::vector<size_t> starts;
  bool whole = false;  // the last command ends where the stream ends
  bool IsStart(size_t position) const {
    return std::binary_search(starts.begin(), starts.end(), position);
  }
};

Walk WalkOf(Bytes stream, uint32_t n) {
  Walk walk;
  size_t position = kHeadSize;
  while (position < stream.size()) {
    walk.starts.push_back(position);
    position += CommandLength(stream, position, n);
  }
  walk.whole = stream.size() >= kHeadSize && position == stream.size();
  return walk;
}

// The streams of a file, one after the other from the end of the preamble, as long as its header
// words from word 4 on say.
template <size_t kCount>
std::array<Bytes, kCount> StreamsOf(Bytes file, size_t preamble) {
  std::array<Bytes, kCount> streams;
  size_t place = kPreambleStart + preamble;
  for (size_t k = 0; k < kCount; ++k) {
    const size_t length = HeaderWord(file, 4 + static_cast<int>(k));
    FUZZ_CHECK(place + length <= file.size());
    streams[k] = file.subspan(place, length);
    place += length;
  }
  return streams;
}

std::vector<size_t> LabelCommands(Bytes stream, const Walk& walk) {
  std::vector<size_t> labels;
  for (size_t position : walk.starts) {
    if (stream[position] == kLabelCommand) labels.push_back(position);
  }
  return labels;
}

// Every entry of every label command of FM1 points at a command of its channel; a channel
// without data has no entries to keep. With fewer than 6 entries the entries the command lacks
// count as 10, the first command.
bool InputLabelsAreSound(const std::array<Bytes, kInputChannels>& streams,
                         const std::array<Walk, kInputChannels>& walks) {
  for (size_t label : LabelCommands(streams[0], walks[0])) {
    const size_t entries = streams[0][label + 3];
    for (size_t k = 0; k < kInputChannels; ++k) {
      if (streams[k].empty()) continue;
      const size_t entry = k < entries ? Word(streams[0], label + 4 + 2 * k) : kHeadSize;
      if (!walks[k].IsStart(entry)) return false;
    }
  }
  return true;
}

uint32_t ConvertedSize(Bytes input, const ConversionSettings& settings) {
  uint32_t size = 0;
  for (int k = 0; k < kInputChannels; ++k)
    size += HeaderWord(input, 4 + k) * (k < kFirstSsg ? 2 : 1);
  for (const TargetSettings& target : settings.targets) {
    size += target.delay >= 1 && target.delay <= 99 ? 4 : 2;
  }
  return size;
}

bool IsConvertedMagic(Bytes file) {
  return file.size() >= kMagicSize &&
         (Same(file.first(kMagicSize), std::array<uint8_t, 3>{'t', 'a', 'm'}) ||
          Same(file.first(kMagicSize), std::array<uint8_t, 3>{'T', 'a', 'M'}));
}

// An input of 86 data as the converter writes it: FM4 to FM6 of at least a head each within the
// file, FM1's label commands of nine entries, every stream ending with a whole command (FM1 walked
// at nine entries, the others at their own counts).
bool InConvertedForm(Bytes input, size_t preamble) {
  if (!IsConvertedMagic(input)) return false;
  for (int k = kFirstTarget; k < kOutputChannels; ++k) {
    if (HeaderWord(input, 4 + k) < kHeadSize) return false;
  }
  if (TrailingStart(input, kOutputChannels) > input.size()) return false;
  std::array<Bytes, kInputChannels> streams;
  size_t place = kPreambleStart + preamble;
  for (size_t k = 0; k < kInputChannels; ++k) {
    const size_t length = HeaderWord(input, 4 + static_cast<int>(k));
    streams[k] = input.subspan(place, length);
    place += length;
  }
  const Walk fm1 = WalkOf(streams[0], kWideEntries);
  if (!fm1.whole) return false;
  for (size_t label : LabelCommands(streams[0], fm1)) {
    if (streams[0][label + 3] != kWideEntries) return false;
  }
  for (size_t k = 1; k < kInputChannels; ++k) {
    if (!streams[k].empty() && !WalkOf(streams[k], kOwnCount).whole) return false;
  }
  return true;
}

}  // namespace

bool HoldsSameCommandsAtEitherCount(std::span<const uint8_t> song) {
  const uint32_t n = uint32_t{HeaderWord(song, 0)} + HeaderWord(song, 1);
  size_t preamble = 0;
  for (int k = 19; k <= 27; ++k) preamble += HeaderWord(song, k);
  size_t place = kPreambleStart + preamble;
  for (int k = 0; k < kInputChannels; ++k) {
    const size_t length = HeaderWord(song, 4 + k);
    if (place + length > song.size()) return false;
    const Bytes stream = song.subspan(place, length);
    place += length;
    const Walk atN = WalkOf(stream, n);
    const Walk atOwn = WalkOf(stream, kOwnCount);
    if (atN.whole != atOwn.whole || atN.starts != atOwn.starts) return false;
  }
  return true;
}

void CheckConvertedSong(Bytes input, Bytes output, const ConversionSettings& settings) {
  FUZZ_CHECK(input.size() >= kPreambleStart);
  FUZZ_CHECK(output.size() >= kPreambleStart);

  // Magic and header.
  const Bytes magic = output.first(kMagicSize);
  const bool large = Same(magic, std::array<uint8_t, 3>{'K', '8', '6'});
  FUZZ_CHECK(large || Same(magic, std::array<uint8_t, 3>{'t', 'a', 'm'}));
  // The question is asked above the limit, by S or by the output itself; only a song asked about
  // gets K86. (S' may ask as well.)
  if (ConvertedSize(input, settings) > kLoadableSize || output.size() > kLoadableSize) {
    FUZZ_CHECK(large);
  }
  FUZZ_CHECK(HeaderWord(output, 0) == 3 && HeaderWord(output, 1) == 3);
  for (int k : {2, 3, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
    FUZZ_CHECK(HeaderWord(output, k) == HeaderWord(input, k));
  }
  size_t preamble = 0;
  for (int k = 19; k <= 27; ++k) preamble += HeaderWord(input, k);
  FUZZ_CHECK(
      Same(output.subspan(kPreambleStart, preamble), input.subspan(kPreambleStart, preamble)));

  // Nine streams, then the trailing part carried whole: what follows SSG3 in a song, FM6 in 86
  // data as the converter writes it, whose FM4 to FM6 are dropped.
  const bool converted = InConvertedForm(input, preamble);
  const auto in = StreamsOf<kInputChannels>(input, preamble);
  const auto out = StreamsOf<kOutputChannels>(output, preamble);
  FUZZ_CHECK(
      Same(output.subspan(TrailingStart(output, kOutputChannels)),
           input.subspan(TrailingStart(input, converted ? kOutputChannels : kInputChannels))));

  // 86 data has its streams after FM1 walked at each label command's own count.
  const uint32_t n = uint32_t{HeaderWord(input, 0)} + HeaderWord(input, 1);
  const uint32_t others = IsConvertedMagic(input) ? kOwnCount : n;
  std::array<Walk, kInputChannels> inWalks;
  inWalks[0] = WalkOf(in[0], converted ? kWideEntries : n);
  for (size_t k = 1; k < kInputChannels; ++k) inWalks[k] = WalkOf(in[k], others);
  std::array<Walk, kOutputChannels> outWalks;
  for (size_t k = 0; k < kOutputChannels; ++k) {
    // FM2 to SSG3 hold the input's own bytes; FM1 and the added channels are written anew.
    outWalks[k] = WalkOf(out[k], k >= 1 && k < kFirstTarget ? others : kWideEntries);
    FUZZ_CHECK(outWalks[k].whole);
  }

  const std::vector<size_t> labels = LabelCommands(out[0], outWalks[0]);
  FUZZ_CHECK(labels.size() == LabelCommands(in[0], inWalks[0]).size());
  for (size_t label : labels) FUZZ_CHECK(out[0][label + 3] == kWideEntries);

  for (size_t k = 1; k < kFirstTarget; ++k) {
    const bool ssg = k >= kFirstSsg;
    const bool emptied = in[k].empty() || (ssg && settings.ssgKilled[k - kFirstSsg]);
    if (emptied) {
      FUZZ_CHECK(Same(out[k], ssg ? Bytes(kEmptySsg) : Bytes(kEmptyFm)));
    } else {
      FUZZ_CHECK(Same(out[k], in[k]));
    }
  }
  for (size_t k = kFirstTarget; k < kOutputChannels; ++k) {
    FUZZ_CHECK(Same(out[k], kEmptyTarget) || (out[k].size() > kHeadSize && out[k][9] == 1));
  }

  if (!InputLabelsAreSound(in, inWalks)) return;
  for (size_t label : labels) {
    for (size_t k = 0; k < kOutputChannels; ++k) {
      const size_t entry = Word(out[0], label + 4 + 2 * k);
      FUZZ_CHECK(outWalks[k].IsStart(entry) || (k >= kFirstTarget && entry == out[k].size()));
    }
  }
}

}  // namespace fmwiden::fuzz
