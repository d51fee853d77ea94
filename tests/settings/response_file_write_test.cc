// The response file that /R writes: its bytes, the backup of a former file, and a failed write.
#include "settings/response_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings/settings_fixture.h"
#include "support/faulty_file_system.h"
#include "text/charset.h"

namespace fmwiden::testing {
namespace {

constexpr const char* kDefaultText =
    ";\r\n"
    "; SONG.KIV Response File for FMWiden\r\n"
    ";\r\n"
    "/D-4,-4,-4\r\n"
    "/E4,4,4\r\n"
    "/V100,100,100\r\n"
    "/T1,2,3\r\n"
    "/S0-183,1-19,2-19,3-19,4-19,5-214,6-219,7-220,8-195,9-215,10-102\r\n"
    "/S11-102,12-102,13-102,14-102,15-102,16-102,17-102,18-102,19-102,20-102,21-102\r\n"
    "\x1a";

// Line n (from 0) of a written text.
std::string LineOf(const std::string& text, int n) {
  // Steps over n line ends, two bytes each. The text must contain at least n of them, since the
  // result of find is used unchecked.
  size_t start = 0;
  for (int i = 0; i < n; ++i) start = text.find("\r\n", start) + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

TEST(ResponseFileTextTest, DefaultsGiveTheKnownText) {
  EXPECT_EQ(ResponseFileText("SONG", ".KIV", ConversionSettings{}), kDefaultText);
}

// Uses the limits of the fields, such as detune -128 and 127, to show that numbers are written
// unaltered. The song name keeps its lower case as well.
TEST(ResponseFileTextTest, ValuesAndTheSongNameAsTheyStand) {
  ConversionSettings settings;
  settings.targets[kFm4] = {.volume = 255, .detune = -128, .delay = 0, .source = 4};
  // Source 5 with extendedFm is written as "B", whereas FM4's source 4 without it stays a digit.
  // FM6 has source 0 and is left out, which makes "/T4,B".
  settings.targets[kFm5] = {
      .volume = 0, .detune = 127, .delay = 99, .source = 5, .extendedFm = true};
  settings.targets[kFm6] = {.volume = 7, .detune = 0, .delay = 10, .source = 0};
  // An entry of 0 must still be written, as "0-0".
  settings.voiceMap[0] = 0;
  settings.voiceMap[21] = 255;
  std::string text = ResponseFileText("battle_theme", ".kiv", settings);
  EXPECT_EQ(LineOf(text, 1), "; battle_theme.kiv Response File for FMWiden");
  EXPECT_EQ(LineOf(text, 3), "/D-128,127,0");
  EXPECT_EQ(LineOf(text, 4), "/E0,99,10");
  EXPECT_EQ(LineOf(text, 5), "/V255,0,7");
  EXPECT_EQ(LineOf(text, 6), "/T4,B");
  EXPECT_TRUE(LineOf(text, 7).starts_with("/S0-0,1-19,")) << LineOf(text, 7);
  EXPECT_TRUE(LineOf(text, 8).ends_with(",20-102,21-255")) << LineOf(text, 8);
  EXPECT_TRUE(text.ends_with("\r\n\x1a"));
}

// The comma belongs to the FM5 or FM6 entry behind it, so it appears even when FM4 has no source:
// 0, 2, 3 gives "/T,2,3", and 1, 0, 3 gives "/T1,3".
TEST(ResponseFileTextTest, ChannelListSkipsTargetsWithoutSource) {
  struct Case {
    int fm4, fm5, fm6;
    bool killed;  // every SSG source in its kill form
    std::string line;
  } cases[] = {
      {0, 2, 3, false, "/T,2,3"},  {1, 0, 3, false, "/T1,3"},  {0, 0, 0, false, "/T"},
      {4, 5, 6, false, "/T4,5,6"}, {4, 1, 6, true, "/TA,1,C"},
  };
  for (const Case& c : cases) {
    ConversionSettings settings;
    int sources[] = {c.fm4, c.fm5, c.fm6};
    for (int t = 0; t < kTargetCount; ++t) {
      settings.targets[t].source = static_cast<uint8_t>(sources[t]);
      // Only SSG sources have a kill form. For 4, 1, 6 the middle one keeps its digit, giving
      // "/TA,1,C".
      settings.targets[t].extendedFm = c.killed && sources[t] >= kFirstSsgSource;
    }
    EXPECT_EQ(LineOf(ResponseFileText("S", ".KIV", settings), 6), c.line);
  }
}

class ResponseFileWriteTest : public SettingsTest {
 protected:
  std::optional<FileError> Write(std::string_view directory, std::string_view name) {
    return Write(directory, name, services);
  }
  // What kept the file from being written; none when it was.
  std::optional<FileError> Write(std::string_view directory, std::string_view name,
                                 const SettingsServices& through,
                                 std::span<const FileIdentity> inputs = {}) {
    // WriteResponseFile signals failure by throwing. Turning the FileError into a value lets a
    // test check it and then go on to look at the files; any other exception still fails the test.
    try {
      WriteResponseFile(directory, name, ".KIV", settings, through, inputs);
    } catch (const FileError& error) {
      return error;
    }
    return std::nullopt;
  }
};

TEST_F(ResponseFileWriteTest, WritesBesideTheSongsOutput) {
  files.AddDirectory("out");
  EXPECT_EQ(Write("", "SONG"), std::nullopt);
  // The directory is passed with its separator at the end, the form in which the parser stores an
  // output directory.
  EXPECT_EQ(Write(At("out") + "/", "SONG"), std::nullopt);
  EXPECT_EQ(files.Read("SONG.RES"), kDefaultText);
  EXPECT_EQ(files.Read("out/SONG.RES"), kDefaultText);
  // There was no former file, so no backup appears beside the new one.
  EXPECT_EQ(files.List(), (std::vector<std::string>{"SONG.RES", "out"}));
}

TEST_F(ResponseFileWriteTest, FormerFileIsKeptWholeAsBackup) {
  // The length and the closing 0x1A show that the backup holds every byte, not just a first piece
  // or the text up to the end mark.
  const std::string former = "; an old file\r\n" + std::string(100000, 'x') + "\x1a";
  files.AddFile("song.res", former);
  files.AddFile("SONG.R$$", "an older backup");
  EXPECT_EQ(Write("", "SONG"), std::nullopt);
  // The former file is found although its case differs, and the new one takes over its spelling.
  // The older backup is replaced, not kept under another name.
  EXPECT_EQ(files.List(), (std::vector<std::string>{"SONG.R$$", "song.res"}));
  EXPECT_EQ(files.Read("song.res"), kDefaultText);
  EXPECT_EQ(files.Read("SONG.R$$"), former);
}

TEST_F(ResponseFileWriteTest, WildcardCharactersInTheSongNameAreNoPattern) {
  // As a pattern "A?B.RES" would match this file, which would then be backed up or overwritten.
  files.AddFile("AXB.RES", "keep");
  EXPECT_EQ(Write("", "A?B"), std::nullopt);
  EXPECT_EQ(files.List(), (std::vector<std::string>{"A?B.RES", "AXB.RES"}));
  EXPECT_EQ(files.Read("AXB.RES"), "keep");
}

TEST_F(ResponseFileWriteTest, WhatIsWrittenReadsBackTheSame) {
  ConversionSettings written;
  written.targets[kFm4] = {.volume = 255, .detune = -128, .delay = 0, .source = 2};
  written.targets[kFm5] = {
      .volume = 0, .detune = 127, .delay = 99, .source = 4, .extendedFm = true};
  written.targets[kFm6] = {.volume = 44, .detune = -1, .delay = 12, .source = 6};
  // Reading "/TA" back kills SSG channel 0, so the settings to compare with must have it killed
  // too.
  written.ssgKilled[0] = true;
  // The largest value is 21 * 12 = 252, which fits in eight bits, so every entry is different and
  // a shifted map would show.
  for (int n = 0; n < kVoiceMapSize; ++n) written.voiceMap[n] = static_cast<uint8_t>(n * 12);
  settings = written;
  ASSERT_EQ(Write("", "SONG"), std::nullopt);

  // Back to the defaults, so that the values compared below can come only from the file.
  settings = ConversionSettings{};
  ASSERT_EQ(Apply({"/@SONG"}), OptionOutcome::kApplied);
  // Only the groups that the file stores are compared; reading it also sets fields such as
  // responseFileName.
  EXPECT_EQ(settings.targets, written.targets);
  EXPECT_EQ(settings.ssgKilled, written.ssgKilled);
  EXPECT_EQ(settings.voiceMap, written.voiceMap);
}

// The error goes back to the driver, which reports it and ends with 8 (file_fault_test.cc).
TEST_F(ResponseFileWriteTest, FailedWriteGivesTheErrorAndKeepsTheFormerFile) {
  files.AddFile("Locked/SONG.RES", "former");
  // Writes go through the wrapper, while the checks below read the files underneath directly.
  FaultyFileSystem faulty(files);
  faulty.MakeReadOnly("Locked");
  const SettingsServices throughFaults{faulty, diagnostics, Charset::kUtf8};
  const std::optional<FileError> error = Write("LOCKED/", "SONG", throughFaults);
  ASSERT_TRUE(error.has_value());
  // The path in the error has the directory's spelling on disk, not the "LOCKED/" that was passed
  // in.
  EXPECT_EQ(error->path, "Locked/SONG.RES");
  EXPECT_EQ(error->reason, "Permission denied");
  EXPECT_EQ(diagnostics.str(), "");
  EXPECT_EQ(files.Read("Locked/SONG.RES"), "former");
  // Nothing else may stay behind in the directory, neither a backup nor a partly written file.
  EXPECT_EQ(files.List("Locked"), std::vector<std::string>{"SONG.RES"});
}

// Neither the response file nor its backup may be an input of the run: refused, and nothing of
// either changes.
TEST_F(ResponseFileWriteTest, ANameThatIsAnInputIsRefused) {
  // Both names are tried, because a write touches both: the former SONG.RES would become SONG.R$$
  // and replace a song of that name.
  for (const char* input : {"SONG.RES", "SONG.R$$"}) {
    SCOPED_TRACE(input);
    files.AddFile("SONG.RES", "former");
    files.AddFile("SONG.R$$", "a song");
    // Inputs are passed as identities taken from the open file, not as names.
    const std::optional<FileIdentity> identity = files.OpenForReading(input)->Identity();
    ASSERT_TRUE(identity.has_value());
    const FileIdentity inputs[] = {*identity};
    const std::optional<FileError> error = Write("", "SONG", services, inputs);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->reason, kLeadsToInput);
    EXPECT_EQ(files.Read("SONG.RES"), "former");
    EXPECT_EQ(files.Read("SONG.R$$"), "a song");
  }
}

}  // namespace
}  // namespace fmwiden::testing
