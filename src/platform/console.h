// The console: messages written at the cursor, and the cells of the text screen that the editor
// draws into. Both are one 80 x 25 screen. The real console is a terminal (posix/console.h); tests
// use a scripted one.
//
// A console that shows its cells on a terminal keeps them there on its own: it draws them all
// again from its model when the terminal asks for it (Ctrl+L at a key wait, a change of size, the
// return after Ctrl+Z); while the terminal is smaller than 80 x 24 it shows a short notice instead,
// and a key wait waits until the terminal is big enough again. Keys typed while the program was
// stopped or the notice was shown answer nothing.
#pragma once

#include "screen/text_screen.h"
#include "text/text.h"

namespace fmwiden {

// The least terminal that shows the screen: at one row fewer than the screen a full screen leaves
// out its spare row (SetSpareRow), and messages never reach the last row.
inline constexpr int kLeastRows = kScreenRows - 1;

class Console {
 public:
  virtual ~Console() = default;

  virtual void ClearScreen() = 0;
  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
  virtual void GotoXY(int column, int row) = 0;
  // Writes at the cursor: characters, CR, LF and the attribute sequences ESC [ ... m.
  virtual void PutString(const Text& text) = 0;

  // The cells the console shows; the text-screen operations write into them directly.
  virtual TextScreen& Screen() = 0;
  // Shows what the text-screen operations changed. Console output and key reads do this
  // themselves first.
  virtual void Present() = 0;
  // Draws every cell again from the model, as the terminal may have lost what it showed.
  virtual void Redraw() = 0;
  // A row of a full screen that stays empty (-1: none): a terminal of 24 rows leaves it out and
  // shows the rows below it one higher, so the full screen fits there cell for cell.
  virtual void SetSpareRow(int row) = 0;

  // Gives the terminal back as the program found it: attributes off, the cursor visible, its modes
  // restored, and the cursor at the start of a fresh line under everything shown, so that what
  // comes next (the diagnostic stream, the shell's prompt) stands below the screen. Called at
  // every end of the run; safe to call more than once; never throws.
  virtual void Restore() = 0;

  // True when the console shows its cells in place (a terminal); false when its output is a
  // stream of plain lines.
  virtual bool KeepsScreen() const = 0;
  // False when the output is a terminal smaller than 80 x kLeastRows.
  virtual bool FitsFullScreen() const = 0;
};

}  // namespace fmwiden
