// Keys as the program tests them: by PC-9801 scan code, with the SHIFT and CTRL bits of the shift
// state taken with the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace fmwiden {

namespace scan {
inline constexpr uint8_t kEsc = 0x00;
inline constexpr uint8_t kY = 0x15;
inline constexpr uint8_t kReturn = 0x1C;
inline constexpr uint8_t kN = 0x2E;
inline constexpr uint8_t kUp = 0x3A;
inline constexpr uint8_t kLeft = 0x3B;
inline constexpr uint8_t kRight = 0x3C;
inline constexpr uint8_t kDown = 0x3D;
inline constexpr uint8_t kRedraw = 0xFD;  // Ctrl+L at a terminal: the screen is drawn anew
inline constexpr uint8_t kBreak = 0xFE;   // Ctrl+C: no key to answer with but the end of the run
inline constexpr uint8_t kOther = 0xFF;   // any key the program gives no meaning
}  // namespace scan

// The characters that Ctrl+C and Ctrl+L type, from a terminal and in a console alike.
namespace typed {
inline constexpr uint8_t kCtrlC = 0x03;
inline constexpr uint8_t kCtrlL = 0x0C;
}  // namespace typed

namespace shift {
inline constexpr uint8_t kShift = 0x01;
inline constexpr uint8_t kCtrl = 0x10;
}  // namespace shift

struct Key {
  uint8_t scan = scan::kOther;
  uint8_t character = 0;
  uint8_t shiftState = 0;
  bool operator==(const Key&) const = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key; nothing when the input has ended. Ctrl+C, as a key or as a signal,
  // throws Interruption: no caller ever reads the break key. Nor the redraw key: a keyboard that
  // belongs to a console draws the console's screen anew for it and waits on.
  virtual std::optional<Key> ReadKey() = 0;
  // True when the keys come from a pipe or a file that a script wrote, not from someone at a
  // terminal: then one line answers one question, and a pause waits for no one.
  virtual bool FromScript() const { return false; }
  // Keys from a script: passes over what is left of the current line.
  virtual void SkipRestOfLine() {}
};

// What a keyboard does with a key it decoded: hands it on, or throws Interruption for the break.
std::optional<Key> EndRunOnBreak(std::optional<Key> key);

// How a question was answered; the end of the input, and a script that sent no answer in
// kMaxKeysWithoutAnswer keys, count as N, and are told apart so that the run can say that nobody
// answered.
enum class YesNoAnswer { kYes, kNo, kInputEnded, kNoAnswerSent };

// Far more keys than any line a script writes to answer a question holds.
inline constexpr size_t kMaxKeysWithoutAnswer = 4096;

// Reads keys until Y, RETURN or N. From a script the rest of the answer's line goes with it.
YesNoAnswer ReadYesNoAnswer(Keyboard& keyboard);

}  // namespace fmwiden
