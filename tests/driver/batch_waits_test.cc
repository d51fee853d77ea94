// How a batch waits and how it ends early: a wait for keys that the screen does not show is said,
// a script that never answers is taken as N, a reader of the output that has gone ends the run
// quietly, and a break says how far the batch got. The built program on real files, under a real
// terminal where a user meets it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

using Names = std::vector<std::string>;

TEST(BatchWaitsTest, KeysThatNoMessageShowsAreSaidToBeAwaited) {
  TempDir dir;
  dir.Write("S1.KIV", DemoSong());
  dir.Write("S2.KIV", DemoSong());
  PtyTerminal run({.arguments = {"*.KIV", "/NM"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("/NM does not show")) << run.ScreenText();
  run.Send("y y ");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  EXPECT_EQ(dir.List(), (Names{"S1.KIV", "S2.KIV", "_1.KIV", "_2.KIV"}));
  // Said once, and not by a run that waits for nobody.
  const std::string screen = run.ScreenText();
  EXPECT_EQ(screen.find("/NM does not show"), screen.rfind("/NM does not show"));
  TempDir other;
  other.Write("S1.KIV", DemoSong());
  other.Write("S2.KIV", DemoSong());
  PtyTerminal quiet({.arguments = {"*.KIV", "/NM", "/P"}, .directory = other.path()});
  EXPECT_EQ(quiet.WaitForExit(), 0);
  EXPECT_EQ(quiet.ScreenText().find("/NM does not show"), std::string::npos);
}

// Keys that answer nothing, without end: each question is taken as N after a bounded number of
// them, as at the end of the input.
TEST(BatchWaitsTest, AScriptThatNeverAnswersIsTakenAsN) {
  for (const char* feed : {"\"$0\" S1 S2 < /dev/zero", "yes x | \"$0\" S1 S2"}) {
    SCOPED_TRACE(feed);
    TempDir dir;
    dir.Write("S1.KIV", DemoSong());
    dir.Write("S2.KIV", DemoSong().replace(0, 3, "tam"));  // 86 data: its own question
    const ProgramResult result = RunShell(dir.path(), feed);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(dir.List(), (Names{"S1.KIV", "S2.KIV"}));
    EXPECT_NE(result.err.find("fmwiden: S1.KIV: not converted: standard input sent no answer "
                              "to the question\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("fmwiden: S2.KIV: not converted: already 86 data; standard input "
                              "sent no answer to the question\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("fmwiden: standard input sent no answer (Y, N or Return) in 4096 "
                              "keys at a question: 2 files not converted"),
              std::string::npos)
        << result.err;
  }
}

// fmwiden ... | head: once the reader has gone the run ends without a word, a look with 0 and a
// conversion as the signal of a closed pipe ends other tools (141), no temporary file left.
TEST(BatchWaitsTest, AReaderThatHasGoneEndsTheRunQuietly) {
  TempDir dir;
  // More output than a pipe holds, so that the program is still writing when the reader goes.
  for (int i = 0; i < 1200; ++i) dir.Write("S" + std::to_string(1000 + i) + ".KIV", DemoSong());
  struct Case {
    std::string arguments;
    int exitCode;
  } cases[] = {
      {"--info '*'", 0},
      {"--json '*'", 0},
      {"--json-lines '*' /NM", 0},
      {"'*' /P", 141},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramResult result =
        RunShell(dir.path(),
                 "{ \"$0\" " + c.arguments + " 2>err; echo $? >code; } | head -c 100 >/dev/null");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.Read("code"), std::to_string(c.exitCode) + "\n");
    EXPECT_EQ(dir.Read("err"), "");
    for (const std::string& name : dir.List()) EXPECT_NE(name[0], '.') << name;
  }
}

TEST(BatchWaitsTest, ABreakInABatchSaysHowManyWereConverted) {
  TempDir dir;
  for (const char* name : {"S1.KIV", "S2.KIV", "S3.KIV"}) dir.Write(name, DemoSong());
  PtyTerminal run({.arguments = {"*.KIV"}, .directory = dir.path(), .rows = 40});
  ASSERT_TRUE(run.WaitForText("このデータを変換しますか")) << run.ScreenText();
  run.Send("y");
  ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();
  run.Signal(SIGINT);
  EXPECT_EQ(run.WaitForExit(), 255);
  EXPECT_NE(run.ScreenText().find("fmwiden: interrupted: 1 of 3 files converted"),
            std::string::npos)
      << run.ScreenText();
  EXPECT_EQ(dir.List(), (Names{"S1.KIV", "S2.KIV", "S3.KIV", "_1.KIV"}));
}

}  // namespace
}  // namespace fmwiden::testing
