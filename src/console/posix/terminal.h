// The real console and keyboard: a terminal, or plain lines when the output is a pipe, a file or
// a terminal that cannot show the screen.
//
// Screen mode (the output is a terminal of at least 80 columns): the console owns the top-left
// 80 x 25 cells of the terminal and shows there what the console model holds. Line mode (plain
// output, or a terminal narrower than 80 columns): no escape sequence at all; messages come out
// as lines of text in the charset, and clearing, cursor placement and cursor visibility write
// nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/console.h"
#include "console/console_screen.h"
#include "console/keyboard.h"
#include "console/posix/key_reader.h"

namespace fmwiden {

class LineWriter;
class ScreenRenderer;

struct TerminalSettings {
  Charset charset = Charset::kUtf8;
  bool plainOutput = false;  // no escape sequences: the output is no terminal, or a dumb one
  bool noColour = false;     // no colours and no blink (reverse video stays)
};

// plainOutput when outputFd is not a terminal or TERM is unset, empty or "dumb"; noColour when
// NO_COLOR is set and not empty. `environment` holds NAME=VALUE entries.
TerminalSettings TerminalSettingsFor(const std::vector<std::string>& environment, Charset charset,
                                     int outputFd);

class TerminalConsole final : public Console, public Keyboard {
 public:
  TerminalConsole(int inputFd, int outputFd, TerminalSettings settings);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Puts the terminal back as it was: attributes off, cursor visible, the keyboard's modes
  // restored, everything written. Safe to call more than once; never throws.
  void Restore();

  void ClearScreen() override;
  void HideCursor() override;
  void ShowCursor() override;
  void GotoXY(int column, int row) override;
  void PutString(const Text& text) override;
  TextScreen& Screen() override { return model_.cells(); }
  void Present() override;
  bool KeepsScreen() const override { return renderer_ != nullptr; }
  bool FitsFullScreen() const override { return fitsFullScreen_; }

  std::optional<Key> ReadKey() override;
  bool FromScript() const override { return keys_.FromScript(); }
  void SkipRestOfLine() override { keys_.SkipRestOfLine(); }

 private:
  // Writes the buffered output; a break request is looked at only when mayThrow.
  void Flush(bool mayThrow);

  int outputFd_;
  ConsoleScreen model_;
  std::unique_ptr<ScreenRenderer> renderer_;  // screen mode only
  std::unique_ptr<LineWriter> lineWriter_;    // line mode only
  std::string lineOutput_;
  bool fitsFullScreen_ = true;
  bool outputBroken_ = false;
  bool restored_ = false;
  KeyReader keys_;
};

}  // namespace fmwiden
