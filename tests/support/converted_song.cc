/*
 * Runs the song core once over bytes in memory. Both text forms end in the byte form, so a refusal
 * leaves each of them as the same exception, which carries the verdict and the refusal as numbers.
 */
#include "support/converted_song.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "song/song_conversion.h"
#include "support/song_bytes.h"

namespace fmwiden {

SongBytes ConvertedBytes(std::span<const uint8_t> song, const ConversionSettings& settings,
                         LargeSong largeSong) {
  ConvertedSong converted =
      ConvertSong(song, PlanOf(settings), {.convertAgain = true, .largeSong = largeSong});
  if (converted.verdict != SongVerdict::kConverted) {
    throw std::logic_error("the song was refused (verdict " +
                           std::to_string(static_cast<int>(converted.verdict)) + ", refusal " +
                           std::to_string(static_cast<int>(converted.refusal)) + ")");
  }
  // The move is spelled out because a member of a local object is not moved on return by itself:
  // the bytes would be copied.
  return std::move(converted.bytes);
}

std::string ConvertedText(std::span<const uint8_t> song, const ConversionSettings& settings,
                          LargeSong largeSong) {
  return AsText(ConvertedBytes(song, settings, largeSong));
}

std::string ConvertedText(std::string_view song, const ConversionSettings& settings,
                          LargeSong largeSong) {
  return ConvertedText(AsBytes(song), settings, largeSong);
}

}  // namespace fmwiden
