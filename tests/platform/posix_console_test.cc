/*
 * Runs a PosixConsole against a pseudo-terminal or a pipe and checks what comes out of the other
 * end. Text, frames and cursor moves go in through the console, and the tests read them back as
 * cells of the pseudo-terminal's screen or as raw bytes. Keys travel the other way, sent through
 * the pseudo-terminal or waiting in a pipe. Output reaches the screen model only through
 * pty.Sync(), so each look at a cell or row must follow one.
 */
#include "platform/posix/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/pty_terminal.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

using testing::PtyPair;

constexpr int kDefaultColour = -1;
// The colour numbers are the last digit of the escape sequence that sets them: 33 gives 3, 36
// gives 6.
constexpr int kYellow = 3;
constexpr int kCyan = 6;

// A pipe whose read end serves as a keyboard with keys typed in advance, or whose write end as
// the output of a console that is no terminal.
class Pipe {
 public:
  // The input is written before anyone reads, so it must fit in the pipe's buffer or the write
  // would block for good.
  explicit Pipe(std::string_view input = "") {
    if (!testing::OpenPipe(fds_)) throw std::runtime_error("pipe failed");
    if (!input.empty() && write(fds_[1], input.data(), input.size()) < 0) {
      throw std::runtime_error("write failed");
    }
  }
  ~Pipe() {
    CloseWriteEnd();
    close(fds_[0]);
  }
  int readEnd() const { return fds_[0]; }
  int writeEnd() const { return fds_[1]; }
  // Setting -1 makes a second call harmless: the destructor and ReadAll both come through here,
  // and the old number may by then belong to another descriptor.
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  // read reports the end only once no write end is open, so ours is closed first; otherwise the
  // loop would wait for ever.
  std::string ReadAll() {
    CloseWriteEnd();
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  }

 private:
  int fds_[2] = {-1, -1};
};

TerminalSettings Colourful() {
  return {Charset::kUtf8, false, false};
}

TEST(PosixConsoleTest, MessageShowsWithItsColourAtTheModelsCells) {
  PtyPair pty;
  PosixConsole console(pty.slave(), pty.slave(), Colourful());
  console.HideCursor();
  console.ClearScreen();
  console.GotoXY(0, 4);
  // In the model 注意 fills columns 0 to 3, the arrow 5 and 6, and the name starts at 8. The
  // terminal draws the arrow one cell wide, so column 6 stays blank and the row reads as two
  // spaces after it.
  console.PutString(Sjis("\x1b[5;33m注意\x1b[m → ") + SystemText("café$1.kiv") + Sjis("\r\n"));
  pty.Sync();
  const auto& screen = pty.screen();
  // The arrow is a double-byte character: one glyph, two cells.
  EXPECT_EQ(screen.RowText(4), "注意 →  café$1.kiv") << screen.ScreenText();
  auto kanji = screen.CellAt(0, 4);
  EXPECT_EQ(kanji.text, "注");
  EXPECT_EQ(kanji.width, 2);
  EXPECT_EQ(kanji.foreground, kYellow);
  EXPECT_TRUE(kanji.blink);
  auto arrow = screen.CellAt(5, 4);
  EXPECT_EQ(arrow.text, "→");
  EXPECT_EQ(arrow.foreground, kDefaultColour);
  EXPECT_FALSE(arrow.blink);
  EXPECT_EQ(screen.CellAt(8, 4).text, "c");  // the arrow took one cell, whatever its width
  EXPECT_EQ(screen.CursorPosition(), (std::pair{0, 5}));
  EXPECT_FALSE(screen.CursorVisible());

  console.Restore();
  pty.Sync();
  EXPECT_TRUE(pty.screen().CursorVisible());
  EXPECT_EQ(pty.screen().RowText(4), "注意 →  café$1.kiv");
}

