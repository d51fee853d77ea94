// The built program converting with options on the command line: the output's name and place,
// messages off, no key waits, and 86 data without the question.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(ConversionOptions, ChangedExtensionAndOutputDirectory) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  fs::create_directory(dir / "out");
  const ProgramResult result = RunIn(dir.path(), {"SONG.KIV", "/C", "/O" + (dir / "OUT").string()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "out"}));
  EXPECT_TRUE(dir.Exists("out/SONG.K86"));
}

TEST(ConversionOptions, AK86InputWithChangedExtensionIsNotConvertedOntoItself) {
  TempDir dir;
  dir.Write("SONG.K86", WithMagic(DemoSong(), "tam"));
  const ProgramResult result = RunIn(dir.path(), {"SONG.K86", "/C", "/X"});
  EXPECT_EQ(result.exitCode, 8) << result.out;
  EXPECT_EQ(dir.Read("SONG.K86"), WithMagic(DemoSong(), "tam"));
}

TEST(ConversionOptions, QuietRunsRefuse86DataWithoutAskingAndConvertItWithX) {
  TempDir dir;
  dir.Write("SONG.KIV", WithMagic(DemoSong(), "tam"));
  ProgramRun run;
  run.arguments = {"SONG.KIV", "/NM"};
  run.directory = dir.path();
  run.input = "y";
  const ProgramResult refused = testing::Run(run);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(dir.List(), Names{"SONG.KIV"});

  const ProgramResult converted = RunIn(dir.path(), {"SONG.KIV", "/NM", "/X"});
  EXPECT_EQ(converted.exitCode, 0);
  EXPECT_EQ(converted.out, "");
  EXPECT_TRUE(dir.Exists("_ONG.KIV"));
}

TEST(ConversionOptions, ABatchWithoutKeyWaitsConvertsEverySongUnasked) {
  TempDir dir;
  for (const char* name : {"SA.KIV", "SB.KIV"}) dir.Write(name, DemoSong());
  const ProgramResult result = RunIn(dir.path(), {"*.KIV", "/P"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(dir.List(), (Names{"SA.KIV", "SB.KIV", "_A.KIV", "_B.KIV"}));
  EXPECT_EQ(result.out.find("Hit Any Key"), std::string::npos);
}

TEST(ConversionOptions, TheReportNamesTheResponseFileThatWasRead) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("LIVE.RES", "/E0,0,0\r\n");
  const ProgramResult result = RunIn(dir.path(), {"SONG.KIV", "/@LIVE"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("\n(Resp. File  : LIVE.RES)\n"), std::string::npos) << result.out;
  EXPECT_TRUE(dir.Exists("_ONG.KIV"));
}

}  // namespace
}  // namespace fmwiden::testing
