/*
 * Fills a song of an exact size with random but well-formed commands, all drawn from one
 * generator. The size is first shared out between preamble, channels and trailing part; then each
 * stream is filled command by command, noting where each command starts. Only when all streams
 * exist are the label entries in FM1 filled in, from those starts. The order of the draws is part
 * of the result: a draw added, dropped or moved changes the songs for the same seed.
 */
#include "sized_song.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "song/command_stream.h"

namespace fmwiden::songgen {
namespace {

// splitmix64: small, and the same numbers everywhere, unlike the standard distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed step and the shifts and multiplications mix a copy of it.
  // Unsigned overflow wraps, which the method relies on.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // 0 to bound - 1.
  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }
  // A command's argument: anything but FF, which would continue a note.
  uint8_t Argument() { return static_cast<uint8_t>(Below(0xFF)); }

 private:
  uint64_t state_;
};

struct Stream {
  StreamBuilder builder;
  std::vector<uint16_t> commandStarts;
  std::vector<uint16_t> labelPlaces;  // FM1 only: where its label commands stand
};

// The start is noted before the bytes are appended, so label entries can later be drawn from real
// command starts.
void Put(Stream& stream, std::initializer_list<uint8_t> command) {
  stream.commandStarts.push_back(stream.builder.position());
  stream.builder.Command(command);
}

// One command of at most room bytes.
void PutRandomCommand(Stream& stream, bool ssg, size_t room, Random& random) {
  // Pick 15 is the 13-byte command 84, so it is drawn only when that fits.
  const uint32_t pick = random.Below(room >= 13 ? 16 : 15);
  // The longest command without a room check of its own is the long note with three bytes. Below
  // that only single bytes are put, which can fill a stream to its exact length.
  if (room < 3 || pick == 0) {
    // One-byte commands: 90 and 92 to FE.
    const uint8_t first =
        random.Below(2) == 0 ? 0x90 : static_cast<uint8_t>(0x92 + random.Below(0x6D));
    return Put(stream, {first});
  }
  // Drawn before the switch even for the picks that do not use it, so it is part of the fixed
  // sequence of draws.
  const uint8_t a = random.Argument();
  switch (pick) {
    case 1:
      return Put(stream, {static_cast<uint8_t>(random.Below(0x80)), 0xFF, a});  // a long note
    case 2:
      return Put(stream, {0x80, a});
    case 3:
      return Put(stream, {ssg ? uint8_t{0x86} : uint8_t{0x85},
                          ssg ? static_cast<uint8_t>(random.Below(kVoiceMapSize)) : a});
    case 4:
      return Put(stream, {0x87, ssg ? static_cast<uint8_t>(random.Below(16))
                                    : static_cast<uint8_t>(random.Below(0x80))});
    case 5:
      return Put(stream, {0x89, a});
    case 6:
      return Put(stream, {0x91, a});
    case 7:
      return Put(stream, {static_cast<uint8_t>(0x81 + random.Below(3)), a});
    case 8:
      return Put(stream,
                 {static_cast<uint8_t>(random.Below(2) == 0 ? 0x88 : 0x8A + random.Below(2)), a});
    case 9:
      return Put(stream, {static_cast<uint8_t>(0x8E + random.Below(2)), a});
    case 10:
      // With less room the pick falls through: at 5 bytes, case 15 does not fit either and a
      // two-byte note is put.
      if (room >= 6) {
        return Put(stream, {0x8C, a, random.Argument(), random.Argument(), random.Argument(),
                            random.Argument()});
      }
      [[fallthrough]];
    case 15: {
      if (room >= 13) {
        // The 13 bytes are appended in separate calls but are one command, so its start is noted
        // once. Using Put for each byte would let labels point into the middle of it.
        stream.commandStarts.push_back(stream.builder.position());
        stream.builder.Command({0x84});
        for (int i = 0; i < 12; ++i) stream.builder.Command({random.Argument()});
        return;
      }
      [[fallthrough]];
    }
    // Picks 11 to 14 land here as well, which makes notes more frequent than the other commands.
    default:
      return Put(stream, {static_cast<uint8_t>(random.Below(0x80)), a});  // a note
  }
}

ChannelHeadBytes RandomHead(bool ssg, Random& random) {
  ChannelHeadBytes head{};
  head[kHeadVolume] = ssg ? static_cast<uint8_t>(random.Below(16))
                          : static_cast<uint8_t>(0x60 + random.Below(0x20));
  head[kHeadVoice] = ssg ? static_cast<uint8_t>(random.Below(kVoiceMapSize)) : random.Argument();
  for (int i = 2; i < kHeadSsgCarried; ++i) head[i] = random.Argument();
  head[kHeadTargetMark] = ssg ? 0xFF : 0;
  return head;
}

