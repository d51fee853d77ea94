// What a look into one song file found (--info): the file, its kind and header, the channels, and
// what its conversion with the run's settings would do. The look is the conversion run itself,
// stopped before anything is written (conversion_run.h); this holds what it met, taken from the
// prepared conversion, and puts it out as a plain-text report or as one line of JSON.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/conversion_settings.h"
#include "song/conversion_plan.h"
#include "song/song_conversion.h"
#include "song/song_format.h"

namespace fmwiden {

// Plain text; one JSON document, an array of the reports; one JSON object per line.
enum class ReportFormat : uint8_t { kText, kJson, kJsonLines };

// What the conversion would ask the user; with messages on each is taken as answered Y.
enum class Question : uint8_t { kAlready86Data, kSizeLimit };

// An SSG voice of the song and the FM voice the voice map turns it into.
struct VoiceUse {
  uint8_t ssgVoice = 0;
  uint8_t fmVoice = 0;
  bool sharedEntry = false;  // 21 or above: one entry of the map stands for all of them
};

// What Prepare found and made of an accepted song.
struct PreparedSong {
  std::array<size_t, kSourceChannelCount> commands{};
  std::vector<uint8_t> labelIds;
  std::array<std::vector<VoiceUse>, kSourceChannelCount> ssgVoices;  // SSG channels only
  std::array<bool, kTargetCount> built{};
  uint32_t fmCopiesSize = 0;      // S: SSG streams once, FM streams twice, the prefixes
  uint32_t chosenCopiesSize = 0;  // S': the six streams, each built target's source, the prefixes
  uint32_t sizeEstimate = 0;      // the larger: what the size check weighs
  uint64_t outputSize = 0;        // the output file, which the size check weighs too
  bool sizeQuestion = false;
};

// What asks the size question: each figure above the loader's limit.
struct SizeAskers {
  bool fmCopies = false;      // S
  bool chosenCopies = false;  // S'
  bool output = false;
};
SizeAskers SizeAskersOf(const PreparedSong& song);

// The output a conversion would write.
struct PlannedOutput {
  std::array<uint16_t, kOutputChannelCount> streams{};
  uint64_t size = 0;
  std::string magic;
};

struct SongReport {
  std::string file;       // as the conversion names it: absolute, spelled as on disk
  std::string readError;  // the system's reason when the file could not be read
  std::optional<uint64_t> fileSize;
  std::optional<SongKind> kind;
  std::vector<uint8_t> magic;  // up to three bytes
  std::optional<SongHeader> header;
  std::optional<uint64_t> trailingSize;  // when the file holds everything its header announces

  // The plan the conversion would apply.
  std::array<TargetSettings, kTargetCount> targets{};
  std::array<bool, 3> ssgKilled{};

  std::optional<PreparedSong> prepared;
  std::vector<Question> questions;
  std::string outputFile;
  std::optional<PlannedOutput> output;  // when the conversion would write it

  int exitCode = 0;     // a run of one file's, had it converted this file
  std::string refusal;  // why the file would not be converted, in words; empty when it would be

  bool readable() const { return readError.empty(); }
};

// A report that starts with the plan of the conversion.
SongReport StartReport(const ConversionPlan& plan);
// Takes what Prepare found: the header once it was read, everything else once it was accepted.
void DescribePreparedSong(const SongConversion& conversion, SongRefusal prepared,
                          const ConversionPlan& plan, SongReport& report);
// Takes the output the conversion would write now.
void DescribeOutput(const SongConversion& conversion, LargeSong largeSong, SongReport& report);

// The report of one file: lines ending with "\n" (text), or one JSON object and "\n" (both JSON
// forms: the array is the caller's).
std::string FormatReport(const SongReport& report, ReportFormat format);

// Words both forms share.
std::string_view SongKindWords(SongKind kind);
// The six input streams' lengths from the header, in channel order.
inline std::span<const uint16_t> InputStreamLengths(const SongHeader& header) {
  return std::span(header.words).subspan(kFirstLengthWord, kSourceChannelCount);
}
std::string_view QuestionWords(Question question);
std::string JsonReport(const SongReport& report);

}  // namespace fmwiden
