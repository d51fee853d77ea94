/*
 * Compares the model's cells with shown_, the copy of what the terminal shows, and appends the
 * bytes for what differs to output_. Present and CharacterPlaced both draw through DrawGlyph,
 * which sends a glyph with EmitGlyph and then notes it in shown_; the known cursor and pen let it
 * leave out moves and attributes already in force. Two flags gate this: claimed_ stays set from
 * the first Clear on, while LeaveScreen and ShowNotice drop drawing_ until Redraw sets it again.
 */
#include "screen/screen_renderer.h"

#include <algorithm>

#include "screen/cell_glyph.h"

namespace fmwiden {
namespace {

// One printable byte for each cell: only then is it certain how far the terminal's cursor moves.
bool IsPlainAscii(const std::string& glyph, int cells) {
  return static_cast<int>(glyph.size()) == cells &&
         std::all_of(glyph.begin(), glyph.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

int CellIndex(int x, int y) {
  return y * kScreenColumns + x;
}

constexpr uint8_t kUnderline = 0x08;

}  // namespace

ScreenRenderer::ScreenRenderer(const TextScreen& model, Charset charset, bool noColour, int rows)
    : model_(model), charset_(charset), noColour_(noColour), rows_(rows) {}

void ScreenRenderer::Claim() {
  if (!claimed_) Clear();
}

void ScreenRenderer::Clear() {
  // Set even while nothing is drawn, since Redraw passes over a screen that was not claimed.
  claimed_ = true;
  if (!drawing_) return;  // Redraw clears the terminal
  // The plain pen goes out before the erase, because many terminals fill erased cells with the
  // colours in force.
  pen_ = SgrFor(attribute::kWhite);
  output_ += pen_ + "\x1b[H\x1b[2J";
  cursorX_ = 0;
  cursorY_ = 0;
  shown_.fill(ShownCell{});
}

void ScreenRenderer::Redraw() {
  // Has to come before Clear and Present, which send nothing while drawing_ is false.
  drawing_ = true;
  if (!claimed_) return;
  Clear();
  Present();
}

void ScreenRenderer::LeaveScreen() {
  if (!drawing_) return;
  output_ += FreshLineBytes();
  drawing_ = false;
  // Others may move the cursor from here on; -1 matches no column, so the next glyph is placed
  // absolutely.
  cursorX_ = -1;
  pen_.clear();
}

void ScreenRenderer::ShowNotice(const std::string& shown) {
  drawing_ = false;
  output_ += "\x1b[m\x1b[H\x1b[2J" + shown;
  cursorX_ = -1;
  pen_.clear();
}

std::string ScreenRenderer::FreshLineBytes() const {
  if (!claimed_) return {};
  int lastRow = -1;  // the terminal's last row that shows anything
  std::string plain = SgrFor(attribute::kWhite);
  for (int y = 0; y < kScreenRows; ++y) {
    int row = TerminalRow(y);
    if (row < 0) continue;
    for (int x = 0; x < kScreenColumns; ++x) {
      const ShownCell& shown = shown_[static_cast<size_t>(CellIndex(x, y))];
      // An invalid cell counts as showing something, as its content is not known; so does a blank
      // in any attribute but the plain one.
      if (!shown.valid || (shown.cells > 0 && shown.glyph != " ") ||
          SgrFor(shown.cell.attribute) != plain) {
        lastRow = std::max(lastRow, row);
        break;
      }
    }
  }
  // A cleared terminal's first row is a fresh line; below a shown row the line feed makes one,
  // scrolling when that row is the terminal's last.
  if (lastRow < 0) return "\x1b[m\x1b[H";
  // With lastRow 4 the cursor goes to row 5, counted from 1, and the line feed takes it to row 6.
  return "\x1b[m\x1b[" + std::to_string(lastRow + 1) + ";1H\r\n";
}

bool ScreenRenderer::SetSpareRow(int row) {
  int hidden = HiddenRow();
  spareRow_ = row;
  // A terminal of any height but 24 hides no row before or after, so the answer is false there.
  return HiddenRow() != hidden;
}

int ScreenRenderer::HiddenRow() const {
  return rows_ == kScreenRows - 1 ? spareRow_ : -1;
}

int ScreenRenderer::TerminalRow(int y) const {
  int hidden = HiddenRow();
  if (y == hidden) return -1;
  // With 24 rows and spare row 3, model row 4 lands on row 3 and model row 24 on row 23, the last.
  int row = hidden >= 0 && y > hidden ? y - 1 : y;
  return row < rows_ ? row : -1;
}

void ScreenRenderer::Present() {
  if (!drawing_) return;
  if (!claimed_) {
    // A blank model is no reason to clear the user's terminal, so the claim waits for something to
    // show.
    if (std::all_of(model_.cells.begin(), model_.cells.end(),
                    [](const Cell& cell) { return cell == Cell{}; })) {
      return;
    }
    Claim();
  }
  for (int y = 0; y < kScreenRows; ++y) {
    if (TerminalRow(y) < 0) continue;
    // Drawing a glyph can spoil a wide one beside it, which a second pass draws again.
    for (bool drew = true; drew;) {
      drew = false;
      for (int x = 0; x < kScreenColumns;) {
        CellGlyph glyph = GlyphAt(model_, x, y, charset_);
        bool differs = false;
        // A wide glyph is drawn again when either of its cells differs; x then steps over both, so
        // no right half is drawn alone.
        for (int k = 0; k < glyph.cells; ++k) {
          const ShownCell& shown = shown_[static_cast<size_t>(CellIndex(x + k, y))];
          differs = differs || !shown.valid || shown.cell != model_.at(x + k, y);
        }
        if (differs) {
          DrawGlyph(x, y, glyph.bytes, glyph.cells);
          drew = true;
        }
        x += glyph.cells;
      }
    }
  }
}

void ScreenRenderer::PlaceCursor(int column, int row) {
  if (drawing_ && claimed_ && TerminalRow(row) >= 0) MoveCursor(column, TerminalRow(row));
}

void ScreenRenderer::CharacterPlaced(const PlacedCharacter& placed) {
  Claim();
  // DrawGlyph notes the model's cells beside the placed bytes. Present compares cells, not glyphs,
  // so it leaves those bytes standing.
  DrawGlyph(placed.column, placed.row, std::string(placed.shown), placed.cells);
}

void ScreenRenderer::Scrolled() {
  if (!claimed_ || !drawing_) return;
  // The terminal keeps its rows where they are; what it shows moves up in the copy and is
  // painted again, glyphs from names included.
  std::move(shown_.begin() + kScreenColumns, shown_.end(), shown_.begin());
  // The move leaves the last row's old cells behind, their glyph strings unspecified, so the row
  // is set to blanks outright.
  std::fill(shown_.end() - kScreenColumns, shown_.end(), ShownCell{});
  RepaintAll();
}

void ScreenRenderer::RepaintAll() {
  pen_ = SgrFor(attribute::kWhite);
  output_ += pen_ + "\x1b[H\x1b[2J";
  cursorX_ = 0;
  cursorY_ = 0;
  for (int y = 0; y < kScreenRows; ++y) {
    if (TerminalRow(y) < 0) continue;
    for (int x = 0; x < kScreenColumns; ++x) {
      const ShownCell& shown = shown_[static_cast<size_t>(CellIndex(x, y))];
      if (shown.cells == 0) continue;
      if (!shown.valid) continue;  // the next Present draws it
      if (shown.glyph == " " && SgrFor(shown.cell.attribute) == pen_) continue;
      EmitGlyph(x, y, shown.glyph, shown.cells, shown.cell.attribute);
    }
  }
}

void ScreenRenderer::DrawGlyph(int x, int y, const std::string& glyph, int cells) {
  if (!drawing_ || TerminalRow(y) < 0) return;
  int first = CellIndex(x, y);
  int last = first + cells - 1;
  // A wide glyph that this one overwrites in part is gone from the terminal as a whole.
  if (shown_[static_cast<size_t>(first)].cells == 0 && x > 0) Invalidate(first - 1);
  // With a wide glyph at columns 10 and 11, drawing one cell at 10 invalidates 11 here; drawing at
  // 11 invalidates 10 above.
  if (shown_[static_cast<size_t>(last)].cells == 2 && x + cells < kScreenColumns) {
    Invalidate(last + 1);
  }
  EmitGlyph(x, y, glyph, cells, model_.at(x, y).attribute);
  for (int k = 0; k < cells; ++k) {
    shown_[static_cast<size_t>(first + k)] = k == 0 ? ShownCell{model_.at(x, y), glyph, cells, true}
                                                    : ShownCell{model_.at(x + k, y), "", 0, true};
  }
}

void ScreenRenderer::EmitGlyph(int x, int y, const std::string& glyph, int cells,
                               uint8_t attribute) {
  MoveCursor(x, TerminalRow(y));
  SetPen(attribute);
  output_ += glyph;
  // After a glyph in the last column terminals differ on where the cursor is, so it counts as
  // unknown.
  bool cursorKnown = IsPlainAscii(glyph, cells) && x + cells < kScreenColumns;
  cursorX_ = cursorKnown ? x + cells : -1;
}

void ScreenRenderer::Invalidate(int index) {
  shown_[static_cast<size_t>(index)] = ShownCell{};
  // Makes Present draw the cell again even when its code and attribute equal the model's.
  shown_[static_cast<size_t>(index)].valid = false;
}

void ScreenRenderer::MoveCursor(int x, int y) {
  if (x == cursorX_ && y == cursorY_) return;
  output_ += "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
  cursorX_ = x;
  cursorY_ = y;
}

void ScreenRenderer::SetPen(uint8_t attribute) {
  std::string sgr = SgrFor(attribute);
  // An empty pen_ equals no sequence, so the first glyph after LeaveScreen or ShowNotice sends its
  // attributes.
  if (sgr == pen_) return;
  output_ += sgr;
  pen_ = sgr;
}

// White, the PC-98's plain text, is the terminal's own foreground colour: white on a light
// background could not be read.
std::string ScreenRenderer::SgrFor(uint8_t attribute) const {
  // The leading 0 resets everything, so each sequence stands alone and comparing it with pen_ is
  // enough.
  std::string sgr = "\x1b[0";
  // Attribute C0h gives 6, green and red, which becomes ANSI 2 + 1 = 3 and so ";33".
  int pc98Colour = attribute >> 5;  // G R B
  int ansiColour =
      ((pc98Colour & 2) ? 1 : 0) | ((pc98Colour & 4) ? 2 : 0) | ((pc98Colour & 1) ? 4 : 0);
  if (!noColour_ && ansiColour != 7) sgr += ";3" + std::to_string(ansiColour);
  if (!noColour_ && (attribute & attribute::kBlink)) sgr += ";5";
  if (attribute & attribute::kReverse) sgr += ";7";
  if (attribute & kUnderline) sgr += ";4";
  return sgr + "m";
}

}  // namespace fmwiden
