/*
 * Puts song files together in memory. A StreamBuilder appends commands behind a channel head; a
 * SongBuilder collects the magic, header words, streams and trailing part in any order, and Build
 * alone joins them in the order of the file. The functions at the end use both to make songs that
 * come out at a wanted size.
 */
#include "support/song_builder.h"

#include <stdexcept>

namespace fmwiden {
namespace {

void AppendWord(SongBytes& bytes, uint16_t word) {
  // The cast keeps the low byte: 0x1234 goes in as 34 12.
  bytes.push_back(static_cast<uint8_t>(word));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

}  // namespace

SongBytes LabelCommandBytes(uint8_t id, std::span<const uint16_t> entries, uint8_t carried) {
  // The count is one byte, so entries may hold at most 255 words.
  SongBytes bytes = {0x8D, id, carried, static_cast<uint8_t>(entries.size())};
  for (uint16_t entry : entries) AppendWord(bytes, entry);
  return bytes;
}

// The head counts towards position(), so the first command starts at 10.
StreamBuilder::StreamBuilder(const ChannelHeadBytes& head) : bytes_(head.begin(), head.end()) {}

StreamBuilder& StreamBuilder::Command(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

StreamBuilder& StreamBuilder::Command(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

StreamBuilder& StreamBuilder::Label(uint8_t id, std::initializer_list<uint16_t> entries,
                                    uint8_t carried) {
  return Command(LabelCommandBytes(id, std::span(entries.begin(), entries.size()), carried));
}

SongBuilder::SongBuilder() {
  header_.words[0] = 3;
  header_.words[1] = 3;
}

SongBuilder& SongBuilder::Magic(std::string_view magic) {
  magic_ = magic;
  return *this;
}

SongBuilder& SongBuilder::Word(int index, uint16_t value) {
  header_.words.at(index) = value;
  return *this;
}

SongBuilder& SongBuilder::PreambleSizes(const std::array<uint16_t, kPreambleSizeWordCount>& sizes) {
  for (int k = 0; k < kPreambleSizeWordCount; ++k)
    header_.words[kFirstPreambleSizeWord + k] = sizes[k];
  return *this;
}

SongBuilder& SongBuilder::Stream(int channel, SongBytes bytes) {
  // Length words have 16 bits, so the cast in Build would cut a longer stream. A channel outside
  // the array throws as well, from at().
  if (bytes.size() > 0xFFFF) throw std::length_error("a stream holds at most 65535 bytes");
  streams_.at(channel) = std::move(bytes);
  return *this;
}

SongBuilder& SongBuilder::Trailing(SongBytes bytes) {
  trailing_ = std::move(bytes);
  return *this;
}

SongBytes SongBuilder::Build() const {
  // The lengths go into a copy, so one builder can be changed and built again. A channel without a
  // stream keeps what header_ holds for it.
  SongHeader header = header_;
  for (int channel = 0; channel < kOutputChannelCount; ++channel) {
    if (streams_[channel]) {
      header.SetStreamLength(channel, static_cast<uint16_t>(streams_[channel]->size()));
    }
  }
  SongBytes song(magic_.begin(), magic_.end());
  const auto headerBytes = SerializeSongHeader(header);
  song.insert(song.end(), headerBytes.begin(), headerBytes.end());
  for (size_t i = 0; i < header.PreambleSize(); ++i) song.push_back(PreambleByte(i));
  for (const auto& stream : streams_) {
    if (stream) song.insert(song.end(), stream->begin(), stream->end());
  }
  song.insert(song.end(), trailing_.begin(), trailing_.end());
  return song;
}

// Length 13, for example: the head gives 10 bytes, one pair makes 12, another would pass 13, so
// the single byte ends it.
StreamBuilder FilledStream(size_t length) {
  StreamBuilder stream;
  while (stream.position() + size_t{2} <= length) stream.Command({0x00, 0x10});
  if (stream.position() < length) stream.Command({0x90});
  return stream;
}

// FM1 and FM2 add up to 32749, so an SSG1 of 10 bytes makes exactly 65520.
SongBytes SongOfConvertedSize(uint32_t size) {
  // A size of 65521 leaves 11 bytes for SSG1, its head and the one-byte command.
  return SongBuilder()
      .Stream(kFm1Channel, FilledStream(29000))
      .Stream(kFm2Channel, FilledStream(3749))
      .Stream(kSsg1Channel, FilledStream(size - 2 * 32749 - 12))
      .Build();
}

// FM1 and SSG1 only: the output holds FM1 twice (once copied into FM4 behind a prefix of 4),
// SSG1, six empty streams of 11 and the 63 bytes before the preamble.
SongBytes SongOfOutputSize(uint32_t size) {
  // Both copies of FM1 take 58000 bytes and the fixed parts 133, so a size of 65000 leaves 6867
  // for SSG1.
  constexpr uint32_t kFm1 = 29000;
  return SongBuilder()
      .Stream(kFm1Channel, FilledStream(kFm1))
      .Stream(kSsg1Channel, FilledStream(size - 2 * kFm1 - 4 - 6 * 11 - 63))
      .Build();
}

}  // namespace fmwiden