TEST(PosixConsoleTest, PresentDrawsTheFrameAndThenOnlyWhatChanged) {
  PtyPair pty;
  Pipe keys("yy");
  PosixConsole console(keys.readEnd(), pty.slave(), Colourful());
  DrawFrame(console.Screen(), 0, 0, 79, 24, attribute::kCyan, attribute::kWhite);
  PutTextAt(console.Screen(), Sjis("変換").Bytes(), 2, 1, attribute::kYellowReverse);
  console.Present();
  EXPECT_EQ(console.ReadKey(), (Key{scan::kY, 'y'}));  // keys are read after the screen is out
  pty.Sync();
  const auto& screen = pty.screen();
  std::string line;
  for (int i = 0; i < 78; ++i) line += "─";
  EXPECT_EQ(screen.RowText(0), "╭" + line + "╮") << screen.ScreenText();
  // Border, space and two double-width characters take 6 cells; 73 spaces and the right border
  // make up the 80.
  EXPECT_EQ(screen.RowText(1), "│ 変換" + std::string(73, ' ') + "│");
  EXPECT_EQ(screen.RowText(24), "╰" + line + "╯");
  EXPECT_EQ(screen.CellAt(0, 0).foreground, kCyan);
  EXPECT_EQ(screen.CellAt(79, 12).foreground, kCyan);
  auto field = screen.CellAt(2, 1);
  EXPECT_EQ(field.foreground, kYellow);
  EXPECT_TRUE(field.reverse);
  EXPECT_FALSE(screen.CellAt(6, 1).reverse);

  size_t before = pty.received().size();
  PutTextAt(console.Screen(), "ab", 3, 1, attribute::kGreen);  // cuts both characters in two
  // No Present() here: ReadKey itself must bring the change to the terminal before it takes the
  // second typed key.
  console.ReadKey();
  pty.Sync();
  // The characters stood in columns 2-3 and 4-5. Writing ab into 3 and 4 leaves half of each at 2
  // and 5, and a half shows as a question mark.
  EXPECT_EQ(screen.RowText(1), "│ ?ab?" + std::string(73, ' ') + "│");
  EXPECT_EQ(screen.CellAt(3, 1).foreground, 2);
  EXPECT_LT(pty.received().size() - before, 40u) << "only the changed cells are drawn again";
}

TEST(PosixConsoleTest, ScrollingMovesWhatTheTerminalShowsUp) {
  PtyPair pty;
  PosixConsole console(pty.slave(), pty.slave(), Colourful());
  console.ClearScreen();
  console.PutString(Sjis("top"));
  console.GotoXY(0, 24);
  // Row 24 is the last, so the line feed scrolls: énd moves up to 23 and top leaves the screen.
  console.PutString(SystemText("é") + Sjis("nd\r\n\x1b[33mnew"));
  pty.Sync();
  const auto& screen = pty.screen();
  EXPECT_EQ(screen.RowText(0), "") << screen.ScreenText();
  EXPECT_EQ(screen.RowText(23), "énd");
  EXPECT_EQ(screen.RowText(24), "new");
  EXPECT_EQ(screen.CellAt(0, 24).foreground, kYellow);
}

TEST(PosixConsoleTest, NoColourKeepsReverseVideoOnly) {
  PtyPair pty;
  PosixConsole console(pty.slave(), pty.slave(), {Charset::kUtf8, false, true});
  console.PutString(Sjis("\x1b[5;7;31mX"));
  pty.Sync();
  auto cell = pty.screen().CellAt(0, 0);
  EXPECT_EQ(cell.text, "X");
  EXPECT_EQ(cell.foreground, kDefaultColour);
  EXPECT_FALSE(cell.blink);
  EXPECT_TRUE(cell.reverse);
}

TEST(PosixConsoleTest, LineModeWritesPlainLinesWithoutEscapeBytes) {
  Pipe output;
  TerminalSettings settings =
      TerminalSettingsFor({"TERM=xterm"}, Charset::kUtf8, output.writeEnd());
  ASSERT_TRUE(settings.plainOutput);
  {
    // The block ends the console's life before ReadAll closes the descriptor it writes to.
    PosixConsole console(STDIN_FILENO, output.writeEnd(), settings);
    EXPECT_FALSE(console.KeepsScreen());
    EXPECT_TRUE(console.FitsFullScreen());
    console.HideCursor();
    console.ClearScreen();
    console.GotoXY(0, 4);
    console.PutString(Sjis("\x1b[5;33mHit Any Key !\x1b[m\r\n\r\n"));
    // Carriage returns vanish, even one in mid-line. An escape byte in system text becomes a
    // question mark and the rest of its sequence stays as text, while colour sequences in the
    // program's own messages are dropped whole.
    console.PutString(Sjis("〜a\rb\n") + SystemText("x\x1b[2Jy") + Sjis("\r\n"));
    DrawFrame(console.Screen(), 0, 0, 79, 24, attribute::kCyan, attribute::kWhite);
    console.Present();
    console.ShowCursor();
  }
  EXPECT_EQ(output.ReadAll(), "Hit Any Key !\n\n〜ab\nx?[2Jy\n");
}

