// Pseudo-random songs of a chosen size for benchmarks and fuzz seeds: the same size and seed give
// the same bytes on every machine. Every such song converts with the default settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/song_builder.h"

namespace fmwiden::songgen {

inline constexpr size_t kSmallestSizedSong = 1024;
// Near the loader's limit: the converted size of the largest song stays within 65520 bytes.
inline constexpr size_t kLargestSizedSong = 57344;

// A song of exactly `bytes` bytes (kSmallestSizedSong to kLargestSizedSong): all six channels with
// data, label commands in FM1 whose entries point at commands of every channel, a preamble and a
// trailing part.
SongBytes MakeSizedSong(size_t bytes, uint64_t seed);

}  // namespace fmwiden::songgen
