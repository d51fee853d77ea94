/*
 * Pins down which song kind each magic selects and how the header's little-endian words become
 * sizes and stream offsets, ending with a round trip back to the same bytes.
 */
#include "song/song_format.h"

#include <gtest/gtest.h>

#include <string_view>

namespace fmwiden {
namespace {

SongKind KindOf(std::string_view magic) {
  return SongKindOf(std::span(reinterpret_cast<const uint8_t*>(magic.data()), magic.size()));
}

TEST(SongKind, ComesFromTheMagicComparedCaseSensitively) {
  EXPECT_EQ(KindOf("KIv"), SongKind::kOpnSong);
  EXPECT_EQ(KindOf("Tam"), SongKind::kOpnSongAlternate);
  EXPECT_EQ(KindOf("tam"), SongKind::kConvertedSong);
  EXPECT_EQ(KindOf("TaM"), SongKind::kConvertedSongAlternate);
  EXPECT_EQ(KindOf("K86"), SongKind::kConvertedLargeSong);
  for (std::string_view other : {"KIV", "kiv", "TAM", "taM", "k86", "Ta", ""}) {
    EXPECT_EQ(KindOf(other), SongKind::kNotSong) << other;
  }
}

TEST(SongHeader, ReadsLittleEndianWordsAndLocatesTheParts) {
  std::array<uint8_t, kHeaderSize> bytes{};
  const auto setWord = [&](int k, uint16_t value) {
    bytes[2 * k] = static_cast<uint8_t>(value);
    bytes[2 * k + 1] = static_cast<uint8_t>(value >> 8);
  };
  setWord(0, 2);
  setWord(1, 4);
  // Low byte 1 and high byte k give each channel its own length and expose a byte swap: word 4 is
  // 0x0401, and swapped it would read 0x0104.
  for (int k = 4; k <= 9; ++k) setWord(k, static_cast<uint16_t>(0x100 * k + 1));
  setWord(10, 0xFFFF);  // FM4 of an earlier conversion: not part of the channel area
  for (int k = 19; k <= 27; ++k) setWord(k, 0xFFFF);
  const SongHeader header = ParseSongHeader(bytes);

  EXPECT_EQ(header.words[4], 0x0401);
  EXPECT_EQ(header.LabelEntryCount(), 6u);
  // Words 19 to 27 at their maximum sum to 589815, which a 16-bit total could not hold.
  EXPECT_EQ(header.PreambleSize(), 9u * 0xFFFF);
  EXPECT_EQ(header.StreamPlace(kFm1Channel), 0u);
  // SSG1 starts after the three FM streams: 0x0401 + 0x0501 + 0x0601 = 0x0F03.
  EXPECT_EQ(header.StreamPlace(kSsg1Channel), 0x0401u + 0x0501 + 0x0601);
  EXPECT_EQ(header.ChannelAreaSize(), 0x0401u + 0x0501 + 0x0601 + 0x0701 + 0x0801 + 0x0901);
  EXPECT_EQ(header.FmTotal(), 0x0401u + 0x0501 + 0x0601);
  EXPECT_EQ(header.SsgTotal(), 0x0701u + 0x0801 + 0x0901);
  EXPECT_EQ(SerializeSongHeader(header), bytes);
}

}  // namespace
}  // namespace fmwiden
