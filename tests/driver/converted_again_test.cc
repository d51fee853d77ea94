// Converted songs fed back, with the built program on real files: an output converts again as the
// song it came from would, after the question about 86 data; an output that is damaged stays
// refused, with what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The program's output for SONG.KIV holding song, with the options given, messages off.
std::string Converted(const std::string& song, const Names& options) {
  TempDir dir;
  dir.Write("SONG.KIV", song);
  Names arguments = {"SONG.KIV", "/NM", "/X"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ProgramResult result = RunIn(dir.path(), arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return dir.Exists("_ONG.KIV") ? dir.Read("_ONG.KIV") : "";
}

std::string GeneratedSong(const char* size, const char* seed) {
  TempDir dir;
  const ProgramRun make{.arguments = {"sized", size, seed, (dir / "SONG.KIV").string()},
                        .program = FMWIDEN_SONGGEN};
  EXPECT_EQ(fmwiden::testing::Run(make).exitCode, 0);
  return dir.Read("SONG.KIV");
}

// For a song whose six channels all hold data, converting it with A and then the output with B
// gives, byte for byte, what converting it with B alone gives, when A silences no SSG part.
TEST(ConvertedAgain, AnOutputConvertsAsItsSongWould) {
  const std::vector<Names> firsts = {
      {}, {"/T3,2,1", "/E0", "/V50"}, {"/T4,5,6", "/D5,-2"}, {"/T2"}, {"/T6", "/S2-77"}};
  const std::vector<Names> seconds = {
      {}, {"/TA,B,C"}, {"/T6,1", "/E99,0,7", "/V250"}, {"/T1", "/D-128", "/S2-77,30-9"}};
  for (const auto& [size, seed] : {std::pair{"1024", "1"}, {"4000", "7"}, {"12000", "23"}}) {
    const std::string song = GeneratedSong(size, seed);
    std::vector<std::string> alone;
    for (const Names& second : seconds) alone.push_back(Converted(song, second));
    for (const Names& first : firsts) {
      const std::string output = Converted(song, first);
      ASSERT_EQ(output.substr(0, 3), "tam");
      for (size_t b = 0; b < seconds.size(); ++b) {
        SCOPED_TRACE(std::string(size) + " bytes, seed " + seed + ": " +
                     (first.empty() ? "defaults" : first[0]) + " then " +
                     (seconds[b].empty() ? "defaults" : seconds[b][0]));
        EXPECT_TRUE(Converted(output, seconds[b]) == alone[b]);
      }
    }
  }
}

// The question about 86 data comes first for an output that can be converted; a damaged one is
// refused before it, with its reason.
TEST(ConvertedAgain, TheQuestionComesFirstAndADamagedOutputStaysRefused) {
  const std::string output = Converted(DemoSong(), {});
  const size_t fm1Label = 63 + 12 + 10;  // the demo's preamble is 12 bytes
  ASSERT_EQ(static_cast<uint8_t>(output[fm1Label]), 0x8D);
  std::string narrower = output;
  narrower[fm1Label + 3] = 8;
  const std::string cut = output.substr(0, output.size() - 30);  // into FM6
  struct Case {
    const char* what;
    std::string song;
    Names options;
    std::string input;
    int exitCode;
    bool asked;
    std::string told;
  } cases[] = {
      {"answered Y", output, {}, "y\n", 0, true, "８６データに変換しました"},
      {"answered N", output, {}, "n\n", 3, true, "このファイルは変換しませんでした"},
      {"without messages", output, {"/NM"}, "", 3, false, ""},
      {"with /X", output, {"/X"}, "", 0, false, "８６データに変換しました"},
      {"a label command of 8 entries",
       narrower,
       {},
       "y\n",
       1,
       false,
       "ラベルのチャンネル数がヘッダと違います"},
      {"cut inside FM6", cut, {"/X"}, "", 1, false, "ファイルがヘッダの示す長さより短いです"},
      {"cut inside FM6, TaM",
       "TaM" + cut.substr(3),
       {},
       "y\n",
       1,
       false,
       "ファイルがヘッダの示す長さより短いです"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("AGAIN.KIV", c.song);
    Names arguments = {"AGAIN.KIV"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result =
        fmwiden::testing::Run({.arguments = arguments, .directory = dir.path(), .input = c.input});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    EXPECT_EQ(result.out.find("元が８６データです") != std::string::npos, c.asked) << result.out;
    if (!c.told.empty()) {
      EXPECT_NE(result.out.find(c.told), std::string::npos) << result.out;
    }
    EXPECT_EQ(dir.Exists("_GAIN.KIV"), c.exitCode == 0);
    if (c.exitCode == 0) {
      EXPECT_EQ(dir.Read("_GAIN.KIV"), output);
    }
  }
}

}  // namespace
}  // namespace fmwiden::testing
