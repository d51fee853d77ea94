// One song file converted from arbitrary bytes, with the settings taken from the input's first
// bytes, through the real conversion run over files held in memory. A converted file must have
// the layout and label positions of a song (song_properties.h); a refused one leaves no file. A
// look into the file (--info) first changes nothing and says what the conversion then does.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/conversion_run.h"
#include "driver/exit_status.h"
#include "fuzz_support.h"
#include "song/converter_state.h"
#include "song/song_conversion.h"
#include "song/song_format.h"
#include "song_properties.h"
#include "support/converted_song.h"
#include "support/memory_services.h"

namespace fmwiden::fuzz {
namespace {

// The choices of the editor: none, FM1 to FM3, SSG1 to SSG3, and SSG1 to SSG3 in the kill form.
constexpr int kSourceChoices = 10;
constexpr int kFirstKillChoice = 7;

// The settings, and whether the file is one of several in its run.
ConversionSettings SettingsFrom(FuzzInput& in, bool& multipleFiles) {
  ConversionSettings settings;
  for (TargetSettings& target : settings.targets) {
    const int choice = in.Byte() % kSourceChoices;
    target.source = static_cast<uint8_t>(choice < kFirstKillChoice ? choice : choice - 3);
    target.extendedFm = choice >= kFirstKillChoice;
    if (target.extendedFm) settings.ssgKilled[target.source - kFirstSsgSource] = true;
    target.delay = in.Byte() % 100;
    target.detune = static_cast<int8_t>(in.Byte());
    target.volume = in.Byte();
  }
  const uint8_t flags = in.Byte();
  settings.changeExtension = flags & 0x01;
  settings.confirm86Data = flags & 0x02;
  settings.showMessages = flags & 0x04;
  multipleFiles = flags & 0x08;
  settings.keyWait = flags & 0x10;
  // Options never clear a kill mark: an SSG part may be silenced while no target copies it.
  for (int ssg = 0; ssg < 3; ++ssg) settings.ssgKilled[ssg] |= (flags >> (5 + ssg)) & 1;
  return settings;
}

// The input's name: an ordinary one, one whose output would be the input itself (in its own
// directory, or as .K86 with /C), and one without an extension.
constexpr std::array<const char*, 4> kInputNames = {"SONG.KIV", "_ONG.KIV", "SONG.K86", "Song"};

// Answers to the questions, two bits each: Y, N, RETURN, or a key that answers nothing.
std::string AnswersFrom(uint8_t byte) {
  static constexpr char kKeys[] = {'y', 'n', '\r', 'x'};
  std::string answers;
  for (int k = 0; k < 4; ++k) answers += kKeys[(byte >> (2 * k)) & 3];
  return answers;
}

// Settings to convert an output with once more: the defaults, every SSG part as Extended FM, and
// extremes of delay, detune and volume.
std::array<ConversionSettings, 3> SecondSettings() {
  std::array<ConversionSettings, 3> seconds{};
  for (int t = 0; t < kTargetCount; ++t) {
    seconds[1].targets[t].source = static_cast<uint8_t>(kFirstSsgSource + t);
    seconds[1].targets[t].extendedFm = true;
    seconds[1].ssgKilled[t] = true;
  }
  seconds[2].targets[kFm4] = {.volume = 250, .detune = -128, .delay = 99, .source = 6};
  seconds[2].targets[kFm5] = {.volume = 0, .detune = 127, .delay = 0, .source = 1};
  return seconds;
}

// A song whose six channels all hold data, converted with settings that silence no SSG part:
// its output converted again with any settings gives, byte for byte, what the song gives with
// them. The streams must hold the same commands at the header's n and at their own counts, as
// the output's are walked.
void CheckConvertingAgain(std::span<const uint8_t> song, std::span<const uint8_t> output,
                          const ConversionSettings& first) {
  const SongKind kind = SongKindOf(song);
  if (kind != SongKind::kOpnSong && kind != SongKind::kOpnSongAlternate) return;
  if (SongKindOf(output) != SongKind::kConvertedSong) return;
  for (bool killed : first.ssgKilled) {
    if (killed) return;
  }
  for (int channel = 0; channel < kSourceChannelCount; ++channel) {
    const size_t word = kHeaderOffset + 2 * (kFirstLengthWord + channel);
    if ((song[word] | song[word + 1]) == 0) return;
  }
  if (!HoldsSameCommandsAtEitherCount(song)) return;
  static const std::array<ConversionSettings, 3> kSeconds = SecondSettings();
  for (const ConversionSettings* second : {&first, &kSeconds[song.size() % kSeconds.size()]}) {
    const Consent consent{.convertAgain = true, .largeSong = LargeSong::kAccepted};
    const ConvertedSong again = ConvertSong(output, PlanOf(*second), consent);
    const ConvertedSong alone = ConvertSong(song, PlanOf(*second), consent);
    FUZZ_CHECK(again.verdict == alone.verdict);
    FUZZ_CHECK(again.refusal == alone.refusal);
    FUZZ_CHECK(again.bytes == alone.bytes);
  }
}

}  // namespace

void FuzzOneInput(FuzzInput& in) {
  bool multipleFiles = false;
  ConversionSettings settings = SettingsFrom(in, multipleFiles);
  const uint8_t more = in.Byte();
  if (more & 0x01) {
    for (uint8_t& voice : settings.voiceMap) voice = in.Byte();
  }
  const std::string name = kInputNames[(more >> 1) & 3];
  if (more & 0x08) settings.outputDirectory = "/out/";
  const std::string answers = AnswersFrom(in.Byte());
  const std::span<const uint8_t> song = in.Rest();

  testing::InMemoryServices edges;
  MemoryFileSystem& files = edges.files;
  files.AddDirectory("/out");
  files.AddFile(name, std::vector<uint8_t>(song.begin(), song.end()));
  const auto before = files.files();
  edges.keyboard = testing::ScriptedKeyboard::FromBytes(answers);
  RunContext lookedAt(Charset::kUtf8, multipleFiles);
  const SongReport report = LookIntoSongFile(name, settings, lookedAt, edges.services);
  FUZZ_CHECK(files.files() == before);
  FUZZ_CHECK(edges.console.transcript().empty());

  RunContext run(Charset::kUtf8, multipleFiles);
  FileOutcome outcome = FileOutcome::kNotConverted;
  std::optional<int> exitCode =
      ExitCodeIfEnded([&] { outcome = ConvertSongFile(name, settings, run, edges.services); });

  // A run of one file ends with a code of the table; a batch reports and goes on.
  if (exitCode) {
    FUZZ_CHECK(!multipleFiles);
    FUZZ_CHECK((*exitCode >= kExitNotSong && *exitCode <= kExitNoFm1) ||
               *exitCode == kExitFileError);
  }
  const bool converted = !exitCode && outcome == FileOutcome::kConverted;

  // The input is never touched; a converted song adds exactly one file, a refused one none.
  std::map<std::string, std::vector<uint8_t>> added;
  for (const auto& [path, bytes] : files.files()) {
    auto old = before.find(path);
    if (old == before.end()) {
      added.emplace(path, bytes);
    } else {
      FUZZ_CHECK(old->second == bytes);
    }
  }
  FUZZ_CHECK(files.files().size() == before.size() + added.size());
  FUZZ_CHECK(added.size() == (converted ? 1u : 0u));
  if (converted) {
    CheckConvertedSong(song, added.begin()->second, settings);
    CheckConvertingAgain(song, added.begin()->second, settings);
  }

  // The look takes every question as answered Y; where none comes up, it says what happened.
  if (!report.questions.empty() || (multipleFiles && settings.keyWait)) return;
  FUZZ_CHECK(converted == (report.readable() && report.refusal.empty()));
  if (exitCode) FUZZ_CHECK(*exitCode == report.exitCode);
  if (!converted) return;
  const std::vector<uint8_t>& written = added.begin()->second;
  FUZZ_CHECK(report.output && report.output->size == written.size());
  FUZZ_CHECK(report.outputFile == added.begin()->first);
  FUZZ_CHECK(std::equal(report.output->magic.begin(), report.output->magic.end(), written.begin()));
  for (int channel = 0; channel < kOutputChannelCount; ++channel) {
    const size_t word = kHeaderOffset + 2 * (kFirstLengthWord + channel);
    FUZZ_CHECK(report.output->streams[channel] == (written[word] | written[word + 1] << 8));
  }
}

}  // namespace fmwiden::fuzz
