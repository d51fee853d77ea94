// The console: messages written at the cursor, and the cells of the text screen that the editor
// draws into. Both are one 80 x 25 screen. The real console is a terminal (posix/terminal.h); tests
// use a scripted one.
#pragma once

#include "console/text.h"
#include "console/text_screen.h"

namespace fmwiden {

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

  // True when the console shows its cells in place (a terminal); false when its output is a
  // stream of plain lines.
  virtual bool KeepsScreen() const = 0;
  // False when the output is a terminal smaller than the 80 x 25 screen.
  virtual bool FitsFullScreen() const = 0;
};

}  // namespace fmwiden
