// Option tokens from arbitrary bytes, one token per line, applied in order as the command line
// would apply them. Each token may change only the fields its letter names, the settings stay
// within what the options guarantee, and only the letters that may end the run end it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/conversion_settings.h"
#include "settings/option_parser.h"
#include "support/memory_services.h"

namespace fmwiden::fuzz {
namespace {

char Letter(std::string_view token) {
  if (token.size() < 2) return '\0';
  const char c = token[1];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The settings with the fields that the option letter may change taken from `before`: what is
// left must equal `before`.
ConversionSettings WithoutFieldsOf(char letter, ConversionSettings after,
                                   const ConversionSettings& before) {
  for (int t = 0; t < kTargetCount; ++t) {
    TargetSettings& target = after.targets[t];
    const TargetSettings& was = before.targets[t];
    if (letter == 'D') target.detune = was.detune;
    if (letter == 'E') target.delay = was.delay;
    if (letter == 'V') target.volume = was.volume;
    if (letter == 'T') {
      target.source = was.source;
      target.extendedFm = was.extendedFm;
    }
  }
  if (letter == 'T') after.ssgKilled = before.ssgKilled;
  if (letter == 'S') after.voiceMap = before.voiceMap;
  if (letter == 'O') after.outputDirectory = before.outputDirectory;
  if (letter == 'R') after.writeResponseFile = before.writeResponseFile;
  if (letter == 'A') after.editorMode = before.editorMode;
  if (letter == 'C') after.changeExtension = before.changeExtension;
  if (letter == 'P') after.keyWait = before.keyWait;
  if (letter == 'Q') after.escapeCancels = before.escapeCancels;
  if (letter == 'X') after.confirm86Data = before.confirm86Data;
  if (letter == 'N' || letter == '!') after.showMessages = before.showMessages;
  return after;
}

void CheckInvariants(const ConversionSettings& before, const ConversionSettings& after,
                     MemoryFileSystem& files) {
  for (int t = 0; t < kTargetCount; ++t) {
    const TargetSettings& target = after.targets[t];
    FUZZ_CHECK(target.source <= 6);
    FUZZ_CHECK(target.delay <= 99);
    // Options never clear a kill form; they set one only with its SSG source and its mark.
    FUZZ_CHECK(target.extendedFm || !before.targets[t].extendedFm);
    if (target.extendedFm && !before.targets[t].extendedFm) {
      FUZZ_CHECK(target.source >= kFirstSsgSource);
      FUZZ_CHECK(after.ssgKilled[target.source - kFirstSsgSource]);
    }
  }
  for (int ssg = 0; ssg < 3; ++ssg) FUZZ_CHECK(after.ssgKilled[ssg] || !before.ssgKilled[ssg]);
  if (after.outputDirectory != before.outputDirectory) {
    FUZZ_CHECK(!after.outputDirectory.empty() && after.outputDirectory.back() == '/');
    FUZZ_CHECK(files.IsDirectory(after.outputDirectory));
  }
}

}  // namespace

void FuzzOneInput(FuzzInput& in) {
  std::string_view text = in.RestAsText();

  testing::InMemoryServices edges;
  MemoryFileSystem& files = edges.files;
  files.AddDirectory("/work/out");
  files.AddDirectory("/music/Songs");
  files.AddFile("/work/plain", "not a directory");
  // What /@ finds; the response-file target takes such files apart on its own.
  files.AddFile("/work/R.RES", "/V50 /TA,2\r\n/E12,,3\r\n");
  ConversionSettings settings;

  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string token(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (token.empty() || (token[0] != '/' && token[0] != '-')) token.insert(0, 1, '/');

    const char letter = Letter(token);
    const ConversionSettings before = settings;
    const SettingsServices services{files, edges.diagnostics, edges.services.nameEncoding};
    if (const OptionOutcome outcome = ParseOption(token, settings, services);
        outcome != OptionOutcome::kApplied) {
      // /@ may reach any of them through its file.
      FUZZ_CHECK(
          (outcome == OptionOutcome::kBadOutputDirectory && (letter == 'O' || letter == '@')) ||
          (outcome == OptionOutcome::kVersion && (letter == '!' || letter == '@')) ||
          (outcome == OptionOutcome::kUsage && (letter == '?' || letter == '@')));
      return;
    }
    FUZZ_CHECK(letter != '!' && letter != '?');
    CheckInvariants(before, settings, files);
    if (letter != '@') FUZZ_CHECK(WithoutFieldsOf(letter, settings, before) == before);
    if (letter == 'R') FUZZ_CHECK(settings.writeResponseFile);
    if (letter == 'P') FUZZ_CHECK(!settings.keyWait);
    if (letter == 'X') FUZZ_CHECK(!settings.confirm86Data);
  }
}

}  // namespace fmwiden::fuzz
