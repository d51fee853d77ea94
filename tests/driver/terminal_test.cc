// The program on a real terminal: what the user's screen shows, and what it is left with.
#include <gtest/gtest.h>

#include <termios.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/expected_texts.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

TEST(TerminalTest, TheBannerStandsAtRowZeroAndTheMessageUnderIt) {
  TempDir dir;
  PtyTerminal run({.arguments = {"NOTHERE"}, .directory = dir.path()});
  EXPECT_EQ(run.WaitForExit(), 6);
  EXPECT_EQ(run.RowText(0), kBannerLine);
  EXPECT_EQ(run.RowText(4), "   ファイルがみつかりません・・・");
  EXPECT_TRUE(run.CellAt(3, 4).blink);
  EXPECT_FALSE(run.CellAt(3, 0).blink);
  EXPECT_TRUE(run.CursorVisible());
}

TEST(TerminalTest, TheUsageTextFillsTheScreenUnderTheBanner) {
  TempDir dir;
  PtyTerminal run({.directory = dir.path()});
  EXPECT_EQ(run.WaitForExit(), 255);
  EXPECT_EQ(run.RowText(2), "   usage:  FMWIDEN filename [option]");
  EXPECT_EQ(run.RowText(7), "            /Ss1-f1,･･･ : Voice change ( SSG to Extended FM )");
  EXPECT_EQ(run.RowText(21), "         Options can be written previous to or behind \"filename\".");
  EXPECT_TRUE(run.CursorVisible());
}

TEST(TerminalTest, TheCursorIsVisibleAgainAfterAQuietRun) {
  TempDir dir;
  PtyTerminal run({.arguments = {"NOTHERE", "/NM"}, .directory = dir.path()});
  EXPECT_EQ(run.WaitForExit(), 6);
  EXPECT_TRUE(run.CursorVisible());
  EXPECT_EQ(run.ScreenText().find("ファイル"), std::string::npos);
}

TEST(TerminalTest, NoColourLeavesTheTextButNotItsColours) {
  TempDir dir;
  PtyTerminal run(
      {.arguments = {"NOTHERE"}, .directory = dir.path(), .environment = {{"NO_COLOR", "1"}}});
  EXPECT_EQ(run.WaitForExit(), 6);
  EXPECT_EQ(run.RowText(4), "   ファイルがみつかりません・・・");
  EXPECT_FALSE(run.CellAt(3, 4).blink);
}

// Keys typed before the program asks anything (here while a song with a trailing part of 1 GiB,
// a hole in the file, is converted) must not be echoed by the terminal over the program's
// screen, which the program would never clear again: the terminal is in single-key mode without
// echo from the start.
TEST(TerminalTest, KeysTypedWhileTheProgramWorksAreNotEchoed) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  std::filesystem::resize_file(dir / "SONG.KIV", uint64_t{1} << 30);
  PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("変換中")) << run.ScreenText();
  EXPECT_EQ(run.Modes().c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(run.Modes().c_lflag & ISIG, 0u) << "Ctrl+C must stay a signal";
  run.Signal(SIGINT);
  EXPECT_EQ(run.WaitForExit(), 255);
  EXPECT_TRUE(run.ModesRestored());
}

}  // namespace
}  // namespace fmwiden::testing
