// Several file names, name collisions, the warnings and the summary on standard error, the size
// question with copies of SSG parts, hidden and Shift-JIS names, and piped answers: the built
// program on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/converted_song.h"
#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr std::string_view kConverting = " を８６データに変換中です";

// The demo song with a trailing part of its own, which its output carries.
std::string OtherSong() {
  return DemoSong() + "other";
}

ProgramResult RunWith(const fs::path& directory, std::vector<std::string> arguments,
                      std::string input = "") {
  return fmwiden::testing::Run(
      {.arguments = std::move(arguments), .directory = directory, .input = input});
}

// The names of the files converted, in the order of their "converting" lines.
Names ConvertedInOrder(const std::string& out, const TempDir& dir) {
  Names names;
  const std::string prefix = "   " + dir.str() + "/";
  for (size_t at = out.find(kConverting); at != std::string::npos;
       at = out.find(kConverting, at + 1)) {
    const size_t start = out.rfind(prefix, at) + prefix.size();
    names.push_back(out.substr(start, at - start));
  }
  return names;
}

TEST(FileNamesTest, EveryNameIsConvertedInTheOrderGivenAndOnce) {
  struct Case {
    Names arguments;
    Names converted;
  } cases[] = {
      {{"SC.KIV", "SA.KIV"}, {"SC.KIV", "SA.KIV"}},
      {{"S?.KIV"}, {"SA.KIV", "SB.KIV", "SC.KIV"}},  // a pattern's matches sorted
      {{"SC", "S*", "sa.kiv"}, {"SC.KIV", "SA.KIV", "SB.KIV"}},
      {{"/@LIST", "SB"}, {"SC.KIV", "SA.KIV", "SB.KIV"}},  // names of a response file too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    TempDir dir;
    for (const char* name : {"SA.KIV", "SB.KIV", "SC.KIV"}) dir.Write(name, DemoSong());
    dir.Write("LIST.RES", "SC SA\r\n");
    Names arguments = c.arguments;
    arguments.push_back("/P");
    const ProgramResult result = RunWith(dir.path(), arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ConvertedInOrder(result.out, dir), c.converted);
    for (const std::string& name : c.converted) {
      EXPECT_EQ(dir.Read("_" + name.substr(1)), ConvertedText(DemoSong())) << name;
    }
  }
}

TEST(FileNamesTest, TwoNamesMakeARunOfSeveralFiles) {
  TempDir dir;
  for (const char* name : {"SA.KIV", "SB.KIV"}) dir.Write(name, DemoSong());
  dir.Write("SB.RES", "/V50");
  dir.Write("SA.RES", "/V60");
  // /@ alone after SB reads SB.RES; /A opens no editor for two files; the question of each file
  // is asked; /R names its file after the last file of the run.
  const ProgramResult result = RunWith(dir.path(), {"SB", "/@", "SA", "/A", "/R"}, "y\ny\n");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("(Resp. File  : SB.RES)"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("SA.RES)"), std::string::npos);
  EXPECT_NE(result.out.find("このデータを変換しますか"), std::string::npos);
  EXPECT_NE(dir.Read("SA.RES").find("/V50,50,50"), std::string::npos);
  EXPECT_EQ(dir.Read("SA.R$$"), "/V60");
  EXPECT_EQ(ConvertedInOrder(result.out, dir), (Names{"SB.KIV", "SA.KIV"}));
}

