/*
 * Stands in for the user in an in-process test. Text put on the console goes into both a
 * transcript and the screen model, while keys come from one queue of ready keys, bytes and pauses.
 * ReadKey empties the decoder before it takes the next item, which keeps the order of the script.
 */
#include "support/scripted_console.h"

#include "screen/cell_glyph.h"

namespace fmwiden::testing {

std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (int x = 0; x < kScreenColumns;) {
    CellGlyph glyph = GlyphAt(screen, x, row, Charset::kUtf8);
    text += glyph.bytes;
    x += glyph.cells;
  }
  // For a blank row find_last_not_of gives npos, and npos + 1 is 0: the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void ScriptedConsole::PutString(const Text& text) {
  transcript_ += text.Bytes();
  model_.Write(text);
}

ScriptedKeyboard::ScriptedKeyboard(std::vector<Key> keys) {
  for (const Key& key : keys) Add(key);
}

ScriptedKeyboard ScriptedKeyboard::FromBytes(std::string_view bytes) {
  ScriptedKeyboard keyboard;
  keyboard.AddBytes(bytes);
  return keyboard;
}

void ScriptedKeyboard::AddBytes(std::string_view bytes) {
  for (char byte : bytes) input_.emplace_back(static_cast<uint8_t>(byte));
  input_.emplace_back(Pause{});
}

std::optional<Key> ScriptedKeyboard::ReadKey() {
  while (true) {
    if (auto key = decoder_.TakeKey()) return EndRunOnBreak(key);
    if (input_.empty()) {
      decoder_.InputEnded();
      return EndRunOnBreak(decoder_.TakeKey());
    }
    // A copy, because the item may stay queued for another round, and pop_front would destroy what
    // a reference names.
    auto next = input_.front();
    if (std::holds_alternative<Key>(next) && decoder_.WaitingForMore()) {
      decoder_.NothingInTime();  // a key given as it is comes after what the bytes held
      continue;
    }
    input_.pop_front();
    if (auto* key = std::get_if<Key>(&next)) return EndRunOnBreak(*key);
    if (auto* byte = std::get_if<uint8_t>(&next)) {
      decoder_.Feed(*byte);
    } else {
      decoder_.NothingInTime();
    }
  }
}

bool ScriptedKeyboard::exhausted() const {
  for (const auto& item : input_) {
    if (!std::holds_alternative<Pause>(item)) return false;
  }
  return !decoder_.HasKeys() && !decoder_.WaitingForMore();
}

}  // namespace fmwiden::testing
