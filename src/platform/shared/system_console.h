// What the console of every system does alike, on the outputs it picked (screen/console_outputs.h):
// the operations that only write into the model, a break looked at before every output and key
// wait, the screen drawn before a key is waited for, and Ctrl+L at a key wait drawing it all
// again, and the order in which it is given back. Each system's console gives how its bytes reach
// the terminal or console window (Flush), what it puts back at the end (Released), and what it
// answers between (the terminal's events on POSIX).
#pragma once

#include <optional>

#include "platform/console.h"
#include "platform/shared/breaks.h"
#include "screen/console_outputs.h"
#include "screen/keyboard.h"
#include "text/charset.h"

namespace fmwiden {

// KeyReader: the system's keys from its standard input (ReadKey, FromScript, SkipRestOfLine).
template <typename KeyReader>
class SystemConsole : public Console, public Keyboard {
 public:
  SystemConsole(const SystemConsole&) = delete;
  SystemConsole& operator=(const SystemConsole&) = delete;

  void ClearScreen() override { outputs_.Clear(); }
  void HideCursor() override { SetCursorHidden(true); }
  void ShowCursor() override { SetCursorHidden(false); }
  void GotoXY(int column, int row) override { outputs_.MoveTo(column, row); }
  void PutString(const Text& text) override {
    ThrowIfBreakRequested();
    AnswerEvents();
    outputs_.Write(text);
    Flush(true);
  }
  TextScreen& Screen() override { return outputs_.model().cells(); }
  void Present() override {
    ThrowIfBreakRequested();
    AnswerEvents();
    if (renderer()) renderer()->Present();
  }
  void Redraw() override {
    if (!renderer() || restored_) return;
    DrawAgain();
    Flush(true);
  }
  void SetSpareRow(int row) override {
    if (renderer() && renderer()->SetSpareRow(row) && Shown()) renderer()->Redraw();
  }
  bool KeepsScreen() const override { return keepsScreen_; }
  bool FitsFullScreen() const override { return fitsFullScreen_; }

  std::optional<Key> ReadKey() override {
    ThrowIfBreakRequested();
    BeforeKeyWait();
    while (true) {
      if (renderer()) renderer()->Present();
      Flush(true);
      std::optional<Key> key = WaitForKey();
      if (!key || key->scan != scan::kRedraw) return key;
      Redraw();
    }
  }
  bool FromScript() const override { return keys_.FromScript(); }
  void SkipRestOfLine() override { keys_.SkipRestOfLine(); }

  // The keys' modes first, then the screen left with the cursor shown and the open line ended,
  // what is left written out, and last what the system keeps (Released). Once.
  void Restore() override {
    if (restored_) return;
    restored_ = true;
    keys_.Restore();
    GiveScreenBack();
    if (outputs_.screenLines()) outputs_.screenLines()->EndOpenLine();
    Flush(false);
    Released();
  }

 protected:
  // How the screen is shown (none, lines, screen mode), on how many rows, and whether it fits
  // (console.h's FitsFullScreen).
  struct ScreenShape {
    ConsoleOutputs::Screen screen = ConsoleOutputs::Screen::kNone;
    int rows = 0;
    bool fits = true;
  };
  // transcript: the output is no terminal or console, and takes the plain lines besides.
  // keyInput: what the KeyReader reads.
  template <typename KeyInput>
  SystemConsole(Charset charset, const ScreenShape& shape, bool noColour, bool transcript,
                KeyInput keyInput)
      : outputs_(charset, shape.screen, shape.rows, noColour, transcript),
        keepsScreen_(shape.screen == ConsoleOutputs::Screen::kFull),
        fitsFullScreen_(shape.fits),
        keys_(keyInput) {}
  ~SystemConsole() override = default;

  // Writes what the outputs gathered; a break, or a reader of the output that has gone, ends the
  // run (Interruption) only when mayThrow.
  virtual void Flush(bool mayThrow) = 0;
  // Whether the screen stands on the terminal now, to be drawn on at once.
  virtual bool Shown() const { return true; }
  // What came from the system since the last output or key wait, answered before the next.
  virtual void AnswerEvents() {}
  virtual void BeforeKeyWait() {}
  virtual std::optional<Key> WaitForKey() { return keys_.ReadKey(); }
  // Draws the whole screen again (Redraw, Ctrl+L).
  virtual void DrawAgain() { renderer()->Redraw(); }
  // Leaves screen mode with the cursor shown, before the last bytes are written.
  virtual void GiveScreenBack() {
    if (!renderer()) return;
    renderer()->LeaveScreen();
    renderer()->output() += kShowCursor;
  }
  // Puts back what the system changed, once the last bytes are written; never throws.
  virtual void Released() {}

  ScreenRenderer* renderer() { return outputs_.renderer(); }

  ConsoleOutputs outputs_;
  bool keepsScreen_;
  bool fitsFullScreen_;
  bool cursorHidden_ = false;
  bool restored_ = false;
  KeyReader keys_;

 private:
  void SetCursorHidden(bool hidden) {
    cursorHidden_ = hidden;
    if (renderer() && Shown()) renderer()->output() += hidden ? kHideCursor : kShowCursor;
  }
};

}  // namespace fmwiden
