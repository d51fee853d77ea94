/*
 * Carries out text on a grid of cells with a cursor and a current attribute. Write splits a text
 * by encoding: program text is parsed for controls and escapes, system text goes straight to
 * characters, and both end in Place. Place writes the cells, tells the observer, then advances the
 * cursor, with NextRow scrolling at the bottom. Between calls the cursor stays inside the screen,
 * which Place relies on.
 */
#include "screen/console_screen.h"

#include <algorithm>
#include <string>

#include "text/screen_character.h"

namespace fmwiden {
namespace {

constexpr char kEsc = 0x1B;

bool InRange(char c, unsigned char first, unsigned char last) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= first && byte <= last;
}

// The PC-98 colour bits (G R B in bits 7, 6, 5) of ANSI colour n (R G B in bits 0, 1, 2).
uint8_t Pc98ColourBits(int ansiColour) {
  // ANSI 3 has bits 0 and 1 set, so it becomes 0x40 | 0x80 = 0xC0.
  return static_cast<uint8_t>(((ansiColour & 2) ? 0x80 : 0) | ((ansiColour & 1) ? 0x40 : 0) |
                              ((ansiColour & 4) ? 0x20 : 0));
}

}  // namespace

void ConsoleScreen::Clear() {
  cells_ = TextScreen{};
  column_ = 0;
  row_ = 0;
  attribute_ = attribute::kWhite;
}

void ConsoleScreen::MoveTo(int column, int row) {
  column_ = std::clamp(column, 0, kScreenColumns - 1);
  row_ = std::clamp(row, 0, kScreenRows - 1);
}

void ConsoleScreen::Write(const Text& text) {
  for (const TextPiece& piece : text.pieces()) {
    if (piece.encoding == TextEncoding::kShiftJis) {
      // Each piece is parsed on its own: an escape sequence or double-byte character split between
      // two pieces is not joined.
      WriteProgramText(piece.bytes);
    } else {
      WriteSystemText(piece.bytes);
    }
  }
}

void ConsoleScreen::WriteProgramText(std::string_view sjis) {
  for (size_t pos = 0; pos < sjis.size();) {
    auto byte = static_cast<unsigned char>(sjis[pos]);
    if (byte == kEsc) {
      pos = CarryOutEscape(sjis, pos);
    } else if (byte == '\r') {
      column_ = 0;
      ++pos;
    } else if (byte == '\n') {
      // The observer hears of the line feed while the cells are still unscrolled. The column is
      // kept; CR alone resets it.
      if (observer_) observer_->LineFeed();
      NextRow();
      ++pos;
    } else if (byte < 0x20 || byte == 0x7F) {
      // Other control bytes, tab and backspace among them, are dropped without moving the cursor.
      ++pos;
    } else if (IsLeadByte(byte) && pos + 1 < sjis.size() &&
               IsTrailByte(static_cast<unsigned char>(sjis[pos + 1]))) {
      std::string_view character = sjis.substr(pos, 2);
      std::string shown = ShownSjis(character, charset_);
      Place(character, shown == "?" ? "??" : shown);  // both columns, like the glyph it stands for
      pos += 2;
    } else if (IsLeadByte(byte)) {
      // Just the lead byte is used up, so a line feed right after it still takes effect.
      Place("?", "?");
      ++pos;
    } else {
      std::string_view character = sjis.substr(pos, 1);
      Place(character, ShownSjis(character, charset_));
      ++pos;
    }
  }
}

void ConsoleScreen::WriteSystemText(std::string_view bytes) {
  for (const ScreenCharacter& character : SystemCharacters(bytes, charset_)) {
    Place(character.cells, character.shown);
  }
}

// Returns the position after the sequence. A sequence that the piece cuts off is dropped; a
// byte that cannot belong to a sequence ends it and is carried out on its own.
size_t ConsoleScreen::CarryOutEscape(std::string_view sjis, size_t pos) {
  size_t i = pos + 1;
  if (i < sjis.size() && sjis[i] == '[') {
    size_t parametersStart = ++i;
    while (i < sjis.size() && InRange(sjis[i], 0x30, 0x3F)) ++i;
    size_t parametersEnd = i;
    while (i < sjis.size() && InRange(sjis[i], 0x20, 0x2F)) ++i;
    // The offending byte is not skipped: in ESC [ 3 1 LF the returned position is that of LF,
    // which then feeds a line.
    if (i >= sjis.size() || !InRange(sjis[i], 0x40, 0x7E)) return i;
    // Unequal positions mean intermediate bytes stood before the m, which makes it another
    // sequence; that is skipped without effect.
    if (sjis[i] == 'm' && parametersEnd == i) {
      ApplyAttributeParameters(sjis.substr(parametersStart, parametersEnd - parametersStart));
    }
    return i + 1;
  }
  while (i < sjis.size() && InRange(sjis[i], 0x20, 0x2F)) ++i;
  // Skips sequences without a bracket, such as the three bytes of ESC ( B.
  if (i < sjis.size() && InRange(sjis[i], 0x30, 0x7E)) ++i;
  return i;
}

void ConsoleScreen::ApplyAttributeParameters(std::string_view parameters) {
  // One foreign character, as in "?7", voids the whole list.
  if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return;
  size_t start = 0;
  while (true) {
    size_t end = std::min(parameters.find(';', start), parameters.size());
    int value = 0;
    for (char digit : parameters.substr(start, end - start)) {
      // The cap keeps a long run of digits from overflowing int, and 1000 matches no case below.
      value = std::min(value * 10 + (digit - '0'), 1000);
    }
    // An empty parameter counts as 0, so ESC [ m resets, and "31;" sets a colour and then resets
    // it.
    if (value == 0) {
      attribute_ = attribute::kWhite;
    } else if (value == 5) {
      attribute_ |= attribute::kBlink;
    } else if (value == 7) {
      attribute_ |= attribute::kReverse;
    } else if (value >= 30 && value <= 37) {
      // Replaces bits 5 to 7 and keeps the lower ones, so a colour change leaves them as earlier
      // parameters set them.
      attribute_ = static_cast<uint8_t>((attribute_ & 0x1F) | Pc98ColourBits(value - 30) |
                                        attribute::kShown);
    }
    if (end == parameters.size()) break;
    start = end + 1;
  }
}

void ConsoleScreen::Place(std::string_view cellBytes, std::string_view shown) {
  int width = static_cast<int>(cellBytes.size());
  // A double-byte character never straddles two rows: it goes to the next one whole.
  if (column_ + width > kScreenColumns) {
    column_ = 0;
    NextRow();
  }
  PutTextAt(cells_, cellBytes, column_, row_, attribute_);
  if (observer_) observer_->CharacterPlaced({column_, row_, width, attribute_, shown});
  column_ += width;
  // Wraps at once, not at the next character: a character in the last cell of the bottom row
  // scrolls immediately, and a line feed after a full row moves down once more.
  if (column_ >= kScreenColumns) {
    column_ = 0;
    NextRow();
  }
}

void ConsoleScreen::NextRow() {
  if (row_ < kScreenRows - 1) {
    ++row_;
    return;
  }
  // The copy runs forward onto an earlier position, so the overlap does no harm. row_ stays on the
  // bottom row.
  std::copy(cells_.cells.begin() + kScreenColumns, cells_.cells.end(), cells_.cells.begin());
  std::fill(cells_.cells.end() - kScreenColumns, cells_.cells.end(), Cell{});
  if (observer_) observer_->Scrolled();
}

}  // namespace fmwiden
