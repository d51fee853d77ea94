// The real console and keyboard: a terminal, or plain lines when the output is a pipe, a file or
// a terminal that cannot show the screen.
//
// Screen mode (the screen terminal has at least 80 columns): the console owns the top-left
// 80 x 25 cells of the terminal (80 x 24 with a spare row, console.h) and shows there what the
// console model holds. Line mode (plain output, or a terminal narrower than 80 columns): no escape
// sequence at all; messages come out as lines of text in the charset, and clearing, cursor
// placement and cursor visibility write nothing.
//
// The screen terminal is the output when that is a terminal. When the output is a pipe or a file
// and keys come from a terminal, it is the controlling terminal (OpenScreenTerminal): the user
// sees questions and the editor there (or their lines, on a dumb terminal), while the output
// still gets the plain lines.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/key_reader.h"
#include "platform/shared/system_console.h"
#include "screen/console_outputs.h"
#include "screen/keyboard.h"
#include "text/charset.h"

namespace fmwiden {

struct TerminalSettings {
  Charset charset = Charset::kUtf8;
  bool plainOutput = false;  // no escape sequences: the output is no terminal, or a dumb one
  bool noColour = false;     // no colours and no blink (reverse video stays)
  int screenFd = -1;         // the terminal for the screen when the output is none; -1: none
  bool plainScreen = false;  // lines only on screenFd too: TERM is unset, empty or "dumb"
  // Shown in place of the screen while the terminal is too small (UTF-8, the user's language).
  std::string tooSmallNotice = "８０×２４文字以上が必要です";
};

// plainOutput when outputFd is not a terminal or TERM is unset, empty or "dumb", plainScreen for
// the latter; noColour when NO_COLOR is set and not empty. `environment` holds NAME=VALUE entries.
TerminalSettings TerminalSettingsFor(const std::vector<std::string>& environment, Charset charset,
                                     int outputFd);

// The controlling terminal, opened for TerminalSettings::screenFd, when keys come from a terminal,
// the output is none and the program runs in the terminal's foreground; -1 otherwise. The caller
// closes it.
int OpenScreenTerminal(int inputFd, int outputFd);

class PosixConsole final : public SystemConsole<KeyReader> {
 public:
  PosixConsole(int inputFd, int outputFd, TerminalSettings settings);
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

 private:
  // kBackground: the run is not in the terminal's foreground, and nothing is drawn there until
  // it is.
  enum class ScreenState : unsigned char { kShown, kNotice, kGivenBack, kBackground };

  // The terminal that shows the screen or its lines (-1: none), and how it shows them.
  struct ScreenChoice : ScreenShape {
    int fd = -1;
  };
  static ScreenChoice ChooseScreen(int outputFd, const TerminalSettings& settings);
  PosixConsole(int inputFd, int outputFd, TerminalSettings& settings, const ScreenChoice& choice);

  LineWriter* terminalLines() { return outputs_.screenLines(); }

  bool Shown() const override { return state_ == ScreenState::kShown; }
  void AnswerEvents() override;
  // Keys are read at the terminal: the question must stand there first.
  void BeforeKeyWait() override;
  std::optional<Key> WaitForKey() override;
  void DrawAgain() override { TakeScreenAgain(); }
  void GiveScreenBack() override { GiveTerminalBack(); }
  // Nothing is left for a second break to put right.
  void Released() override;

  // Carries out Ctrl+Z, the return from a stop and a change of size. At a key wait from a
  // terminal that is too small it waits until the terminal is big enough. These three are in
  // terminal_events.cc.
  void AnswerTerminalEvents(bool atKeyWait);
  // Stops as the terminal stops a background job that reads it (SIGTTOU), until the shell brings
  // the run to the foreground; returns at once where no stop can come (the signal ignored or
  // held back, or a job without a shell to continue it).
  void WaitForForeground();
  bool InForeground() const;
  void Stop();
  void TakeScreenAgain();
  void GiveTerminalBack();
  void Flush(bool mayThrow) override;
  void Write(int fd, std::string& output, bool& broken, bool mayThrow);

  int outputFd_;
  std::string tooSmallNotice_;
  int screenFd_ = -1;  // the terminal that shows the screen or the lines; -1: none
  ScreenState state_ = ScreenState::kShown;
  bool screenBroken_ = false;
  bool transcriptBroken_ = false;
};

}  // namespace fmwiden
