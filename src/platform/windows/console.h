// The real console and keyboard on Windows: the console window, or plain lines when the output is
// redirected or the console cannot take escape sequences.
//
// Screen mode (a console of at least 80 columns that takes VT sequences): the console owns the
// top-left 80 x 25 cells of the window and shows there what the console model holds, with the
// same sequences and glyphs as on a terminal. Line mode: no escape sequence at all; messages come
// out as lines of UTF-8 text, and clearing, cursor placement and cursor visibility write nothing.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/windows/key_reader.h"
#include "screen/console_screen.h"
#include "screen/keyboard.h"

namespace fmwiden {

class LineWriter;
class ScreenRenderer;

class WindowsConsole final : public Console, public Keyboard {
 public:
  // `environment` holds NAME=VALUE entries: NO_COLOR set and not empty leaves out colours and
  // blink.
  WindowsConsole(HANDLE input, HANDLE output, const std::vector<std::string>& environment);
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  // Puts the console back as it was: attributes off, cursor visible, the modes of input and
  // output restored, the cursor on a fresh line under the screen. Safe to call more than once;
  // never throws.
  void Restore() override;

  void ClearScreen() override;
  void HideCursor() override;
  void ShowCursor() override;
  void GotoXY(int column, int row) override;
  void PutString(const Text& text) override;
  TextScreen& Screen() override { return model_.cells(); }
  void Present() override;
  void Redraw() override;
  void SetSpareRow(int row) override;
  bool KeepsScreen() const override { return renderer_ != nullptr; }
  bool FitsFullScreen() const override { return fitsFullScreen_; }

  std::optional<Key> ReadKey() override;
  bool FromScript() const override { return keys_.FromScript(); }
  void SkipRestOfLine() override { keys_.SkipRestOfLine(); }

 private:
  void Flush();
  void Write(const std::string& output);

  HANDLE output_;
  bool outputIsConsole_ = false;
  DWORD savedOutputMode_ = 0;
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
