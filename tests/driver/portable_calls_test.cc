// The portable build (FMWIDEN_PORTABLE_POSIX) makes none of Linux's own calls, so that what it
// does on Linux is what macOS and the BSDs do: a batch under a real terminal, traced by strace,
// with outputs that are there already, a question answered and the response file of /R.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

TEST(PortableCalls, ABatchMakesNoneOfLinuxsOwnCalls) {
  if (!FMWIDEN_PORTABLE_POSIX) GTEST_SKIP() << "only the portable build keeps to POSIX's calls";
  if (std::string(FMWIDEN_STRACE).empty()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  fs::create_directory(dir / "out");
  dir.Write("SONGA.KIV", DemoSong());
  dir.Write("SONGB.KIV", DemoSong());
  ASSERT_EQ(RunIn(dir.path(), {"S*.KIV", "/Oout", "/NM", "/P"}).exitCode, 0);
  fs::copy_file(dir / "out/_ONGA.KIV", dir / "SONGC.KIV");  // 86 data: asked about

  const std::string trace = (dir / "trace").string();
  PtyTerminal run(
      {.arguments = {"-f", "-qq", "-o", trace, FMWIDEN_BINARY, "S*.KIV", "/Oout", "/P", "/R"},
       .directory = dir.path(),
       .program = FMWIDEN_STRACE});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  run.Send("y");
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  ASSERT_TRUE(dir.Exists("out/_ONGC.KIV"));
  ASSERT_TRUE(dir.Exists("out/SONGC.RES"));

  // glibc makes fstat of newfstatat with AT_EMPTY_PATH: that is the C library's own way, not
  // the program's call. A call that another thread's cut in two ends on a line of its own.
  std::istringstream calls(ReadFile(trace));
  for (std::string call; std::getline(calls, call);) {
    for (const char* linuxOnly : {"inotify_", "ppoll(", "O_TMPFILE", "AT_EMPTY_PATH", "O_PATH",
                                  "/proc/", "RENAME_NOREPLACE", "RENAME_EXCHANGE"}) {
      if (call.find(linuxOnly) == std::string::npos) continue;
      if (linuxOnly == std::string_view("AT_EMPTY_PATH") &&
          (call.find("newfstatat(") != std::string::npos ||
           call.find("<... newfstatat resumed>") != std::string::npos)) {
        continue;
      }
      ADD_FAILURE() << linuxOnly << ": " << call;
    }
  }
}

}  // namespace
}  // namespace fmwiden::testing
