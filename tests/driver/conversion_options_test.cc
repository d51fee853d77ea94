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

// A value that its setting cannot hold is taken as it always was, and said: the output is that of
// the value taken.
TEST(ConversionOptions, WrappedValuesAreSaidAndTakenAsBefore) {
  struct Case {
    Names options, same;  // `same` writes what `options` write, without a word
    std::string err;
  } cases[] = {
      {{"/D200"}, {"/D-56,-56,-56"}, "fmwiden: /D200: 200 is outside -128..127; taken as -56\n"},
      {{"/D5,-300"}, {"/D5,-44"}, "fmwiden: /D5,-300: -300 is outside -128..127; taken as -44\n"},
      {{"/V300,50"}, {"/V44,50"}, "fmwiden: /V300,50: 300 is outside 0..255; taken as 44\n"},
      {{"/E123"}, {"/E12"}, "fmwiden: /E123: 123 is outside 0..99; taken as 12\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    TempDir dir, other;
    dir.Write("SONG.KIV", DemoSong());
    other.Write("SONG.KIV", DemoSong());
    Names arguments = {"SONG.KIV"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = RunIn(dir.path(), arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, c.err);
    arguments = {"SONG.KIV"};
    arguments.insert(arguments.end(), c.same.begin(), c.same.end());
    const ProgramResult plain = RunIn(other.path(), arguments);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(dir.Read("_ONG.KIV"), other.Read("_ONG.KIV"));
  }
}

// /O with nothing after it, a space after the letter, a directory that is not there: 7, the
// screen's message as ever, and a line that says which token and why.
TEST(ConversionOptions, AnOutputDirectoryFaultIsSaidInALine) {
  struct Case {
    Names arguments;
    std::string err;
  } cases[] = {
      {{"SONG.KIV", "/O"}, "fmwiden: /O needs a directory right after it, as in /O/music/out\n"},
      {{"SONG.KIV", "-o", "/tmp"},
       "fmwiden: -o needs a directory right after it, as in -o/music/out\n"},
      {{"SONG.KIV", "/Ono/such/dir"}, "fmwiden: /Ono/such/dir: no such directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    const ProgramResult result = RunIn(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(result.err, c.err);
    EXPECT_NE(result.out.find("出力ディレクトリ指定が変です"), std::string::npos) << result.out;
    EXPECT_EQ(dir.List(), Names{"SONG.KIV"});
  }
}

}  // namespace
}  // namespace fmwiden::testing
