// Programs and consoles under a real pseudo-terminal, their output shown by a terminal emulator
// in memory (virtual_terminal.h).
//
//   PtyTerminal run({.arguments = {"song.kiv"}, .directory = dir.path()});
//   ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();  // a held state
//   run.Send("y");
//   EXPECT_EQ(run.WaitForExit(), 0);
//
// Waits are for synchronisation only, each with a generous deadline; nothing here measures how
// long anything took.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/virtual_terminal.h"

namespace fmwiden::testing {

// Every member has an initializer, so that designated initializers may leave any of them out.
struct PtyRun {
  std::vector<std::string> arguments{};
  std::filesystem::path directory{};  // the working directory; the test's own when empty
  // Changes to the test's environment: a value sets the variable, nothing removes it. TERM is
  // xterm-256color and LANG C.UTF-8 unless given here; NO_COLOR, RES, LC_ALL and LC_CTYPE are
  // removed unless given here.
  std::map<std::string, std::optional<std::string>> environment{};
  int columns = 80;
  int rows = 25;
  std::string program = FMWIDEN_BINARY;
  // Standard output goes to this file instead of the terminal when given, as with "> log"; the
  // terminal stays the program's controlling terminal and its standard input.
  std::filesystem::path outputFile{};
  // Started as a shell starts "program &": in a process group of its own that is not the
  // terminal's foreground, under a stand-in shell that stays in the session (WaitForJobStop,
  // BringToForeground).
  bool background = false;
};

// A program running under a pseudo-terminal of its own.
class PtyTerminal {
 public:
  explicit PtyTerminal(const PtyRun& run);
  ~PtyTerminal();  // kills the program if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes on the terminal's keyboard.
  void Send(std::string_view bytes);
  // Reads the program's output until the screen shows text; false when the deadline passed or
  // the program closed the terminal first. Only for what stays on the screen while the program
  // waits (a question, a pause, the editor): text it shows while it goes on may be gone already.
  bool WaitForText(std::string_view text);
  // Reads the program's output until the text of all it wrote so far (its escape sequences left
  // out) holds text `count` times, whatever the screen shows by now; false when the deadline
  // passed or the terminal closed first.
  bool WaitForOutput(std::string_view text, size_t count = 1);
  // How often the text of the program's output so far holds text.
  size_t TimesWritten(std::string_view text) const;
  // Reads the program's output until condition() holds, asked after each piece of output and at
  // least every 10 ms; false when the deadline passed first.
  bool WaitUntil(const std::function<bool()>& condition);
  void Signal(int signalNumber);
  pid_t pid() const { return pid_; }
  // Reads the output until the program has stopped (Ctrl+Z); false when it ended or the deadline
  // passed first.
  bool WaitForStop();
  // A background run: reads the output until the program has stopped, as a background job that
  // wants the terminal does; false when it ended or the deadline passed first.
  bool WaitForJobStop();
  // A background run: makes the program the terminal's foreground and continues it, as fg does.
  void BringToForeground();
  // Gives the terminal another size, as a user who drags its window does.
  void Resize(int columns, int rows);
  // Blanks the screen as another program would, so that a test sees what the program draws anew.
  void BlankScreen();
  // Waits until `count` bytes typed on a terminal in line mode (the user's shell has it) wait for
  // a reader: a whole line counts, so type a Return last.
  bool WaitUntilTypedAhead(int count);
  // Reads the output to its end and returns the exit code (128 + the signal when one killed it).
  int WaitForExit();

  const VirtualTerminal& terminal() const { return screen_; }
  std::string RowText(int y) const { return screen_.RowText(y); }
  std::string ScreenText() const { return screen_.ScreenText(); }
  TerminalCell CellAt(int x, int y) const { return screen_.CellAt(x, y); }
  bool CursorVisible() const { return screen_.CursorVisible(); }
  std::pair<int, int> CursorPosition() const { return screen_.CursorPosition(); }
  // True when the attributes the program last set are all off again.
  bool PenIsPlain() const { return screen_.PenIsPlain(); }

  // The terminal's modes now (also after the program ended), and as the program found them.
  termios Modes() const;
  const termios& StartModes() const { return startModes_; }
  // True when the modes the program may change (line editing, echo, signals, the read
  // conditions) are as it found them.
  bool ModesRestored() const;

 private:
  // Feeds what the program wrote into the screen; false once the terminal is closed.
  bool Pump(int timeoutMs);

  VirtualTerminal screen_;
  termios startModes_{};
  int master_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  std::optional<int> exitCode_;
  // A background run: the stand-in shell (pid_) tells of stops on jobStops_ and takes fg from
  // jobControl_; job_ is the program.
  int jobStops_ = -1;
  int jobControl_ = -1;
  pid_t job_ = -1;
};

// A pseudo-terminal pair for in-process tests: code under test writes to and reads from the
// slave side, the test types on the master side and sees the screen.
class PtyPair {
 public:
  explicit PtyPair(int columns = 80, int rows = 25);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int slave() const { return slave_; }
  void Send(std::string_view bytes);
  // Feeds everything written to the slave so far into the screen.
  void Sync();
  const VirtualTerminal& screen() const { return screen_; }
  // The bytes that came out of the slave so far (after the terminal's own output processing).
  const std::string& received() const { return screen_.received(); }

 private:
  VirtualTerminal screen_;
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace fmwiden::testing
