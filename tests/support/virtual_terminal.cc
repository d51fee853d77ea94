/*
 * Lets a test look at the screen that a program's output produces. Feed passes the bytes to
 * libvterm, and the cells, the pen and the cursor position are read back from it at each call, so
 * they match the last Feed. Cursor visibility takes another way: libvterm reports it through a
 * callback, which stores it in the object. The text searches build on RowText, and that on CellAt.
 */
#include "support/virtual_terminal.h"

#include <vterm.h>

#include <stdexcept>

namespace fmwiden::testing {
namespace {

// U+3042, for example, takes the three-byte branch and becomes E3 81 82.
void AppendUtf8(std::string& text, uint32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// libvterm marks the cell that a wide glyph covers with this character.
constexpr uint32_t kCoveredCell = 0xFFFFFFFF;

}  // namespace

struct VirtualTerminalCallbacks {
  static int SetTerminalProperty(VTermProp property, VTermValue* value, void* self) {
    if (property == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VirtualTerminal*>(self)->cursorVisible_ = value->boolean != 0;
    }
    // 1 accepts the change; after 0 libvterm would not take it over into its own state.
    return 1;
  }
};

// libvterm takes rows before columns, the reverse of this class; the same goes for vterm_set_size
// and VTermPos.
VirtualTerminal::VirtualTerminal(int columns, int rows)
    : columns_(columns), rows_(rows), vt_(vterm_new(rows, columns)) {
  if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, so it is static. The slots go by position, and the
  // fourth is the one for terminal properties.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &VirtualTerminalCallbacks::SetTerminalProperty,
      nullptr, nullptr, nullptr, nullptr};
  // libvterm keeps this pointer too, so the object must stay at its address; the deleted copy
  // operations see to that.
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() {
  // The screen belongs to vt_ and goes with it.
  vterm_free(vt_);
}

void VirtualTerminal::Feed(std::string_view bytes) {
  received_ += bytes;
  // A sequence may be split between two calls, as the parser keeps its state.
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VirtualTerminal::Resize(int columns, int rows) {
  vterm_set_size(vt_, rows, columns);
  columns_ = columns;
  rows_ = rows;
}

TerminalCell VirtualTerminal::CellAt(int x, int y) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
  TerminalCell result;
  // Tested first, or AppendUtf8 would encode the marker as if it were a character.
  if (cell.chars[0] == kCoveredCell) {
    result.text = "";
  } else if (cell.chars[0] == 0) {
    result.text = " ";
  } else {
    // A cell can hold a base character with combining marks; a 0 ends the list unless it is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(result.text, cell.chars[i]);
    }
  }
  result.width = cell.width;
  // A default colour also carries an indexed or direct type, so this test must come before the
  // others.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    result.foreground = -1;
  } else if (VTERM_COLOR_IS_INDEXED(&cell.fg)) {
    result.foreground = cell.fg.indexed.idx;
  } else {
    result.foreground = -2;  // a direct colour, which this program never sends
  }
  result.reverse = cell.attrs.reverse != 0;
  result.blink = cell.attrs.blink != 0;
  result.underline = cell.attrs.underline != 0;
  return result;
}

std::string VirtualTerminal::RowText(int y) const {
  std::string text;
  // The covered half of a wide glyph adds nothing, so a position in the text is not a column.
  for (int x = 0; x < columns_; ++x) text += CellAt(x, y).text;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string VirtualTerminal::ScreenText() const {
  std::string text;
  for (int y = 0; y < rows_; ++y) text += RowText(y) + "\n";
  return text;
}

bool VirtualTerminal::Shows(std::string_view text) const {
  for (int y = 0; y < rows_; ++y) {
    // Each row is searched alone: a text that wraps onto the next one is not found.
    if (RowText(y).find(text) != std::string::npos) return true;
  }
  return false;
}

bool VirtualTerminal::PenIsPlain() const {
  VTermState* state = vterm_obtain_state(vt_);
  for (VTermAttr attribute :
       {VTERM_ATTR_BOLD, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
    VTermValue value{};
    if (vterm_state_get_penattr(state, attribute, &value) && value.boolean != 0) return false;
  }
  // Underline has several styles and is a number in libvterm, so it cannot go through the loop of
  // booleans.
  VTermValue underline{};
  if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &underline) && underline.number != 0) {
    return false;
  }
  VTermValue foreground{};
  VTermValue background{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
  return VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) &&
         VTERM_COLOR_IS_DEFAULT_BG(&background.color);
}

std::pair<int, int> VirtualTerminal::CursorPosition() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return {position.col, position.row};
}

}  // namespace fmwiden::testing
