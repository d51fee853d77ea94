// Key events of the Windows console to the keys the program tests. The console reports a key by
// its virtual-key code, the character it types and the state of the control keys; the cursor
// keys take SHIFT and CTRL from that state. Return, ESC, Y and N are keys of their own; PageUp
// and PageDown are Ctrl+Up and Ctrl+Down and "+" and "-" Ctrl+Right and Ctrl+Left, as on a
// terminal. Only this file knows the console's numbers, so the rules build and test anywhere.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/keyboard.h"

namespace fmwiden {

// What a KEY_EVENT_RECORD holds of a key that went down.
struct ConsoleKeyEvent {
  uint16_t virtualKey = 0;
  char16_t character = 0;    // UTF-16 unit; 0 for keys that type nothing
  uint32_t controlKeys = 0;  // dwControlKeyState
};

// The console's control-key bits that matter here.
namespace console_control {
inline constexpr uint32_t kRightCtrl = 0x0004;
inline constexpr uint32_t kLeftCtrl = 0x0008;
inline constexpr uint32_t kShift = 0x0010;
}  // namespace console_control

// The key of an event; nothing for a key that only modifies others (Shift, Ctrl, Alt, the lock
// keys). Ctrl+C, should it arrive as a key, is the break key; Ctrl+L draws the screen anew.
std::optional<Key> KeyForConsoleEvent(const ConsoleKeyEvent& event);

}  // namespace fmwiden