// A stream of exactly length bytes; FM1 also gets label commands spread over it, their entries
// filled in later.
Stream MakeStream(size_t length, bool ssg, int labels, Random& random) {
  Stream stream{StreamBuilder(RandomHead(ssg, random)), {}, {}};
  constexpr size_t kLabelSize = LabelCommandSize(6);
  // The bytes between head and end command, split so that labels are spread out. Without labels
  // the divisor is 1.
  const size_t spacing = (length - kChannelHeadSize - 1) / (labels + 1);
  for (size_t position = stream.builder.position(); position + 1 < length;
       position = stream.builder.position()) {
    // One byte is held back for the FF that ends the stream.
    const size_t room = length - 1 - position;
    const size_t labelsPut = stream.labelPlaces.size();
    // Label k goes to the first command boundary at or after k spacings behind the head, so label
    // 0 comes directly after the head.
    if (labelsPut < static_cast<size_t>(labels) && room >= kLabelSize &&
        position >= kChannelHeadSize + spacing * labelsPut) {
      stream.labelPlaces.push_back(stream.builder.position());
      stream.commandStarts.push_back(stream.builder.position());
      // Zeros hold the place of the entries, as the other channels have no command starts yet.
      stream.builder.Label(static_cast<uint8_t>(labelsPut), {0, 0, 0, 0, 0, 0});
      continue;
    }
    PutRandomCommand(stream, ssg, room, random);
  }
  // Going through Put makes the end command a possible label target too, and means commandStarts
  // is never empty.
  Put(stream, {0xFF});
  return stream;
}

}  // namespace

SongBytes MakeSizedSong(size_t bytes, uint64_t seed) {
  if (bytes < kSmallestSizedSong || bytes > kLargestSizedSong) {
    throw std::invalid_argument("the size of a sized song is out of range");
  }
  Random random(seed);
  const size_t preamble = bytes / 16;
  const size_t trailing = bytes / 32;
  // SSG streams count once in the converted size, FM streams twice: SSG gets three quarters.
  const size_t channels = bytes - kPreambleOffset - preamble - trailing;
  // Each FM stream gets a twelfth, and the last SSG stream takes what the divisions leave over.
  // For 1000 bytes: 83 for each FM stream, then 250, 250 and 251, which is 1000 again.
  const size_t fm = channels / 12;
  const size_t ssg = (channels - 3 * fm) / 3;
  const std::array<size_t, kSourceChannelCount> lengths = {fm,  fm,  fm,
                                                           ssg, ssg, channels - 3 * fm - 2 * ssg};

  // About one label for every 64 bytes of commands, but at least one: a stream of 70 bytes gives
  // 59 / 64 = 0, raised to 1.
  const int labels = static_cast<int>(std::clamp<size_t>((fm - 11) / 64, 1, kMaxLabels));
  std::array<Stream, kSourceChannelCount> streams;
  for (int channel = 0; channel < kSourceChannelCount; ++channel) {
    streams[channel] = MakeStream(lengths[channel], IsSsgChannel(channel),
                                  channel == kFm1Channel ? labels : 0, random);
  }
  // A reference, so the entries are written into the stream itself.
  SongBytes& fm1 = streams[kFm1Channel].builder.bytes();
  for (uint16_t place : streams[kFm1Channel].labelPlaces) {
    for (int channel = 0; channel < kSourceChannelCount; ++channel) {
      const auto& starts = streams[channel].commandStarts;
      WriteWord(fm1, place + LabelEntryOffset(channel),
                starts[random.Below(static_cast<uint32_t>(starts.size()))]);
    }
  }

  std::array<uint16_t, kPreambleSizeWordCount> preambleSizes{};
  for (int k = 0; k < kPreambleSizeWordCount; ++k) {
    preambleSizes[k] = static_cast<uint16_t>(preamble / kPreambleSizeWordCount);
  }
  // The last size takes the remainder so that the sum stays exact: 3584 bytes over nine sizes give
  // eight of 398 and one of 400.
  preambleSizes.back() += static_cast<uint16_t>(preamble % kPreambleSizeWordCount);
  SongBytes tail(trailing);
  // Any byte value may occur here, FF included, unlike in command arguments.
  for (auto& byte : tail) byte = static_cast<uint8_t>(random.Next());

  SongBuilder song;
  song.PreambleSizes(preambleSizes).Trailing(std::move(tail));
  for (int channel = 0; channel < kSourceChannelCount; ++channel) {
    song.Stream(channel, streams[channel].builder);
  }
  return song.Build();
}

}  // namespace fmwiden::songgen
