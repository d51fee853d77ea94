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

// The caller picks the stream: standard output when help was asked for, standard error after a
// wrong call.
void PrintUsage(std::FILE* stream) {
  std::fprintf(stream,
               "usage: songgen demo FILE\n"
               "       songgen sized BYTES SEED FILE   (BYTES %zu to %zu)\n"
               "       songgen --help\n",
               fmwiden::songgen::kSmallestSizedSong, fmwiden::songgen::kLargestSizedSong);
}

// A wrong call: what is wrong, then the usage, on standard error.
int BadCall(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "songgen: %s%.*s\n", what, static_cast<int>(detail.size()), detail.data());
  PrintUsage(stderr);
  return kExitBadArguments;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  // from_chars also stops happily at the first character that is no digit, so the end must be
  // checked too: "12k" reads 12 but fails here. Empty text, a minus sign before an unsigned number
  // and a value too large for the type fail through the error code.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

int WriteSong(const char* path, const fmwiden::SongBytes& song) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
  // Closing flushes the buffer, so a full disk shows up before the test below. A file that could
  // not be opened fails the same test, as the stream stays in its failed state.
  file.close();
  if (!file) {
    std::fprintf(stderr, "songgen: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --help wins wherever it stands, as it does for fmwiden.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      PrintUsage(stdout);
      return 0;
    }
  }
  // Must come before argv[1] is read as the command.
  if (argc < 2) return BadCall("no command given");
  const std::string_view command = argv[1];
  if (command == "demo") {
    if (argc != 3) return BadCall("demo takes one argument, the FILE to write");
    return WriteSong(argv[2], fmwiden::songgen::MakeDemoSong());
  }
  if (command == "sized") {
    if (argc != 5) return BadCall("sized takes three arguments: BYTES SEED FILE");
    size_t bytes = 0;
    uint64_t seed = 0;
    // The range is checked here so that a bad size ends in the usage text and not in the exception
    // MakeSizedSong throws.
    if (!ParseNumber(argv[2], bytes) || bytes < fmwiden::songgen::kSmallestSizedSong ||
        bytes > fmwiden::songgen::kLargestSizedSong) {
      return BadCall("BYTES is not a size from the range below: ", argv[2]);
    }
    if (!ParseNumber(argv[3], seed)) return BadCall("SEED is not a whole number: ", argv[3]);
    return WriteSong(argv[4], fmwiden::songgen::MakeSizedSong(bytes, seed));
  }
  return BadCall("unknown command: ", command);
}
