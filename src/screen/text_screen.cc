#include "screen/text_screen.h"

#include "text/charset.h"

namespace fmwiden {
namespace {

// The cell codes of a double-byte character: JIS cell byte high, JIS row byte - 20h low, bit 7
// of the low byte telling the right half from the left. The trail byte is taken as it comes.
uint16_t LeftHalfCode(uint8_t lead, uint8_t trail) {
  unsigned row = ((2u * lead + 0x1F + (trail >= 0x9F ? 1 : 0)) & 0xFF) & 0x7F;
  unsigned cell = trail < 0x80 ? trail - 0x1F : trail < 0x9F ? trail - 0x20 : trail - 0x7E;
  return static_cast<uint16_t>(((cell & 0xFF) << 8) | ((row - 0x20) & 0x7F));
}

void SetCell(TextScreen& screen, int index, uint16_t code, uint8_t attribute) {
  if (index < 0 || index >= kScreenCells) return;
  screen.cells[static_cast<size_t>(index)] = {code, attribute};
}

bool IsLeftHalf(const Cell& cell) {
  return (cell.code >> 8) != 0 && (cell.code & 0x80) == 0;
}
bool IsRightHalf(const Cell& cell) {
  return (cell.code >> 8) != 0 && (cell.code & 0x80) != 0;
}

}  // namespace

void PutTextAt(TextScreen& screen, std::string_view sjis, int x, int y, uint8_t attribute) {
  int index = y * kScreenColumns + x;
  for (size_t pos = 0; pos < sjis.size();) {
    auto byte = static_cast<uint8_t>(sjis[pos]);
    if (!IsLeadByte(byte)) {
      SetCell(screen, index++, byte, attribute);
      ++pos;
    } else if (pos + 1 == sjis.size()) {
      // A lead byte without its trail byte: there is no character to show.
      SetCell(screen, index++, '?', attribute);
      ++pos;
    } else {
      uint16_t left = LeftHalfCode(byte, static_cast<uint8_t>(sjis[pos + 1]));
      SetCell(screen, index++, left, attribute);
      SetCell(screen, index++, static_cast<uint16_t>(left | 0x80), attribute);
      pos += 2;
    }
  }
}

void FillCharacters(TextScreen& screen, int x1, int y1, int x2, int y2, uint16_t code) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) screen.at(x, y).code = code;
  }
}

void FillAttributes(TextScreen& screen, int x1, int y1, int x2, int y2, uint8_t attribute) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) screen.at(x, y).attribute = attribute;
  }
}

void DrawFrame(TextScreen& screen, int x1, int y1, int x2, int y2, uint8_t frameAttribute,
               uint8_t fillAttribute) {
  FillAttributes(screen, x1, y1, x2, y2, fillAttribute);
  FillCharacters(screen, x1, y1, x2, y2, 0x0020);
  screen.at(x1, y1).code = frame::kUpperLeft;
  screen.at(x2, y1).code = frame::kUpperRight;
  screen.at(x1, y2).code = frame::kLowerLeft;
  screen.at(x2, y2).code = frame::kLowerRight;
  for (int x = x1 + 1; x < x2; ++x) {
    screen.at(x, y1).code = frame::kHorizontal;
    screen.at(x, y2).code = frame::kHorizontal;
  }
  FillAttributes(screen, x1, y1, x2, y1, frameAttribute);
  FillAttributes(screen, x1, y2, x2, y2, frameAttribute);
  for (int y = y1 + 1; y < y2; ++y) {
    screen.at(x1, y).code = frame::kVertical;
    screen.at(x2, y).code = frame::kVertical;
    screen.at(x1, y).attribute = frameAttribute;
    screen.at(x2, y).attribute = frameAttribute;
  }
  // A double-byte character that the frame cut in two leaves a half that cannot be shown. The
  // left edge is checked only from column 3 on: a frame at column 1 or 2 leaves its neighbour.
  for (int y = y1; y <= y2; ++y) {
    if (x1 >= 3 && IsLeftHalf(screen.at(x1 - 1, y))) screen.at(x1 - 1, y).code = 0x0020;
    if (x2 <= 78 && IsRightHalf(screen.at(x2 + 1, y))) screen.at(x2 + 1, y).code = 0x0020;
  }
}

}  // namespace fmwiden
