/*
 * Checks the calls that draw straight into a grid of 80 by 25 cells, each with a code and an
 * attribute. PutTextAt turns Shift-JIS bytes into cells, the two Fill calls change only the codes
 * or only the attributes, and DrawFrame lays a box with a blank inside over what was there. A
 * double-byte character takes two neighbouring cells, and so a frame edge can cut one in half.
 */
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/charset.h"

namespace fmwiden {
namespace {

// Reads by the flat index of 80 cells to a row, so a count that passes column 79 goes on into the
// next row. The caller must keep the range on the screen.
std::vector<uint16_t> Codes(const TextScreen& screen, int x, int y, int count) {
  std::vector<uint16_t> codes;
  for (int i = 0; i < count; ++i)
    codes.push_back(screen.cells[static_cast<size_t>(y * 80 + x + i)].code);
  return codes;
}

TEST(PutTextAtTest, SingleAndDoubleByteCharactersFillOneCellPerByte) {
  TextScreen screen;
  // The text is seven bytes long, two of them for the arrow, and fills columns 10 to 16. Column 17
  // must stay as it was.
  PutTextAt(screen, Sjis("SSG→FM").Bytes(), 10, 3, attribute::kYellow);
  EXPECT_EQ(Codes(screen, 10, 3, 8),
            (std::vector<uint16_t>{'S', 'S', 'G', 0x2A02, 0x2A82, 'F', 'M', 0x0020}));
  for (int x = 10; x < 17; ++x) EXPECT_EQ(screen.at(x, 3).attribute, attribute::kYellow) << x;
  EXPECT_EQ(screen.at(17, 3).attribute, attribute::kWhite);
  EXPECT_EQ(screen.at(9, 3).attribute, attribute::kWhite);
}

// The high byte of a cell is the second JIS byte and the low byte is the first less 20h. 変 is
// 95CFh in Shift-JIS and 4A51h in JIS, which gives 51h and 4Ah - 20h = 2Ah. The cases take one
// trail byte from each range that converts differently, and one lead byte from the second lead
// range.
TEST(PutTextAtTest, JisCodesOfTheCellsFollowTheLeadAndTrailBytes) {
  struct Case {
    std::string sjis;
    uint16_t left;
  } cases[] = {
      {"\x95\xCF", 0x512A},  // 変: trail byte >= 9Fh
      {"\x81\x40", 0x2101},  // ideographic space: trail byte < 80h
      {"\x82\x80", 0x6003},  // trail byte 80h..9Eh
      {"\xE0\x40", 0x213F},  // lead byte from E0h on
  };
  for (const Case& c : cases) {
    TextScreen screen;
    PutTextAt(screen, c.sjis, 0, 0, attribute::kWhite);
    EXPECT_EQ(screen.at(0, 0).code, c.left) << std::hex << c.left;
    EXPECT_EQ(screen.at(1, 0).code, c.left | 0x80) << std::hex << c.left;
  }
}

TEST(PutTextAtTest, RunsOnIntoTheNextRowAndDropsWhatFallsOffTheScreen) {
  TextScreen screen;
  // Columns 27 to 79 take 53 of the 60 characters, and the other 7 fill columns 0 to 6 of the next
  // row.
  PutTextAt(screen, std::string(60, 'x'), 27, 2, attribute::kCyan);
  EXPECT_EQ(screen.at(26, 2), Cell{});
  EXPECT_EQ(screen.at(27, 2), (Cell{'x', attribute::kCyan}));
  EXPECT_EQ(screen.at(79, 2), (Cell{'x', attribute::kCyan}));
  EXPECT_EQ(screen.at(6, 3), (Cell{'x', attribute::kCyan}));
  EXPECT_EQ(screen.at(7, 3), Cell{});

  TextScreen bottom;
  PutTextAt(bottom, "abc", 78, 24, attribute::kGreen);  // "c" would be cell 2000
  EXPECT_EQ(bottom.at(79, 24), (Cell{'b', attribute::kGreen}));
}

// A lead byte at the end of the text has no partner, so it takes one cell and not two.
TEST(PutTextAtTest, LoneLeadByteShowsAQuestionMarkAndEmptyTextWritesNothing) {
  TextScreen screen;
  PutTextAt(screen, "A\x95", 0, 0, attribute::kYellow);
  EXPECT_EQ(screen.at(1, 0), (Cell{'?', attribute::kYellow}));
  EXPECT_EQ(screen.at(2, 0), Cell{});

  TextScreen untouched;
  PutTextAt(untouched, "", 5, 5, attribute::kYellow);
  EXPECT_EQ(untouched.cells, TextScreen{}.cells);
}

// The four numbers are two corners, both inside the rectangle, and not a width and a height: the
// characters go into columns 2 to 4 of rows 1 and 2, the attributes into columns 3 to 5 of row 1.
// Cell (4, 1) lies in both, while (5, 1) gets the colour but keeps its blank.
TEST(FillTest, CharactersAndAttributesGoIntoTheRectangleOnly) {
  TextScreen screen;
  FillCharacters(screen, 2, 1, 4, 2, '#');
  FillAttributes(screen, 3, 1, 5, 1, attribute::kGreen);
  EXPECT_EQ(screen.at(2, 1), (Cell{'#', attribute::kWhite}));
  EXPECT_EQ(screen.at(4, 2), (Cell{'#', attribute::kWhite}));
  EXPECT_EQ(screen.at(4, 1), (Cell{'#', attribute::kGreen}));
  EXPECT_EQ(screen.at(5, 1), (Cell{' ', attribute::kGreen}));
  EXPECT_EQ(screen.at(1, 1), Cell{});
  EXPECT_EQ(screen.at(2, 3), Cell{});
}

TEST(DrawFrameTest, DrawsCornersEdgesAndBlankInside) {
  TextScreen screen;
  // This text lies inside the coming frame, to show that the inside is cleared of both old
  // characters and old colour.
  PutTextAt(screen, "old text", 11, 3, attribute::kYellow);
  // The corners are (10, 2) and (20, 5), and the edges are drawn on those very columns and rows.
  // Columns 9 and 21 are therefore the first ones left alone.
  DrawFrame(screen, 10, 2, 20, 5, attribute::kCyan, attribute::kWhite);
  EXPECT_EQ(screen.at(10, 2), (Cell{frame::kUpperLeft, attribute::kCyan}));
  EXPECT_EQ(screen.at(20, 2), (Cell{frame::kUpperRight, attribute::kCyan}));
  EXPECT_EQ(screen.at(10, 5), (Cell{frame::kLowerLeft, attribute::kCyan}));
  EXPECT_EQ(screen.at(20, 5), (Cell{frame::kLowerRight, attribute::kCyan}));
  EXPECT_EQ(screen.at(15, 2), (Cell{frame::kHorizontal, attribute::kCyan}));
  EXPECT_EQ(screen.at(15, 5), (Cell{frame::kHorizontal, attribute::kCyan}));
  EXPECT_EQ(screen.at(10, 4), (Cell{frame::kVertical, attribute::kCyan}));
  EXPECT_EQ(screen.at(20, 3), (Cell{frame::kVertical, attribute::kCyan}));
  EXPECT_EQ(screen.at(11, 3), (Cell{' ', attribute::kWhite}));
  EXPECT_EQ(screen.at(19, 4), (Cell{' ', attribute::kWhite}));
  EXPECT_EQ(screen.at(9, 3), Cell{});
  EXPECT_EQ(screen.at(21, 3), Cell{});
}

// A character at column 9 has its right half under a frame edge at column 10, and the half left
// over at column 9 turns into a blank. On the left side this happens only if the edge is at column
// 3 or further right: with the edge at column 2 the half at column 1 stays.
TEST(DrawFrameTest, BlanksTheHalvesOfCharactersItCutsButNotLeftOfColumnThree) {
  const std::string kanji = "\x95\xCF";
  struct Case {
    const char* name;
    int charX, frameX1, frameX2;
    int keptHalfX;  // the half outside the frame
    bool blanked;
  } cases[] = {
      {"cut on the left", 9, 10, 20, 9, true},
      {"cut on the right", 20, 10, 20, 21, true},
      {"left edge at column 3", 2, 3, 20, 2, true},
      {"left edge at column 2", 1, 2, 20, 1, false},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    PutTextAt(screen, kanji, c.charX, 3, attribute::kYellow);
    // Read before the frame is drawn, as the case that blanks nothing expects this very code
    // afterwards.
    uint16_t before = screen.at(c.keptHalfX, 3).code;
    DrawFrame(screen, c.frameX1, 2, c.frameX2, 5, attribute::kCyan, attribute::kWhite);
    EXPECT_EQ(screen.at(c.keptHalfX, 3).code, c.blanked ? 0x0020 : before) << c.name;
    // Only the code of the cut half is replaced, and its colour stays in both outcomes.
    EXPECT_EQ(screen.at(c.keptHalfX, 3).attribute, attribute::kYellow) << c.name;
  }
}

}  // namespace
}  // namespace fmwiden
