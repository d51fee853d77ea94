/*
 * Turns a cell's code into the bytes a terminal shows for it. GlyphAt sends a code with a zero
 * high byte to SingleByteGlyph, which falls back to FrameGlyph, and a left half followed by its
 * right half to DoubleByteGlyph, which goes through Shift-JIS. Nothing is kept between calls.
 */
#include "screen/cell_glyph.h"

#include "text/screen_character.h"

namespace fmwiden {
namespace {

bool IsJisByte(unsigned byte) {
  return byte >= 0x21 && byte <= 0x7E;
}

// The Shift-JIS bytes of a JIS X 0208 row and cell.
std::string SjisForJis(unsigned row, unsigned cell) {
  // Two rows share a lead byte, the odd one taking the lower trail bytes. Row 0x30, cell 0x21
  // gives lead 0x18 + 0x70 = 0x88 and trail 0x21 + 0x7E = 0x9F. In odd rows, cells from 0x60 shift
  // by one more, which skips trail 0x7F.
  unsigned lead = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
  unsigned trail = cell + ((row & 1) != 0 ? (cell >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

CellGlyph DoubleByteGlyph(uint16_t code, Charset charset) {
  unsigned cell = code >> 8;
  unsigned row = (code & 0x7F) + 0x20;
  if (!IsJisByte(row) || !IsJisByte(cell)) return {"??", 2};
  std::string shown = ShownSjis(SjisForJis(row, cell), charset);
  return {shown == "?" ? "??" : shown, 2};
}

std::string FrameGlyph(uint8_t code, Charset charset) {
  // Box drawing in Shift-JIS is full-width and has no rounded corners; plain ASCII keeps the
  // frame one column wide.
  bool sjis = charset == Charset::kShiftJis;
  switch (code) {
    case frame::kHorizontal:
      return sjis ? "-" : "\u2500";
    case frame::kVertical:
      return sjis ? "|" : "\u2502";
    case frame::kUpperLeft:
      return sjis ? "+" : "\u256D";
    case frame::kUpperRight:
      return sjis ? "+" : "\u256E";
    case frame::kLowerLeft:
      return sjis ? "+" : "\u2570";
    case frame::kLowerRight:
      return sjis ? "+" : "\u256F";
  }
  return "";
}

std::string SingleByteGlyph(uint8_t code, Charset charset) {
  if (code >= 0x20 && code <= 0x7E) return std::string(1, static_cast<char>(code));
  if (code == 0x00) return " ";
  if (code >= 0xA1 && code <= 0xDF)
    return ShownSjis(std::string(1, static_cast<char>(code)), charset);
  std::string frameGlyph = FrameGlyph(code, charset);
  return frameGlyph.empty() ? "?" : frameGlyph;
}

}  // namespace

CellGlyph GlyphAt(const TextScreen& screen, int x, int y, Charset charset) {
  const Cell& cell = screen.at(x, y);
  CellGlyph glyph;
  if ((cell.code >> 8) == 0) {
    // The right half repeats the left half's code with bit 7 set, so a pair cannot start in the
    // last column.
    glyph = {SingleByteGlyph(static_cast<uint8_t>(cell.code), charset), 1};
  } else if ((cell.code & 0x80) == 0 && x + 1 < kScreenColumns &&
             screen.at(x + 1, y).code == (cell.code | 0x80)) {
    glyph = DoubleByteGlyph(cell.code, charset);
  } else {
    glyph = {"?", 1};
  }
  // Blanking comes last and keeps the glyph's width, so a hidden double-byte character still
  // covers two columns.
  if ((cell.attribute & attribute::kShown) == 0)
    glyph.bytes.assign(static_cast<size_t>(glyph.cells), ' ');
  return glyph;
}

}  // namespace fmwiden
