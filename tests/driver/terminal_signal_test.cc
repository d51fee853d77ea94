// Ctrl+C sent as a signal to the program under a real terminal: at a question, at the pause
// between files, in the editor and in the middle of writing an output. Whenever it lands the run
// ends with 255, the terminal is as the program found it (cursor visible, attributes off, its
// modes back) and no partial output exists.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

void ExpectEndedByBreak(PtyTerminal& run, int exitCode = 255) {
  EXPECT_EQ(run.WaitForExit(), exitCode) << run.ScreenText();
  EXPECT_TRUE(run.CursorVisible());
  EXPECT_TRUE(run.PenIsPlain());
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalSignalTest, CtrlCWhileTheProgramWaitsForTheUser) {
  struct Case {
    const char* where;
    Names songs;
    std::string magic;
    std::vector<std::string> arguments;
    std::function<void(PtyTerminal&)> reach;  // until the program waits
    Names after;
  } cases[] = {
      {"at the question about 86 data",
       {"SONG.KIV"},
       "tam",
       {"SONG.KIV"},
       [](PtyTerminal& run) { ASSERT_TRUE(run.WaitForText("それでも変換しますか")); },
       {"SONG.KIV"}},
      {"at the pause after a file of a batch",
       {"SONG1.KIV", "SONG2.KIV"},
       "KIv",
       {"SONG*.KIV"},
       [](PtyTerminal& run) {
         ASSERT_TRUE(run.WaitForText("このデータを変換しますか")) << run.ScreenText();
         run.Send("y");
         ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();
       },
       {"SONG1.KIV", "SONG2.KIV", "_ONG1.KIV"}},
      {"in the editor",
       {"SONG.KIV"},
       "KIv",
       {"/A", "SONG.KIV"},
       [](PtyTerminal& run) { ASSERT_TRUE(run.WaitForText("デチューン変化")) << run.ScreenText(); },
       {"SONG.KIV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    for (const std::string& song : c.songs) dir.Write(song, DemoSong().replace(0, 3, c.magic));
    PtyTerminal run({.arguments = c.arguments, .directory = dir.path()});
    c.reach(run);
    run.Signal(SIGINT);
    ExpectEndedByBreak(run);
    EXPECT_EQ(dir.List(), c.after);
  }
}

// The other signals that end a program end it as Ctrl+C does, with 128 + their number.
TEST(TerminalSignalTest, TerminationSignalsRestoreTheTerminalToo) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signalNumber);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong().replace(0, 3, "tam"));
    PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
    ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
    run.Signal(signalNumber);
    ExpectEndedByBreak(run, 128 + signalNumber);
    EXPECT_EQ(dir.List(), Names{"SONG.KIV"});
  }
}

// The song carries a trailing part of 1 GiB, a hole in the file that costs no disk, so that its
// copy in pieces is still going on when the signal comes.
TEST(TerminalSignalTest, CtrlCWhileAnOutputIsWrittenLeavesTheOlderOutput) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  fs::resize_file(dir / "SONG.KIV", uint64_t{1} << 30);
  dir.Write("_ONG.KIV", "the older output");
  PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("変換中")) << run.ScreenText();

  // The output goes to a file without a name until it is complete: the program holds it open
  // in the song's directory.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const fs::path descriptors = "/proc/" + std::to_string(run.pid()) + "/fd";
  auto writing = [&] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (target.starts_with(dir.str() + "/") && target.ends_with("(deleted)")) return true;
    }
    return false;
  };
  while (!writing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run.Signal(SIGINT);
  ExpectEndedByBreak(run);
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "_ONG.KIV"}));
  EXPECT_EQ(dir.Read("_ONG.KIV"), "the older output");
}

}  // namespace
}  // namespace fmwiden::testing
