// songgen: writes the demo song, or pseudo-random songs of a chosen size for benchmarks and fuzz
// seeds.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "demo_song.h"
#include "sized_song.h"

namespace {

constexpr int kExitBadArguments = 2;

int Usage() {
  std::fprintf(stderr,
               "usage: songgen demo FILE\n"
               "       songgen sized BYTES SEED FILE   (BYTES %zu to %zu)\n",
               fmwiden::songgen::kSmallestSizedSong, fmwiden::songgen::kLargestSizedSong);
  return kExitBadArguments;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

int WriteSong(const char* path, const fmwiden::SongBytes& song) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "songgen: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "demo" && argc == 3) return WriteSong(argv[2], fmwiden::songgen::MakeDemoSong());
  if (command == "sized" && argc == 5) {
    size_t bytes = 0;
    uint64_t seed = 0;
    if (!ParseNumber(argv[2], bytes) || !ParseNumber(argv[3], seed) ||
        bytes < fmwiden::songgen::kSmallestSizedSong ||
        bytes > fmwiden::songgen::kLargestSizedSong) {
      return Usage();
    }
    return WriteSong(argv[4], fmwiden::songgen::MakeSizedSong(bytes, seed));
  }
  return Usage();
}
