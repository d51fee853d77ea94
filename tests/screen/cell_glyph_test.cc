/*
 * Checks which bytes GlyphAt gives for a cell, and how many terminal columns they take, in a UTF-8
 * and in a Shift-JIS terminal.
 */
#include "screen/cell_glyph.h"

#include <gtest/gtest.h>

namespace fmwiden {
namespace {

TEST(CellGlyphTest, HowCellsLookInTheTerminal) {
  struct Case {
    const char* name;
    Cell cell, next;
    Charset charset;
    CellGlyph glyph;
  } cases[] = {
      {"ASCII", {'A'}, {}, Charset::kUtf8, {"A", 1}},
      {"backslash stays", {'\\'}, {}, Charset::kUtf8, {"\\", 1}},
      {"half-width katakana", {0xB1}, {}, Charset::kUtf8, {"ｱ", 1}},
      {"half-width katakana in Shift-JIS", {0xB1}, {}, Charset::kShiftJis, {"\xB1", 1}},
      {"frame corner", {frame::kUpperLeft}, {}, Charset::kUtf8, {"╭", 1}},
      {"frame line", {frame::kVertical}, {}, Charset::kUtf8, {"│", 1}},
      {"frame in Shift-JIS stays narrow", {frame::kHorizontal}, {}, Charset::kShiftJis, {"-", 1}},
      {"graphic without a glyph", {0xE5}, {}, Charset::kUtf8, {"?", 1}},
      {"double-byte pair", {0x512A}, {0x51AA}, Charset::kUtf8, {"変", 2}},
      {"double-byte pair in Shift-JIS", {0x512A}, {0x51AA}, Charset::kShiftJis, {"\x95\xCF", 2}},
      {"wave dash", {0x4101}, {0x4181}, Charset::kUtf8, {"〜", 2}},
      {"left half alone", {0x512A}, {'x'}, Charset::kUtf8, {"?", 1}},
      {"right half alone", {0x51AA}, {}, Charset::kUtf8, {"?", 1}},
      {"pair without a character", {0x2109}, {0x2189}, Charset::kUtf8, {"??", 2}},  // row 9
      {"hidden", {'A', 0xE0}, {}, Charset::kUtf8, {" ", 1}},
      {"hidden pair", {0x512A, 0xE0}, {0x51AA}, Charset::kUtf8, {"  ", 2}},
  };
  for (const Case& c : cases) {
    // A new screen for each case keeps the cells of the last one out of this one.
    TextScreen screen;
    screen.at(5, 1) = c.cell;
    screen.at(6, 1) = c.next;
    EXPECT_EQ(GlyphAt(screen, 5, 1, c.charset), c.glyph) << c.name;
  }
}

}  // namespace
}  // namespace fmwiden
