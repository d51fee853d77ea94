// Options and response files as a user meets them: the built program on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBadOutputDirectory = "   出力ディレクトリ指定が変です・・・\n\n\n";

TEST(SettingsProgramTest, MissingOutputDirectoryEndsWith7BeforeAnythingIsWritten) {
  TempDir dir;
  dir.Write("SONG.KIV", "not a song");
  dir.Write("plain", "x");
  for (auto args : {std::vector<std::string>{"SONG", "/Omissing"},
                    std::vector<std::string>{"/NM", "-oplain", "SONG"}}) {
    ProgramResult result = RunIn(dir.path(), args);
    EXPECT_EQ(result.exitCode, 7) << args[1];
    EXPECT_TRUE(result.out.ends_with(kBadOutputDirectory)) << result.out;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"SONG.KIV", "plain"}));
  }
}

TEST(SettingsProgramTest, ResponseFileFromTheResponseDirectory) {
  // /! in the file shows that it was read: the run ends with 103 at once.
  TempDir dir;
  dir.Write("first/QUIT.RES", "; ends the run\r\n/!\r\n");
  dir.Write("second/LATER.RES", "/!\r\n");
  std::string res = (dir / "First").string() + ";" + (dir / "second").string();
  auto run = [&](std::string option) {
    ProgramRun program;
    program.arguments = {"NOTHERE", option};
    program.directory = dir.path();
    program.environment = {{"RES", res}};
    return fmwiden::testing::Run(program).exitCode;
  };
  EXPECT_EQ(run("/@quit"), 103);
  EXPECT_EQ(run("/@LATER"), 6);
  EXPECT_EQ(run("/@first/quit"), 103);
}

// Settings written with /R and read back with /@ in a second run come out the same, and so
// does the converted song.
TEST(SettingsProgramTest, WrittenResponseFileRestoresTheSettings) {
  TempDir dir;
  fs::copy_file(fs::path(FMWIDEN_SOURCE_DIR) / "examples" / "DEMO.KIV", dir / "DEMO.KIV");
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "second");

  ProgramResult first = RunIn(dir.path(), {"DEMO.KIV", "/D5,-2", "/E10,20,30", "/V80,,60",
                                           "/T2,A,6", "/S3-44,25-9", "/Ofirst", "/R", "/NM"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string written = dir.Read("first/DEMO.RES");
  EXPECT_EQ(written,
            ";\r\n"
            "; DEMO.KIV Response File for FMWiden\r\n"
            ";\r\n"
            "/D5,-2,2\r\n"
            "/E10,20,30\r\n"
            "/V80,80,60\r\n"
            "/T2,A,6\r\n"
            "/S0-183,1-19,2-19,3-44,4-19,5-214,6-219,7-220,8-195,9-215,10-102\r\n"
            "/S11-102,12-102,13-102,14-102,15-102,16-102,17-102,18-102,19-102,20-102,21-9\r\n"
            "\x1a");

  ProgramResult second = RunIn(dir.path(), {"/@FIRST/demo", "demo.kiv", "/OSECOND", "/R", "/NM"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(dir.Read("second/DEMO.RES"), written);

  std::vector<std::string> songs;
  for (const auto& entry : fs::directory_iterator(dir / "first")) {
    std::string name = entry.path().filename().string();
    if (name == "DEMO.RES") continue;
    songs.push_back(name);
    EXPECT_EQ(dir.Read("second/" + name), dir.Read("first/" + name)) << name;
  }
  EXPECT_EQ(songs.size(), 1u);
}

// "/@" alone finds what /R wrote into the /O before it: after the song's own directory, before
// RES; an /O after it is not looked in.
TEST(SettingsProgramTest, LoneResponseOptionLooksInTheOutputDirectoryGivenBeforeIt) {
  TempDir dir;
  dir.Write("work/DISK1/SONG021.KIV", DemoSong());
  fs::create_directories(dir / "out");
  const fs::path work = dir / "work";
  ProgramResult tuned = RunIn(work, {"DISK1/SONG021", "/E20", "/O../out", "/R"});
  ASSERT_EQ(tuned.exitCode, 0) << tuned.err;
  const std::string tunedSong = dir.Read("out/_ONG021.KIV");
  ASSERT_TRUE(dir.Exists("out/SONG021.RES"));

  ProgramResult again = RunIn(work, {"DISK1/SONG021", "/O../out", "/@"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(dir.Read("out/_ONG021.KIV"), tunedSong);

  ProgramResult after = RunIn(work, {"DISK1/SONG021", "/@", "/O../out"});
  EXPECT_EQ(after.err,
            "fmwiden: response file SONG021.RES not found (looked for DISK1/SONG021.RES); /@ "
            "ignored\n");
  EXPECT_NE(dir.Read("out/_ONG021.KIV"), tunedSong);

  // The song's own directory comes first: its file ends the run at once.
  dir.Write("work/DISK1/SONG021.RES", "/!\r\n");
  EXPECT_EQ(RunIn(work, {"DISK1/SONG021", "/O../out", "/@"}).exitCode, 103);
}

// What a response file passes over is said: a name with wildcards is not read, and a line cut at
// its 127th character names its line.
TEST(SettingsProgramTest, WhatAResponseFilePassesOverIsSaid) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("WILD.RES", "/E9\r\n");
  // Line 2 ends within its 127 characters; line 3 puts its /@NEST past them, which leaves "/" of
  // it; line 4 puts blanks alone there, which count for nothing.
  dir.Write("LONG.RES", ";\r\n/E3\r\n/V90" + std::string(122, ' ') + "/@NEST\r\n/V80" +
                            std::string(130, ' ') + "\r\n");
  dir.Write("NEST.RES", "/!\r\n");
  struct Case {
    std::string option, err;
  } cases[] = {
      {"/@WIL*", "fmwiden: WIL*.RES not read: a response file is named without wildcards\n"},
      {"/@LONG",
       "fmwiden: LONG.RES: line 3 is longer than 127 characters; the rest of it is ignored\n"
       "fmwiden: / is no option; ignored\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const ProgramResult result = RunIn(dir.path(), {"SONG", c.option, "/NM"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
}  // namespace fmwiden::testing
