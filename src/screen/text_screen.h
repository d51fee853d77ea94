// The 80 x 25 character-cell screen of the PC-9801, and the writer that puts text, rectangles and
// frames straight into its cells. Console output lands in the same cells (console_screen.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fmwiden {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;

// PC-9801 text attributes: bit 0 shown, 1 blink, 2 reverse, 3 underline, 5..7 the colour G R B.
namespace attribute {
inline constexpr uint8_t kWhite = 0xE1;
inline constexpr uint8_t kYellow = 0xC1;
inline constexpr uint8_t kCyan = 0xA1;
inline constexpr uint8_t kGreen = 0x81;
inline constexpr uint8_t kYellowReverse = 0xC5;
inline constexpr uint8_t kShown = 0x01;
inline constexpr uint8_t kBlink = 0x02;
inline constexpr uint8_t kReverse = 0x04;
}  // namespace attribute

// A cell's character: 00xxh for a single-byte character, or one half of a double-byte character
// with the JIS cell byte in the high byte and the JIS row byte - 20h in the low byte (bit 7 set in
// the right half).
struct Cell {
  uint16_t code = 0x0020;
  uint8_t attribute = attribute::kWhite;
  bool operator==(const Cell&) const = default;
};

struct TextScreen {
  std::array<Cell, kScreenCells> cells{};

  Cell& at(int x, int y) { return cells[y * kScreenColumns + x]; }
  const Cell& at(int x, int y) const { return cells[y * kScreenColumns + x]; }
};

// Frame characters of the PC-98 character set.
namespace frame {
inline constexpr uint16_t kHorizontal = 0x95;
inline constexpr uint16_t kVertical = 0x96;
inline constexpr uint16_t kUpperLeft = 0x9C;
inline constexpr uint16_t kUpperRight = 0x9D;
inline constexpr uint16_t kLowerLeft = 0x9E;
inline constexpr uint16_t kLowerRight = 0x9F;
}  // namespace frame

// Writes Shift-JIS text into consecutive cells from (x, y), running on into the next row past
// column 79; cells past the end of the screen are dropped.
void PutTextAt(TextScreen& screen, std::string_view sjis, int x, int y, uint8_t attribute);
void FillCharacters(TextScreen& screen, int x1, int y1, int x2, int y2, uint16_t code);
void FillAttributes(TextScreen& screen, int x1, int y1, int x2, int y2, uint8_t attribute);
void DrawFrame(TextScreen& screen, int x1, int y1, int x2, int y2, uint8_t frameAttribute,
               uint8_t fillAttribute);

}  // namespace fmwiden
