// Console output on the 80 x 25 cells, carried out as the PC-98 console does it: characters at
// the cursor in the current attribute, CR, LF with scrolling at the bottom row, and the attribute
// sequences ESC [ ... m. It is a pure model: a terminal (or a test) watches it through an
// observer and draws what it reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/text_screen.h"
#include "text/charset.h"
#include "text/text.h"

namespace fmwiden {

struct PlacedCharacter {
  int column = 0;
  int row = 0;
  int cells = 1;  // 2 for a double-byte character (and for a wide one without a Shift-JIS code)
  uint8_t attribute = attribute::kWhite;
  std::string_view shown;  // the bytes that show it in the terminal's charset
};

class ConsoleObserver {
 public:
  virtual ~ConsoleObserver() = default;
  // After the character's cells were written.
  virtual void CharacterPlaced(const PlacedCharacter& placed) = 0;
  // Before the scroll that a line feed on the bottom row causes.
  virtual void LineFeed() {}
  // Every row moved up by one and the bottom row is blank; the cursor wrapping past the last
  // cell causes this too.
  virtual void Scrolled() {}
};

class ConsoleScreen {
 public:
  // `charset` is the encoding of texts from this system and of the terminal.
  explicit ConsoleScreen(Charset charset = Charset::kUtf8) : charset_(charset) {}

  TextScreen& cells() { return cells_; }
  const TextScreen& cells() const { return cells_; }
  int column() const { return column_; }
  int row() const { return row_; }
  uint8_t attribute() const { return attribute_; }
  Charset charset() const { return charset_; }

  void SetObserver(ConsoleObserver* observer) { observer_ = observer; }

  // Every cell blank and white, the cursor home, the attribute white.
  void Clear();
  // Moves the cursor; positions off the screen go to its nearest edge.
  void MoveTo(int column, int row);
  // Writes at the cursor. Program texts may hold CR, LF and escape sequences; texts from this
  // system are shown as characters only.
  void Write(const Text& text);

 private:
  void WriteProgramText(std::string_view sjis);
  void WriteSystemText(std::string_view bytes);
  size_t CarryOutEscape(std::string_view sjis, size_t pos);
  void ApplyAttributeParameters(std::string_view parameters);
  void Place(std::string_view cellBytes, std::string_view shown);
  void NextRow();

  TextScreen cells_;
  int column_ = 0;
  int row_ = 0;
  uint8_t attribute_ = attribute::kWhite;
  Charset charset_;
  ConsoleObserver* observer_ = nullptr;
};

}  // namespace fmwiden
