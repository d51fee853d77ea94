/*
 * Turns the raw bytes of a song file into values and back: the magic into a kind, the header into
 * words. Sizes and stream places are summed from those words on each call, so a changed length
 * word shifts the later places at once. Parsing and serializing are exact inverses and check no
 * word's value.
 */
#include "song/song_format.h"

#include <algorithm>

namespace fmwiden {

SongKind SongKindOf(std::span<const uint8_t> magic) {
  if (magic.size() < kMagicSize) return SongKind::kNotSong;
  struct Known {
    char magic[kMagicSize + 1];
    SongKind kind;
  };
  static constexpr Known kKnown[] = {
      {"KIv", SongKind::kOpnSong},
      {"Tam", SongKind::kOpnSongAlternate},
      {"tam", SongKind::kConvertedSong},
      {"TaM", SongKind::kConvertedSongAlternate},
      {"K86", SongKind::kConvertedLargeSong},
  };
  for (const auto& known : kKnown) {
    // Case matters, since "Tam", "tam" and "TaM" differ in kind; bytes past the third are ignored.
    if (std::equal(magic.begin(), magic.begin() + kMagicSize, known.magic)) return known.kind;
  }
  return SongKind::kNotSong;
}

// Nine 16-bit words add up to at most 589815, so the sum needs 32 bits.
uint32_t SongHeader::PreambleSize() const {
  uint32_t size = 0;
  for (int k = 0; k < kPreambleSizeWordCount; ++k) size += words[kFirstPreambleSizeWord + k];
  return size;
}

// Sums the lengths before the channel: with FM1 at 100 and FM2 at 50, FM3 begins at 150. Passing
// kSourceChannelCount gives the end of SSG3.
uint32_t SongHeader::StreamPlace(int channel) const {
  uint32_t place = 0;
  for (int k = 0; k < channel; ++k) place += StreamLength(k);
  return place;
}

uint32_t SongHeader::ChannelAreaSize() const {
  return StreamPlace(kSourceChannelCount);
}

uint32_t SongHeader::FmTotal() const {
  return uint32_t{StreamLength(kFm1Channel)} + StreamLength(kFm2Channel) +
         StreamLength(kFm3Channel);
}

uint32_t SongHeader::SsgTotal() const {
  return uint32_t{StreamLength(kSsg1Channel)} + StreamLength(kSsg2Channel) +
         StreamLength(kSsg3Channel);
}

SongHeader ParseSongHeader(std::span<const uint8_t, kHeaderSize> bytes) {
  SongHeader header;
  for (int k = 0; k < kHeaderWordCount; ++k) {
    // Low byte first: 0x34, 0x12 gives 0x1234.
    header.words[k] = static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
  }
  return header;
}

std::array<uint8_t, kHeaderSize> SerializeSongHeader(const SongHeader& header) {
  std::array<uint8_t, kHeaderSize> bytes;
  for (int k = 0; k < kHeaderWordCount; ++k) {
    bytes[2 * k] = static_cast<uint8_t>(header.words[k]);
    bytes[2 * k + 1] = static_cast<uint8_t>(header.words[k] >> 8);
  }
  return bytes;
}

std::span<const uint8_t, kEmptyStreamSize> EmptyChannelStream(EmptyForm form) {
  // Head byte 9 tells a player what kind of channel it is: 0 for FM, 255 for SSG, 1 for the added
  // FM channels.
  static constexpr std::array<uint8_t, kEmptyStreamSize> kFm = {0x64, 0x0D, 0, 0, 0,   0,
                                                                0,    0,    0, 0, 0xFF};
  // The first 0xFF is head byte 9, the second the command that ends the stream.
  static constexpr std::array<uint8_t, kEmptyStreamSize> kSsg = {0x0C, 0, 0, 0,    0,   0,
                                                                 0,    0, 0, 0xFF, 0xFF};
  static constexpr std::array<uint8_t, kEmptyStreamSize> kTarget = {0x64, 0x0D, 0, 0, 0,   0,
                                                                    0,    0,    0, 1, 0xFF};
  switch (form) {
    case EmptyForm::kFm:
      return kFm;
    case EmptyForm::kSsg:
      return kSsg;
    case EmptyForm::kTarget:
      break;
  }
  // Reached for kTarget, and for a value outside the enum.
  return kTarget;
}

}  // namespace fmwiden