TEST(PosixConsoleTest, NarrowTerminalGetsLinesAndSmallOneIsReported) {
  PtyPair narrow(60, 25);
  {
    PosixConsole console(narrow.slave(), narrow.slave(), Colourful());
    EXPECT_FALSE(console.KeepsScreen());
    EXPECT_FALSE(console.FitsFullScreen());
    console.HideCursor();
    console.GotoXY(0, 4);
    console.PutString(Sjis("\x1b[33m変換\r\n"));
  }
  narrow.Sync();
  EXPECT_EQ(narrow.received().find('\x1b'), std::string::npos);
  EXPECT_NE(narrow.received().find("変換"), std::string::npos);

  PtyPair low(80, 23);
  PosixConsole console(low.slave(), low.slave(), Colourful());
  EXPECT_TRUE(console.KeepsScreen());
  EXPECT_FALSE(console.FitsFullScreen());
  // Rows run from 0 to 22 here, so this text must be dropped. A terminal would pull the cursor
  // back to row 22, and last written over unseen would leave lasten.
  console.GotoXY(0, 23);
  console.PutString(Sjis("unseen"));
  console.GotoXY(0, 22);
  console.PutString(Sjis("last"));
  low.Sync();
  EXPECT_EQ(low.screen().RowText(22), "last");
}

TEST(PosixConsoleTest, SettingsFollowTheEnvironmentAndTheOutput) {
  PtyPair pty;
  Pipe pipe;
  // plainScreen depends on TERM alone, plainOutput also on whether fd is a terminal. An empty TERM
  // counts as none, an empty NO_COLOR as not set, and TERMINAL must not be mistaken for TERM.
  struct Case {
    std::vector<std::string> environment;
    int fd;
    bool plainOutput, plainScreen, noColour;
  } cases[] = {
      {{"TERM=xterm-256color"}, pty.slave(), false, false, false},
      {{"TERM=xterm-256color"}, pipe.writeEnd(), true, false, false},
      {{}, pty.slave(), true, true, false},
      {{"TERM="}, pty.slave(), true, true, false},
      {{"TERM=dumb"}, pipe.writeEnd(), true, true, false},
      {{"TERMINAL=dumb", "TERM=vt100", "NO_COLOR="}, pty.slave(), false, false, false},
      {{"TERM=vt100", "NO_COLOR=1"}, pty.slave(), false, false, true},
  };
  for (const Case& c : cases) {
    TerminalSettings settings = TerminalSettingsFor(c.environment, Charset::kShiftJis, c.fd);
    EXPECT_EQ(settings.charset, Charset::kShiftJis);
    EXPECT_EQ(settings.plainOutput, c.plainOutput) << ::testing::PrintToString(c.environment);
    EXPECT_EQ(settings.plainScreen, c.plainScreen) << ::testing::PrintToString(c.environment);
    EXPECT_EQ(settings.noColour, c.noColour) << ::testing::PrintToString(c.environment);
  }
}

TEST(PosixConsoleTest, KeysFromTheTerminalInSingleKeyModeUntilRestored) {
  PtyPair pty;
  termios before{};
  tcgetattr(pty.slave(), &before);
  PosixConsole console(pty.slave(), pty.slave(), Colourful());
  // The modifier 5 is 1 plus 4 for Ctrl, and C is the right arrow.
  pty.Send("\x1b[1;5C");
  EXPECT_EQ(console.ReadKey(), (Key{scan::kRight, 0, shift::kCtrl}));
  termios during{};
  tcgetattr(pty.slave(), &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl+C must stay a signal";
  // The same byte opens the arrow's sequence above; with nothing after it, it must come back as
  // the Esc key.
  pty.Send("\x1b");
  EXPECT_EQ(console.ReadKey(), (Key{scan::kEsc, 0x1B}));
  pty.Send("\r");
  EXPECT_EQ(console.ReadKey()->scan, scan::kReturn);

  console.Restore();
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST(PosixConsoleTest, PipedKeysEndWithTheInput) {
  // The line feed after n is not handed on as a key: the next one read is the up arrow.
  Pipe keys("n\n\x1b[A");
  // With the write end open, the third ReadKey would wait for more input instead of giving
  // nullopt.
  keys.CloseWriteEnd();
  Pipe output;
  PosixConsole console(keys.readEnd(), output.writeEnd(), {Charset::kUtf8, true, false});
  EXPECT_EQ(console.ReadKey(), (Key{scan::kN, 'n'}));
  EXPECT_EQ(console.ReadKey(), (Key{scan::kUp, 0, 0}));
  EXPECT_EQ(console.ReadKey(), std::nullopt);
  EXPECT_EQ(console.ReadKey(), std::nullopt);
}

}  // namespace
}  // namespace fmwiden
