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

TEST(PtyTerminalTest, ReportsASignalThatEndedTheProgram) {
  PtyTerminal run({.arguments = {"-c", "printf 'waiting'; exec cat"}, .program = "/bin/sh"});
  ASSERT_TRUE(run.WaitForText("waiting"));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace fmwiden::testing
