// Draws the console's 80 x 25 cells on a terminal with escape sequences. It keeps a copy of what
// the terminal shows, so that it sends only what changed, and draws the characters the console
// model reports with the very bytes the model gives (a file name as it came). The terminal's
// own cursor is placed absolutely after every glyph that is not plain ASCII, so a terminal that
// counts ambiguous-width characters (arrows, box drawing) differently cannot shift a line.
//
// The screen stands at the top left of the terminal. On a terminal of 24 rows a spare row of the
// model (an empty row of the editor's screen) may be left out, the rows below it shown one
// higher. While the terminal is given back or too small, nothing is drawn; Redraw draws it all
// again from the model.
#pragma once

#include <array>
#include <string>

#include "screen/console_screen.h"
#include "screen/text_screen.h"
#include "text/charset.h"

namespace fmwiden {

// The terminal's cursor shown and hidden, for the owner of the terminal to send.
inline constexpr char kShowCursor[] = "\x1b[?25h";
inline constexpr char kHideCursor[] = "\x1b[?25l";
// Attributes off and the cursor visible: what a program that must end at once, without the
// renderer, writes so that no hidden cursor or stray colour is left in the user's shell.
inline constexpr char kPlainRestore[] = "\x1b[m\x1b[?25h";

class ScreenRenderer final : public ConsoleObserver {
 public:
  // `rows` is the terminal's height: rows below it are not drawn.
  ScreenRenderer(const TextScreen& model, Charset charset, bool noColour, int rows);

  // The terminal has `rows` rows now. Redraw shows the change.
  void SetRows(int rows) { rows_ = rows; }
  // The model row that a terminal of 24 rows leaves out; -1 for none. True when that changes
  // what the terminal shows, which Redraw then draws.
  bool SetSpareRow(int row);
  // Draws every cell again on a cleared terminal, once the screen was claimed, and goes on
  // drawing.
  void Redraw();
  // Stops drawing: on a fresh line under everything shown, with attributes off, the terminal is
  // the shell's again.
  void LeaveScreen();
  // Stops drawing and shows only `shown` (bytes in the terminal's charset) at the top left.
  void ShowNotice(const std::string& shown);
  // The bytes that take the cursor to the start of a fresh line under everything shown, with
  // attributes off; empty before the screen was claimed.
  std::string FreshLineBytes() const;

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
  // The terminal row of model row y; -1 when it is not shown.
  int TerminalRow(int y) const;
  int HiddenRow() const;
  // x and y are the terminal's column and row.
  void MoveCursor(int x, int y);
  void SetPen(uint8_t attribute);
  std::string SgrFor(uint8_t attribute) const;

  const TextScreen& model_;
  Charset charset_;
  bool noColour_;
  int rows_;
  int spareRow_ = -1;
  std::string output_;
  bool claimed_ = false;
  bool drawing_ = true;
  std::array<ShownCell, kScreenCells> shown_;
  int cursorX_ = -1;  // -1: not known
  int cursorY_ = -1;
  std::string pen_;  // the last attribute sequence sent; empty: not known
};

}  // namespace fmwiden