TEST(FileNamesTest, AnOutputWrittenEarlierInTheRunIsNeverReplaced) {
  struct Case {
    std::string first, second;  // in the order converted
    std::string output;
    std::string remedy;  // where /C keeps them apart
  } cases[] = {
      {"X1.KIV", "Y1.KIV", "_1.KIV", "; /C names each output after its whole input (.K86)"},
      {"桜.KIV", "雪.KIV", "_.KIV", "; /C names each output after its whole input (.K86)"},
      // One name to the case-blind look-up, under .K86 too.
      {"SONG.KIV", "song.kiv", "_ONG.KIV", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    for (bool quiet : {false, true}) {
      TempDir dir;
      dir.Write(c.first, DemoSong());
      dir.Write(c.second, OtherSong());
      Names arguments = {"*.KIV", "/P"};
      if (quiet) arguments.push_back("/NM");
      const ProgramResult result = RunWith(dir.path(), arguments);
      EXPECT_EQ(result.exitCode, 8) << result.out;
      Names expected{c.first, c.second, c.output};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(dir.List(), expected);
      EXPECT_EQ(dir.Read(c.output), ConvertedText(DemoSong()));
      const std::string first = dir.str() + "/" + c.first;
      const std::string second = dir.str() + "/" + c.second;
      // With messages or without, the file is named on standard error.
      EXPECT_NE(result.err.find("fmwiden: " + c.second + ": failed: its output " + dir.str() + "/" +
                                c.output + " was already written from " + first + " in this run" +
                                c.remedy + "\n"),
                std::string::npos)
          << result.err;
      if (!quiet) {
        EXPECT_NE(result.out.find("   Filename : " + second +
                                  "\n\n   出力ファイル名が、先に変換した次のファイルと同じです\n"
                                  "   " +
                                  first + "\n"),
                  std::string::npos)
            << result.out;
      }
      EXPECT_NE(result.err.find("2 files: 1 converted, 0 not converted, 0 refused, 1 failed"),
                std::string::npos);
    }
  }
}

TEST(FileNamesTest, WhatTheRunPassesOverIsToldOnceEach) {
  struct Case {
    Names arguments;
    std::string err;
    int exitCode;
  } cases[] = {
      {{"SONG", "/Z", "/Z"}, "fmwiden: /Z is no option; ignored\n", 0},
      {{"-frobnicate", "SONG"}, "fmwiden: -frobnicate is no option; ignored\n", 0},
      {{"SONG", "/E1O"},
       "fmwiden: /E1O is malformed; what does not fit the option is ignored\n",
       0},
      {{"SONG", "/@NOPE"},
       "fmwiden: response file NOPE.RES not found (looked for NOPE.RES); /@ ignored\n",
       0},
      {{"SONG", "MISSING"}, "fmwiden: no file matches MISSING.KIV\n", 0},
      {{"NOPE"}, "fmwiden: no file matches NOPE.KIV\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    const ProgramResult result = RunWith(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    EXPECT_EQ(result.err, c.err);
    // A warning changes nothing of the output (/E1O sets a delay of 1, which it holds).
    if (c.exitCode == 0 && c.arguments.back() != "/E1O") {
      EXPECT_EQ(dir.Read("_ONG.KIV"), ConvertedText(DemoSong()));
    }
  }
}

TEST(FileNamesTest, TheResponseDirectoryIsNamedWhereItWasLookedIn) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  fs::create_directory(dir / "res");
  const ProgramResult result =
      fmwiden::testing::Run({.arguments = {"SONG", "/@NOPE"},
                             .directory = dir.path(),
                             .environment = {{"RES", dir.str() + "/res"}}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "fmwiden: response file NOPE.RES not found (looked for NOPE.RES, " +
                            dir.str() + "/res/NOPE.RES); /@ ignored\n");
}

TEST(FileNamesTest, WarningsStandBelowTheLastScreen) {
  TempDir dir;
  PtyTerminal run({.arguments = {"NOTHERE", "/Z"}, .directory = dir.path(), .rows = 40});
  EXPECT_EQ(run.WaitForExit(), 6);
  EXPECT_EQ(run.RowText(4), "   ファイルがみつかりません・・・");
  int warning = -1;
  for (int row = 0; row < 40; ++row) {
    if (run.RowText(row).starts_with("fmwiden: /Z is no option; ignored")) warning = row;
  }
  EXPECT_GT(warning, 4) << run.ScreenText();
  EXPECT_EQ(run.RowText(warning + 1), "fmwiden: no file matches NOTHERE.KIV");
}

TEST(FileNamesTest, ABatchEndsWithItsSummary) {
  struct Case {
    Names names;  // S1 to S5: a demo song, a cut one ("cut"), one that is not a song ("text")
    std::string input;
    std::string summary;
  } cases[] = {
      // Each file not converted is named first, then the summary.
      {{"song", "song", "cut", "song", "song"},
       "y\nn\ny\ny\n",
       "fmwiden: S2.KIV: not converted: answered N\n"
       "fmwiden: S3.KIV: refused: damaged (the file is shorter than its header says)\n"
       "fmwiden: 5 files: 3 converted, 1 not converted, 1 refused (1 damaged), 0 failed\n"},
      {{"text", "cut", "text"},
       "",
       "fmwiden: S1.KIV: refused: not a KIV song file\n"
       "fmwiden: S2.KIV: refused: damaged (the file is shorter than its header says)\n"
       "fmwiden: S3.KIV: refused: not a KIV song file\n"
       "fmwiden: 3 files: 0 converted, 0 not converted, 3 refused "
       "(2 not a song, 1 damaged), 0 failed\n"},
      // Every kind is named, the commonest first; a tie in the order met.
      {{"cut", "text"},
       "",
       "fmwiden: S1.KIV: refused: damaged (the file is shorter than its header says)\n"
       "fmwiden: S2.KIV: refused: not a KIV song file\n"
       "fmwiden: 2 files: 0 converted, 0 not converted, 2 refused (1 damaged, 1 not a song), "
       "0 failed\n"},
      {{"text", "cut"},
       "",
       "fmwiden: S1.KIV: refused: not a KIV song file\n"
       "fmwiden: S2.KIV: refused: damaged (the file is shorter than its header says)\n"
       "fmwiden: 2 files: 0 converted, 0 not converted, 2 refused (1 not a song, 1 damaged), "
       "0 failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    TempDir dir;
    for (size_t i = 0; i < c.names.size(); ++i) {
      const std::string& kind = c.names[i];
      dir.Write("S" + std::to_string(i + 1) + ".KIV", kind == "song"  ? DemoSong()
                                                      : kind == "cut" ? DemoSong().substr(0, 80)
                                                                      : "text");
    }
    const ProgramResult result = RunWith(dir.path(), {"*.KIV"}, c.input);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, c.summary);
  }
}

// The generator's songs of 56880 and 56900 bytes become outputs of 65517 and 65540 bytes with
// the default /T, while their estimate S stays near 64400: the output itself asks. /T4,5,6 asks by
// S', which counts the copies of the SSG parts.
TEST(FileNamesTest, TheSizeQuestionWeighsTheEstimatesAndTheOutput) {
  TempDir dir;
  for (const char* size : {"56880", "56900", "57344"}) {
    ProgramRun make{
        .arguments = {"sized", size, "1", (dir / ("S" + std::string(size) + ".KIV")).string()},
        .program = FMWIDEN_SONGGEN};
    ASSERT_EQ(fmwiden::testing::Run(make).exitCode, 0);
  }
  struct Case {
    Names arguments;
    std::string input;
    int exitCode;
    std::string magic;  // of the output; empty: none written
  } cases[] = {
      {{"S56880", "/NM"}, "", 0, "tam"},
      {{"S56900", "/NM"}, "", 2, ""},
      {{"S57344", "/NM"}, "", 2, ""},
      {{"S57344"}, "n\n", 2, ""},
      {{"S57344"}, "y\n", 0, "K86"},
      {{"S56880", "/T4,5,6", "/NM"}, "", 2, ""},
      {{"S56880", "/T4,5,6"}, "y\n", 0, "K86"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& argument : c.arguments) what += argument + " ";
    SCOPED_TRACE(what + c.input);
    const std::string output = "_" + c.arguments[0].substr(1) + ".KIV";
    fs::remove(dir / output);
    const ProgramResult result = RunWith(dir.path(), c.arguments, c.input);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    EXPECT_EQ(dir.Exists(output), !c.magic.empty());
    if (!c.magic.empty()) {
      EXPECT_EQ(dir.Read(output).substr(0, 3), c.magic);
    }
  }
}

TEST(FileNamesTest, AHiddenNameIsFoundWhenNamedExactly) {
  TempDir dir;
  dir.Write(".intro.kiv", DemoSong());
  EXPECT_EQ(RunWith(dir.path(), {"*.kiv"}).exitCode, 6);
  EXPECT_EQ(RunWith(dir.path(), {"?intro.kiv"}).exitCode, 6);
  EXPECT_EQ(RunWith(dir.path(), {".intro.kiv"}).exitCode, 0);
  EXPECT_EQ(dir.Read("_intro.kiv"), ConvertedText(DemoSong()));
}

TEST(FileNamesTest, PipedLinesAnswerOneQuestionEach) {
  TempDir dir;
  for (const char* name : {"SA.KIV", "SB.KIV", "SC.KIV"}) dir.Write(name, DemoSong());
  const ProgramResult result = RunWith(dir.path(), {"*.KIV"}, "y\ny\ny\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(dir.List(), (Names{"SA.KIV", "SB.KIV", "SC.KIV", "_A.KIV", "_B.KIV", "_C.KIV"}));
  EXPECT_EQ(result.out.find("Hit Any Key"), std::string::npos);
  // A line's rest goes with its answer, CR LF lines included.
  TempDir other;
  for (const char* name : {"SA.KIV", "SB.KIV", "SC.KIV"}) other.Write(name, DemoSong());
  const ProgramResult crlf = RunWith(other.path(), {"*.KIV"}, "no thanks\r\nyes\r\n\r\n");
  EXPECT_EQ(crlf.err,
            "fmwiden: SA.KIV: not converted: answered N\n"
            "fmwiden: 3 files: 2 converted, 1 not converted, 0 refused, 0 failed\n");
}

TEST(FileNamesTest, AShiftJisNameIsOneCharacterAtATime) {
  struct Case {
    std::string input, output;
    std::string shown;  // in the messages; empty: not looked at
  } cases[] = {
      {"\x8B\xC8\x83\x66.KIV", "_\x83\x66.KIV", "曲デ.KIV"},
      {"\x8B\xC8\x83\x5C.KIV", "_\x83\x5C.KIV", "曲ソ.KIV"},  // 5C is no separator in it
      {"\xFF\xFE.KIV", "_\xFE.KIV", ""},                      // neither encoding: bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    dir.Write(c.input, DemoSong());
    const ProgramResult result = RunWith(dir.path(), {"*.KIV"});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(dir.List(), (Names{c.output, c.input}));
    EXPECT_EQ(dir.Read(c.output), ConvertedText(DemoSong()));
    if (!c.shown.empty()) {
      EXPECT_NE(result.out.find(" Source      : " + dir.str() + "/" + c.shown), std::string::npos)
          << result.out;
    }
  }
}

// /A does nothing in a run of several files, which is said as for other options that do nothing.
TEST(FileNamesTest, TheEditorOptionInABatchIsSaidToBeIgnored) {
  TempDir dir;
  for (const char* name : {"SA.KIV", "SB.KIV"}) dir.Write(name, DemoSong());
  const ProgramResult result = RunWith(dir.path(), {"*.KIV", "/A", "/P"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err,
            "fmwiden: /A opens the editor for a single file only; ignored for these 2 files\n"
            "fmwiden: 2 files: 2 converted, 0 not converted, 0 refused, 0 failed\n");
}

}  // namespace
}  // namespace fmwiden::testing
