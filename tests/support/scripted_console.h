// A console and a keyboard for in-process tests of everything that talks to the user.
//
//   ScriptedConsole console;          // the 80 x 25 console model, blank, cursor visible
//   ... code under test writes to it ...
//   console.transcript()              // every PutString's bytes, in order (Shift-JIS)
//   console.RowText(4)                // row 4 as the screen shows it, in UTF-8
//   console.Screen().at(x, y)         // one cell: code and attribute
//
//   ScriptedKeyboard keys({Key{scan::kY}});   // keys as they are
//   ScriptedKeyboard typed = ScriptedKeyboard::FromBytes("\x1b[1;5C\r");  // as a pipe sends them
//
// Bytes are decoded as piped input (console/key_decoder.h): a CR is Return, "n\n" is one N. An
// ESC at the end of one AddBytes is a lone ESC: the next AddBytes comes "later". After the last
// key the keyboard gives nothing, as at the end of the input.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console.h"
#include "screen/console_screen.h"
#include "screen/key_decoder.h"
#include "screen/keyboard.h"
#include "text/charset.h"

namespace fmwiden::testing {

// Row `row` of a screen as a terminal shows it, in UTF-8, without the blanks at its end.
std::string RowText(const TextScreen& screen, int row);

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(Charset charset = Charset::kUtf8) : model_(charset) {}

  void ClearScreen() override { model_.Clear(); }
  void HideCursor() override { cursorVisible_ = false; }
  void ShowCursor() override { cursorVisible_ = true; }
  void GotoXY(int column, int row) override { model_.MoveTo(column, row); }
  void PutString(const Text& text) override;
  TextScreen& Screen() override { return model_.cells(); }
  void Present() override { ++presents_; }
  void Redraw() override {}
  void SetSpareRow(int row) override { spareRow_ = row; }
  void Restore() override { cursorVisible_ = true; }
  bool KeepsScreen() const override { return keepsScreen_; }
  bool FitsFullScreen() const override { return fitsFullScreen_; }

  const std::string& transcript() const { return transcript_; }
  bool cursorVisible() const { return cursorVisible_; }
  int presents() const { return presents_; }
  int spareRow() const { return spareRow_; }
  ConsoleScreen& model() { return model_; }
  std::string RowText(int row) const { return testing::RowText(model_.cells(), row); }

  void SetKeepsScreen(bool keeps) { keepsScreen_ = keeps; }
  void SetFitsFullScreen(bool fits) { fitsFullScreen_ = fits; }

 private:
  ConsoleScreen model_;
  std::string transcript_;
  bool cursorVisible_ = true;
  bool keepsScreen_ = true;
  bool fitsFullScreen_ = true;
  int presents_ = 0;
  int spareRow_ = -1;
};

class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(std::vector<Key> keys);
  static ScriptedKeyboard FromBytes(std::string_view bytes);

  void Add(Key key) { input_.emplace_back(key); }
  void AddBytes(std::string_view bytes);

  // The next key; nothing at the end. Byte 03h throws Interruption when read.
  std::optional<Key> ReadKey() override;
  bool FromScript() const override { return fromScript_; }
  void SetFromScript(bool fromScript) { fromScript_ = fromScript; }
  // True when every key was read.
  bool exhausted() const;

 private:
  struct Pause {};  // nothing came in time
  std::deque<std::variant<Key, uint8_t, Pause>> input_;
  KeyDecoder decoder_{KeySource::kPipe};
  bool fromScript_ = false;
};

}  // namespace fmwiden::testing
