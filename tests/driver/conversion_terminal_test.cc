// A conversion on a real terminal: the question in the message area, answered by one key
// without Enter, and Ctrl+C at the question.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

// Starts the program on a pseudo-terminal in a temporary directory, waits for the question, sends
// one key and checks the exit code, screen and files. The demo song gets the magic tam, which is
// what makes the program ask. The wait has to come first, since the rows are read straight from
// the screen.
std::string OpnaSong() {
  std::string song = DemoSong();
  return song.replace(0, 3, "tam");
}

TEST(ConversionTerminal, TheQuestionStandsInTheMessageAreaAndOneKeyAnswersIt) {
  TempDir dir;
  dir.Write("SONG.KIV", OpnaSong());
  const std::string in = (dir / "SONG.KIV").string();
  PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  EXPECT_EQ(run.RowText(4), "   Filename : " + in);
  EXPECT_EQ(run.RowText(6), "   元が８６データです。");
  // Column 3 is the first character after the three blanks of the indent.
  EXPECT_TRUE(run.CellAt(3, 6).blink);
  EXPECT_EQ(run.RowText(8), "   それでも変換しますか？ （ [Y] or <CR> / [N] ）");

  run.Send("y");
  EXPECT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.RowText(4), " Source      : " + in);
  EXPECT_EQ(run.RowText(7), " Destination : " + (dir / "_ONG.KIV").string());
  EXPECT_EQ(run.RowText(10), "   ８６データに変換しました");
  EXPECT_EQ(run.RowText(8), "") << "the question is gone";
  EXPECT_TRUE(dir.Exists("_ONG.KIV"));
}

TEST(ConversionTerminal, CtrlCAtTheQuestionEndsWith255AndWritesNothing) {
  TempDir dir;
  dir.Write("SONG.KIV", OpnaSong());
  PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  run.Send("\x03");
  EXPECT_EQ(run.WaitForExit(), 255);
  // The terminal must be handed back with its cursor showing even after a break.
  EXPECT_TRUE(run.CursorVisible());
  EXPECT_EQ(dir.List(), std::vector<std::string>{"SONG.KIV"});
}

}  // namespace
}  // namespace fmwiden::testing
