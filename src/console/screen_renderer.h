// Draws the console's 80 x 25 cells on a terminal with escape sequences. It keeps a copy of what
// the terminal shows, so that it sends only what changed, and draws the characters the console
// model reports with the very bytes the model gives (a file name as it came). The terminal's
// own cursor is placed absolutely after every glyph that is not plain ASCII, so a terminal that
// counts ambiguous-width characters (arrows, box drawing) differently cannot shift a line.
#pragma once

#include <array>
#include <string>

#include "console/charset.h"
#include "console/console_screen.h"
#include "console/text_screen.h"

namespace fmwiden {

class ScreenRenderer final : public ConsoleObserver {
 public:
  // `rows` is the terminal's height: rows below it are not drawn.
  ScreenRenderer(const TextScreen& model, Charset charset, bool noColour, int rows);

  // The bytes to send to the terminal; the owner writes and empties it.
  std::string& output() { return output_; }

  // Takes the terminal over for the screen at the first output that needs positions: clears it
  // and homes the cursor, so that it matches the blank model.
  void Claim();
  bool claimed() const { return claimed_; }
  // Clears the terminal (the model was cleared).
  void Clear();
  // Draws every cell of the model that differs from what the terminal shows.
  void Present();
  // Puts the terminal's cursor where the model's is.
  void PlaceCursor(int column, int row);

  void CharacterPlaced(const PlacedCharacter& placed) override;
  void Scrolled() override;

 private:
  // What one cell of the terminal shows. A glyph starts in a cell with `cells` 1 or 2 and covers
  // the cell after it when 2; a covered cell has `cells` 0.
  struct ShownCell {
    Cell cell;
    std::string glyph = " ";
    int cells = 1;
    bool valid = true;
  };

  // Draws a glyph from the model's cells at (x, y) and notes what the terminal now shows.
  void DrawGlyph(int x, int y, const std::string& glyph, int cells);
  void EmitGlyph(int x, int y, const std::string& glyph, int cells, uint8_t attribute);
  void Invalidate(int index);
  void RepaintAll();
  void MoveCursor(int x, int y);
  void SetPen(uint8_t attribute);
  std::string SgrFor(uint8_t attribute) const;

  const TextScreen& model_;
  Charset charset_;
  bool noColour_;
  int rows_;
  std::string output_;
  bool claimed_ = false;
  std::array<ShownCell, kScreenCells> shown_;
  int cursorX_ = -1;  // -1: not known
  int cursorY_ = -1;
  std::string pen_;  // the last attribute sequence sent; empty: not known
};

}  // namespace fmwiden
