// Ctrl+C while the program waits for a key. Each case runs in a child process of its own: a break,
// once requested, stays requested for the rest of the process.
#include "platform/posix/breaks.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "driver/exit_status.h"
#include "platform/posix/key_reader.h"
#include "platform/posix/terminal_events.h"
#include "support/pty_terminal.h"

namespace fmwiden {
namespace {

// A break that lands after the last look at the flag but before the wait has begun (the moment
// between showing a question and waiting for its answer) must end the wait, not sit until the
// next key and then let that key through.
TEST(BreakSignalTest, ABreakJustBeforeTheWaitForAKeyEndsTheProgram) {
  EXPECT_EXIT(
      {
        testing::PtyPair pty;
        KeyReader keys(pty.slave());
        InstallBreakHandlers(kExitBreak);
        std::raise(SIGINT);
        pty.Send("y");
        int code = ExitCodeIfEnded([&] { keys.ReadKey(); }).value_or(0);
        keys.Restore();
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(kExitBreak), "");
}

// Ctrl+Z, fg and a change of size that land just before the wait for a key are handed to the
// console before the wait goes on, not left until the next key.
TEST(BreakSignalTest, ATerminalEventJustBeforeTheWaitIsTakenUpAtOnce) {
  EXPECT_EXIT(
      {
        testing::PtyPair pty;
        KeyReader keys(pty.slave());
        InstallBreakHandlers(kExitBreak);
        InstallTerminalEventHandlers();
        std::raise(SIGWINCH);
        std::raise(SIGCONT);
        TerminalSignals seen;
        std::optional<Key> key = keys.ReadKey([&] {
          seen = TakeTerminalSignals();
          pty.Send("y");
        });
        keys.Restore();
        std::_Exit(seen.resized && seen.resumed && !seen.stop && key && key->scan == scan::kY ? 0
                                                                                              : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A second Ctrl+C while the first is still being acted on ends the process at once, without
// unwinding; the terminal must still get its modes back, or the user's shell is left without
// echo.
TEST(BreakSignalTest, ASecondBreakEndsAtOnceAndGivesTheTerminalItsModesBack) {
  testing::PtyPair pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  EXPECT_EXIT(
      {
        KeyReader keys(pty.slave());
        InstallBreakHandlers(kExitBreak);
        pty.Send("y");
        keys.ReadKey();  // single keys without echo from here on
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitBreak), "");
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

}  // namespace
}  // namespace fmwiden
