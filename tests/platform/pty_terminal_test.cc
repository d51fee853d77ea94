#include "support/pty_terminal.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace fmwiden::testing {
namespace {

// The harness that the end-to-end tests of every room stand on, tried on a shell script.
TEST(PtyTerminalTest, RunsAProgramUnderATerminalAndTypesForIt) {
  PtyTerminal run({.arguments = {"-c",
                                 "printf '\\033[?25l\\033[33mready\\033[m %s\\n' \"$TERM\"; "
                                 "read answer; printf '\\033[?25hgot %s\\n' \"$answer\"; exit 3"},
                   .program = "/bin/sh"});
  ASSERT_TRUE(run.WaitForText("ready xterm-256color")) << run.ScreenText();
  EXPECT_EQ(run.CellAt(0, 0).foreground, 3);
  EXPECT_EQ(run.CellAt(6, 0).foreground, -1);
  EXPECT_FALSE(run.CursorVisible());
  run.Send("yes\r");
  ASSERT_TRUE(run.WaitForText("got yes")) << run.ScreenText();
  EXPECT_EQ(run.WaitForExit(), 3);
  EXPECT_TRUE(run.CursorVisible());
  EXPECT_EQ(run.CursorPosition(), (std::pair{0, 3}));
}

// What a program wrote stays in its output's text after the screen has moved on: a wide character
// placed with a cursor move after it still stands beside the next, an OSC is left out too.
TEST(PtyTerminalTest, TheOutputsTextKeepsWhatTheScreenNoLongerShows) {
  PtyTerminal run({.arguments = {"-c",
                                 "printf '\\345\\244\\211\\033[1;3H\\346\\217\\233 once\\n'; "
                                 "printf '\\033]0;title\\007\\033[2J\\033[Hgone'; exec cat"},
                   .program = "/bin/sh"});
  ASSERT_TRUE(run.WaitForOutput("gone")) << run.ScreenText();
  EXPECT_FALSE(run.terminal().Shows("once")) << run.ScreenText();
  EXPECT_EQ(run.TimesWritten("変換 once"), 1u);
  EXPECT_EQ(run.TimesWritten("title"), 0u);
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM);
}

TEST(PtyTerminalTest, ReportsASignalThatEndedTheProgram) {
  PtyTerminal run({.arguments = {"-c", "printf 'waiting'; exec cat"}, .program = "/bin/sh"});
  ASSERT_TRUE(run.WaitForText("waiting"));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace fmwiden::testing
