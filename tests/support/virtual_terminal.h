// A terminal emulator in memory (libvterm): what a program writes goes in, the screen as a user
// would see it comes out, cell by cell.
#pragma once

#include <string>
#include <string_view>
#include <utility>

struct VTerm;
struct VTermScreen;

namespace fmwiden::testing {

struct TerminalCell {
  std::string text;     // UTF-8; " " for an empty cell, "" for the right half of a wide glyph
  int width = 1;        // 2 for a wide glyph
  int foreground = -1;  // palette index (0-7 the ANSI colours), -1 the default colour
  bool reverse = false;
  bool blink = false;
  bool underline = false;
};

class VirtualTerminal {
 public:
  explicit VirtualTerminal(int columns = 80, int rows = 25);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(std::string_view bytes);
  // The screen gets another size; what it shows stays where it fits.
  void Resize(int columns, int rows);
  // Every byte fed so far.
  const std::string& received() const { return received_; }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Row y in UTF-8, without the blanks at its end.
  std::string RowText(int y) const;
  // All rows, one per line: for the message of a failed test.
  std::string ScreenText() const;
  bool Shows(std::string_view text) const;
  TerminalCell CellAt(int x, int y) const;
  bool CursorVisible() const { return cursorVisible_; }
  // True when what is written next has no attribute and the default colours.
  bool PenIsPlain() const;
  std::pair<int, int> CursorPosition() const;  // column, row

 private:
  friend struct VirtualTerminalCallbacks;

  int columns_;
  int rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  std::string received_;
};

}  // namespace fmwiden::testing
