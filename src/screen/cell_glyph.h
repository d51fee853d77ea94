// How the cells of the text screen look in a terminal: the glyph of a cell in the terminal's
// charset. Double-byte cells show the JIS X 0208 character their halves encode, the frame codes
// box-drawing lines, half-width katakana their half-width forms.
#pragma once

#include <string>

#include "screen/text_screen.h"
#include "text/charset.h"

namespace fmwiden {

struct CellGlyph {
  std::string bytes;  // in the terminal's charset
  int cells = 1;      // 2 for a double-byte character whose halves stand side by side
  bool operator==(const CellGlyph&) const = default;
};

// The glyph that starts at (x, y). A half of a double-byte character without its other half
// beside it shows "?", a cell that is not shown (attribute bit 0 clear) blanks.
CellGlyph GlyphAt(const TextScreen& screen, int x, int y, Charset charset);

}  // namespace fmwiden
