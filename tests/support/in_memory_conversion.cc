/*
 * Takes a song through reset, preparation and writing, with ConvertInMemory supplying the state
 * and the memory files. A refusal is an ordinary result up to there; ConvertedBytes turns it into
 * an exception, which the text forms pass on.
 */
#include "support/in_memory_conversion.h"

#include <array>
#include <stdexcept>
#include <string>

#include "platform/memory/memory_files.h"
#include "support/song_bytes.h"

namespace fmwiden {

ConversionSteps ConvertSong(InputFile& input, const ConversionSettings& settings,
                            ConverterState& state, OutputFile& output, LargeSong largeSong) {
  // A caller may reuse the state, so what the previous song left must go before the conversion
  // starts to use it.
  ResetConverterState(state);
  const ConversionPlan plan = PlanOf(settings);
  SongConversion conversion(plan, state);
  ConversionSteps steps;
  std::array<uint8_t, kMagicSize> magic{};
  const size_t got = input.ReadAt(0, magic);
  // Only the bytes actually read are passed on, so the zeros that fill the array are not taken for
  // part of a song shorter than the magic.
  steps.refusal = conversion.Prepare(input, SongKindOf(std::span(magic).first(got)));
  // Size and header are taken for a refused song too, and only after Prepare has run.
  steps.convertedSize = conversion.ConvertedSize();
  steps.header = conversion.header();
  if (steps.refusal == SongRefusal::kNone) conversion.Write(input, output, largeSong);
  return steps;
}

InMemoryConversion ConvertInMemory(std::span<const uint8_t> song,
                                   const ConversionSettings& settings, LargeSong largeSong) {
  InMemoryConversion result;
  MemoryInputFile input(SongBytes(song.begin(), song.end()));
  MemoryOutputFile output;
  // Assigns the base part alone: the state, which the same call has just filled inside result,
  // stays as it is.
  static_cast<ConversionSteps&>(result) =
      ConvertSong(input, settings, result.state, output, largeSong);
  result.output = output.bytes();
  return result;
}

SongBytes ConvertedBytes(std::span<const uint8_t> song, const ConversionSettings& settings,
                         LargeSong largeSong) {
  InMemoryConversion result = ConvertInMemory(song, settings, largeSong);
  if (result.refusal != SongRefusal::kNone) {
    throw std::logic_error("the song was refused (" +
                           std::to_string(static_cast<int>(result.refusal)) + ")");
  }
  return std::move(result.output);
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
