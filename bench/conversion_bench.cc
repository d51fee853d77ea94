// The conversion of one song in memory, as the batch runs it for every file: fresh converter
// state, a fresh conversion, the header, the streams and the trailing part read and written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/memory/memory_files.h"
#include "settings/conversion_settings.h"
#include "song/channel_duplication.h"
#include "song/command_stream.h"
#include "song/converter_state.h"
#include "song/song_conversion.h"
#include "songgen/sized_song.h"
#include "support/song_builder.h"

namespace fmwiden {
namespace {

// An output of fixed room, so that the figures hold the conversion and not a growing vector.
class FixedOutput final : public OutputFile {
 public:
  explicit FixedOutput(size_t room) : bytes_(room) {}
  const std::string& Path() const override { return path_; }
  bool ReplacesSource() const override { return false; }
  void Write(std::span<const uint8_t> bytes) override {
    if (bytes.size() > bytes_.size() - used_) throw std::length_error("output too large");
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += bytes.size();
  }
  void Commit() override {}
  void Rewind() { used_ = 0; }
  size_t used() const { return used_; }

 private:
  std::string path_ = "memory";
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

void ConvertLargeSong(benchmark::State& run) {
  MemoryInputFile input(songgen::MakeSizedSong(songgen::kLargestSizedSong, 1));
  const size_t inputSize = input.bytes().size();
  const ConversionPlan plan = PlanOf(ConversionSettings{});
  FixedOutput output(2 * inputSize);
  ConverterState state;
  for (auto _ : run) {
    output.Rewind();
    // The largest generated song converts above the loader's limit: the user said yes to it.
    if (ConvertSong(input, plan, state, output, {.largeSong = LargeSong::kAccepted}).verdict !=
        SongVerdict::kConverted) {
      run.SkipWithError("the song was refused");
      break;
    }
    benchmark::DoNotOptimize(output.used());
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * inputSize));
}
BENCHMARK(ConvertLargeSong);

// FM1 with 32 label commands spread among notes, the most a song may hold.
std::vector<uint8_t> StreamWithLabels() {
  StreamBuilder stream;
  for (uint8_t id = 0; id < kMaxLabels; ++id) {
    stream.Label(id, {10, 10, 10, 10, 10, 10});
    for (int note = 0; note < 40; ++note) {
      stream.Command({static_cast<uint8_t>(note % 0x60), 0x18});
    }
  }
  stream.Command({0xFF});
  return stream.bytes();
}

void RewriteLabels(benchmark::State& run) {
  const std::vector<uint8_t> fm1 = StreamWithLabels();
  constexpr uint32_t kEntries = 6;
  std::vector<uint8_t> area(Fm1RewriteAreaSize(fm1.size()));
  ConverterState state;
  for (auto _ : run) {
    ResetConverterState(state);
    if (ScanLabels(fm1, kEntries, state) != SongRefusal::kNone) {
      run.SkipWithError("the stream was refused");
      break;
    }
    benchmark::DoNotOptimize(RewriteFm1Stream(fm1, area, state));
    benchmark::ClobberMemory();
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * fm1.size()));
}
BENCHMARK(RewriteLabels);

void PrintUsage() {
  std::printf(
      "usage: conversion_bench [--benchmark_filter=REGEX] [--benchmark_format=console|json|csv]\n"
      "                        [Google Benchmark's other --benchmark_... flags]\n"
      "Times the conversion of the largest generated song in memory, and the rewriting of a\n"
      "stream with the most label commands a song may hold. Google Benchmark's flags:\n\n");
  benchmark::PrintDefaultHelp();
}

}  // namespace
}  // namespace fmwiden

// Google Benchmark's own main, but a wrong call ends with 2, as every tool of the project does.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv, fmwiden::PrintUsage);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    std::fputs("usage: conversion_bench [--benchmark_FLAG=VALUE ...]   (--help lists them)\n",
               stderr);
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
