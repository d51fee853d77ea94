// Ctrl+C while the program waits for a key. Each case runs in a child process of its own: a break,
// once requested, stays requested for the rest of the process.
#include "console/posix/break_signal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "console/posix/key_reader.h"
#include "driver/program_exit.h"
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
        InstallBreakHandlers();
        std::raise(SIGINT);
        pty.Send("y");
        int code = 0;
        try {
          keys.ReadKey();
        } catch (const ProgramExit& exit) {
          code = exit.code;
        }
        keys.Restore();
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(kExitBreak), "");
}

}  // namespace
}  // namespace fmwiden
