// Song files as tests hold them: the same bytes as text (what files and transcripts compare) or
// as a byte vector (what the builders and the converter take), a copy under another magic, and
// where the trailing part begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/song_builder.h"

namespace fmwiden {

inline std::string AsText(std::span<const uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline SongBytes AsBytes(std::string_view text) {
  return SongBytes(text.begin(), text.end());
}

// The song with its first bytes replaced by magic ("tam", "K86" ...).
inline std::string WithMagic(std::string song, std::string_view magic) {
  return song.replace(0, magic.size(), magic);
}

// Where the part after the streams begins, in a song of six streams or a converted one of nine:
// the magic, 30 header words, the preamble of words 19 to 27, then the streams as long as the
// words from word 4 on say. Read from the header words directly, not through the song room, so
// that checks of converted files built on it do not share the converter's faults. The song holds
// at least its magic and header.
inline size_t TrailingStart(std::span<const uint8_t> song, int streams = 6) {
  constexpr size_t kMagic = 3;
  const auto word = [&](int k) {
    const size_t at = kMagic + 2 * static_cast<size_t>(k);
    return size_t{song[at]} | size_t{song[at + 1]} << 8;
  };
  size_t start = kMagic + 60;
  for (int k = 19; k <= 27; ++k) start += word(k);
  for (int k = 0; k < streams; ++k) start += word(4 + k);
  return start;
}

}  // namespace fmwiden
