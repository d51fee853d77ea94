// Song files made from readable parts: the magic, header words, preamble sizes, the streams
// written as commands and the trailing part, with the length words filled in. Tests build their
// fixtures with it; the song generator, fuzz seeds and benchmarks too.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "song/song_format.h"

namespace fmwiden {

using SongBytes = std::vector<uint8_t>;

using ChannelHeadBytes = std::array<uint8_t, kChannelHeadSize>;
// Volume 100 with voice 13, as the empty FM stream has it.
inline constexpr ChannelHeadBytes kPlainFmHead = {0x64, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0};
// Volume 12, voice 0, head byte 9 255 as SSG streams have it.
inline constexpr ChannelHeadBytes kPlainSsgHead = {0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};

// 8D, id, the carried byte, the entry count, then the entries as little-endian words.
SongBytes LabelCommandBytes(uint8_t id, std::span<const uint16_t> entries, uint8_t carried = 0);

class StreamBuilder {
 public:
  explicit StreamBuilder(const ChannelHeadBytes& head = kPlainFmHead);

  StreamBuilder& Command(std::initializer_list<uint8_t> bytes);
  StreamBuilder& Command(std::span<const uint8_t> bytes);
  StreamBuilder& Label(uint8_t id, std::initializer_list<uint16_t> entries, uint8_t carried = 0);
  // Where the next command starts.
  uint16_t position() const { return static_cast<uint16_t>(bytes_.size()); }
  const SongBytes& bytes() const { return bytes_; }
  SongBytes& bytes() { return bytes_; }

 private:
  SongBytes bytes_;
};

class SongBuilder {
 public:
  // Magic "KIv"; words 0 and 1 are 3 and 3, so label commands hold six entries.
  SongBuilder();

  // Written as given: a shorter text makes a file shorter than its magic.
  SongBuilder& Magic(std::string_view magic);
  SongBuilder& Word(int index, uint16_t value);
  // Words 19 to 27, and a preamble of their sum whose bytes follow PreambleByte.
  SongBuilder& PreambleSizes(const std::array<uint16_t, kPreambleSizeWordCount>& sizes);
  // The channel's stream, and its length word. Channels FM4 to FM6 make a nine-channel song, as
  // the converter writes them.
  SongBuilder& Stream(int channel, SongBytes bytes);
  SongBuilder& Stream(int channel, const StreamBuilder& stream) {
    return Stream(channel, stream.bytes());
  }
  SongBuilder& Trailing(SongBytes bytes);

  SongBytes Build() const;

  static uint8_t PreambleByte(size_t index) { return static_cast<uint8_t>(index * 37 + 11); }

 private:
  std::string magic_ = "KIv";
  SongHeader header_;
  std::array<std::optional<SongBytes>, kOutputChannelCount> streams_;
  SongBytes trailing_;
};

// A stream of exactly length bytes (10 or more): notes, and a one-byte command when the length is
// odd.
StreamBuilder FilledStream(size_t length);

// A song whose converted size (SSG once, FM twice, and 12 bytes for the three default prefixes)
// is `size`, 65510 or more: 65520 passes the size check, 65521 asks.
SongBytes SongOfConvertedSize(uint32_t size);
// A song whose output with the default settings is `size` bytes, 65000 or more, while its
// estimates stay below 65520.
SongBytes SongOfOutputSize(uint32_t size);

}  // namespace fmwiden
