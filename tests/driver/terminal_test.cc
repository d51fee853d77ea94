// The program on a real terminal: what the user's screen shows, and what it is left with.
#include <gtest/gtest.h>

#include <termios.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Keys typed before the program asks anything (here while songs with a trailing part of 16 MiB
// each, a hole in the file, are converted) must not be echoed by the terminal over the program's
// screen, which the program would never clear again: the terminal is in single-key mode without
// echo from the start.
TEST(TerminalTest, KeysTypedWhileTheProgramWorksAreNotEchoed) {
  TempDir dir;
  for (int i = 0; i < 64; ++i) {
    const std::string song = "S" + std::to_string(100 + i) + ".KIV";
    dir.Write(song, DemoSong());
    std::filesystem::resize_file(dir / song, uint64_t{16} << 20);
  }
  PtyTerminal run({.arguments = {"S*.KIV", "/P"}, .directory = dir.path()});
  // Each output is far above the loader's limit: the first question is answered, then the copy
  // runs.
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  run.Send("y");
  // Said once the answer was taken; the screen may show the next question by now.
  ASSERT_TRUE(run.WaitForOutput("変換中")) << run.ScreenText();
  EXPECT_EQ(run.Modes().c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(run.Modes().c_lflag & ISIG, 0u) << "Ctrl+C must stay a signal";
  run.Signal(SIGINT);
  EXPECT_EQ(run.WaitForExit(), 255);
  EXPECT_TRUE(run.ModesRestored());
}

// Wherever the run ends, the shell's prompt lands at the start of a fresh line right under what
// the program drew: never beside a question nor inside the editor's frame.
TEST(TerminalTest, EveryEndLeavesTheCursorOnAFreshLineUnderTheScreen) {
  struct Case {
    const char* end;
    std::vector<std::string> arguments;
    std::string magic;
    std::string waitFor;  // then `typed` is typed, or `signal` sent
    std::string typed;
    int signal;
    int exitCode;
    std::map<std::string, std::optional<std::string>> environment{};
  } cases[] = {
      {"a conversion", {"SONG.KIV"}, "tam", "それでも変換しますか", "y", 0, 0},
      {"no match", {"NOTHERE"}, "KIv", "", "", 0, 6},
      {"the usage text", {}, "KIv", "", "", 0, 255},
      {"Ctrl+C at a question", {"SONG.KIV"}, "tam", "それでも変換しますか", "\x03", 0, 255},
      {"a termination signal", {"SONG.KIV"}, "tam", "それでも変換しますか", "", SIGTERM, 143},
      {"ESC in the editor", {"/A", "SONG.KIV"}, "KIv", "[ESC] : 中止", "\x1b", 0, 2},
      {"Ctrl+C in the editor", {"/A", "SONG.KIV"}, "KIv", "[ESC] : 中止", "\x03", 0, 255},
      {"Ctrl+C at a question on a dumb terminal",
       {"SONG.KIV"},
       "tam",
       "それでも変換しますか",
       "\x03",
       0,
       255,
       {{"TERM", "dumb"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong().replace(0, 3, c.magic));
    PtyTerminal run(
        {.arguments = c.arguments, .directory = dir.path(), .environment = c.environment});
    if (!c.waitFor.empty()) {
      ASSERT_TRUE(run.WaitForText(c.waitFor)) << run.ScreenText();
    }
    if (!c.typed.empty()) run.Send(c.typed);
    if (c.signal != 0) run.Signal(c.signal);
    EXPECT_EQ(run.WaitForExit(), c.exitCode) << run.ScreenText();

    auto [column, row] = run.CursorPosition();
    EXPECT_EQ(column, 0) << run.ScreenText();
    for (int y = row; y < 25; ++y) EXPECT_EQ(run.RowText(y), "") << y << "\n" << run.ScreenText();
    if (row > 0) {
      EXPECT_NE(run.RowText(row - 1), "") << row << "\n" << run.ScreenText();
    }
    EXPECT_TRUE(run.CursorVisible());
    EXPECT_TRUE(run.PenIsPlain());
    EXPECT_TRUE(run.ModesRestored());
  }
}

TEST(TerminalTest, CtrlCInTheEditorLeavesNoFrameBehind) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  PtyTerminal run({.arguments = {"/A", "SONG.KIV"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("[ESC] : 中止")) << run.ScreenText();
  run.Send("\x03");
  EXPECT_EQ(run.WaitForExit(), 255);
  EXPECT_EQ(run.ScreenText(), std::string(25, '\n'));
  EXPECT_EQ(run.CursorPosition(), (std::pair{0, 0}));
}

// "fmwiden ... > log": the user still sees the questions and the editor on the terminal, and the
// log gets the plain lines it got before, banner once and no escape sequence.
TEST(TerminalTest, WithTheOutputRedirectedTheScreenStaysOnTheTerminal) {
  struct Case {
    std::vector<std::string> arguments;
    std::string magic;
    std::string waitFor;
    std::string answer;
    std::vector<std::string> logged;
  } cases[] = {
      {{"SONG.KIV"},
       "tam",
       "それでも変換しますか",
       "y",
       {"   元が８６データです。", "   それでも変換しますか？ （ [Y] or <CR> / [N] ）",
        "   ８６データに変換しました"}},
      {{"/A", "SONG.KIV"}, "KIv", "[ESC] : 中止", "\r", {"   ８６データに変換しました"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitFor);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong().replace(0, 3, c.magic));
    TempDir logDir;
    PtyTerminal run(
        {.arguments = c.arguments, .directory = dir.path(), .outputFile = logDir / "log"});
    ASSERT_TRUE(run.WaitForText(c.waitFor)) << run.ScreenText();
    run.Send(c.answer);
    EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
    EXPECT_TRUE(dir.Exists("_ONG.KIV"));

    std::string log = logDir.Read("log");
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    std::string banner = kBannerLine + "\n\n";
    EXPECT_TRUE(log.starts_with(banner)) << log;
    EXPECT_EQ(log.find(banner, 1), std::string::npos) << "the banner once only\n" << log;
    for (const std::string& line : c.logged) {
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
  }
}

// With no terminal that can show the editor, keys typed at a terminal would be typed blind.
TEST(TerminalTest, TheEditorNeedsATerminalThatShowsIt) {
  for (bool redirected : {false, true}) {
    SCOPED_TRACE(redirected);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    TempDir logDir;
    PtyTerminal run({.arguments = {"/A", "SONG.KIV"},
                     .directory = dir.path(),
                     .environment = {{"TERM", "dumb"}},
                     .outputFile = redirected ? logDir / "log" : std::filesystem::path{}});
    EXPECT_EQ(run.WaitForExit(), 2) << run.ScreenText();
    EXPECT_TRUE(run.terminal().Shows("エディタの画面を表示できる端末がありません"))
        << run.ScreenText();
    EXPECT_EQ(run.terminal().received().find('\x1b'), std::string::npos);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"SONG.KIV"});
  }
}

}  // namespace
}  // namespace fmwiden::testing
