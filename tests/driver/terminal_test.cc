// The program on a real terminal: what the user's screen shows, and what it is left with.
#include <gtest/gtest.h>

#include <csignal>

#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

TEST(TerminalTest, TheBannerStandsAtRowZeroAndTheMessageUnderIt) {
  TempDir dir;
  PtyTerminal run({.arguments = {"NOTHERE"}, .directory = dir.path()});
  EXPECT_EQ(run.WaitForExit(), 6);
  EXPECT_EQ(run.RowText(0),
            " OPN to OPNA Data converter ＦＭＷＩＤＥＮ   Version 1.03      By  ＬＯＭＡＮ");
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

}  // namespace
}  // namespace fmwiden::testing
