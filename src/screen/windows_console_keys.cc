/*
 * Turns one console key press into a key the program tests, or into nothing when the press only
 * modifies others. The virtual-key code is looked at first; only what it leaves open is judged by
 * the typed character. No state is kept between events, so a held Shift or Ctrl is read from the
 * event itself.
 */
#include "screen/windows_console_keys.h"

namespace fmwiden {
namespace {

// The virtual-key codes of the keys with a meaning here.
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;
constexpr uint16_t kVkPause = 0x13;
constexpr uint16_t kVkCapital = 0x14;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkPrior = 0x21;
constexpr uint16_t kVkNext = 0x22;
constexpr uint16_t kVkLeft = 0x25;
constexpr uint16_t kVkUp = 0x26;
constexpr uint16_t kVkRight = 0x27;
constexpr uint16_t kVkDown = 0x28;
constexpr uint16_t kVkLeftWindows = 0x5B;
constexpr uint16_t kVkRightWindows = 0x5C;
constexpr uint16_t kVkNumLock = 0x90;
constexpr uint16_t kVkScroll = 0x91;
constexpr uint16_t kVkLeftShift = 0xA0;
constexpr uint16_t kVkRightMenu = 0xA5;

bool OnlyModifies(uint16_t virtualKey) {
  switch (virtualKey) {
    case kVkShift:
    case kVkControl:
    case kVkMenu:
    case kVkPause:
    case kVkCapital:
    case kVkLeftWindows:
    case kVkRightWindows:
    case kVkNumLock:
    case kVkScroll:
      return true;
  }
  // A0h to A5h are the left and right forms of Shift, Ctrl and Alt.
  return virtualKey >= kVkLeftShift && virtualKey <= kVkRightMenu;
}

// Either Ctrl key sets the one Ctrl bit; Alt and the locks leave no trace in the result.
uint8_t ShiftStateOf(uint32_t controlKeys) {
  uint8_t state = 0;
  if (controlKeys & console_control::kShift) state |= shift::kShift;
  if (controlKeys & (console_control::kLeftCtrl | console_control::kRightCtrl)) {
    state |= shift::kCtrl;
  }
  return state;
}

}  // namespace

std::optional<Key> KeyForConsoleEvent(const ConsoleKeyEvent& event) {
  if (OnlyModifies(event.virtualKey)) return std::nullopt;
  const uint8_t shiftState = ShiftStateOf(event.controlKeys);
  switch (event.virtualKey) {
    case kVkUp:
      return Key{scan::kUp, 0, shiftState};
    case kVkDown:
      return Key{scan::kDown, 0, shiftState};
    case kVkLeft:
      return Key{scan::kLeft, 0, shiftState};
    case kVkRight:
      return Key{scan::kRight, 0, shiftState};
    case kVkPrior:
      // Held keys add to the implied Ctrl, so Shift+PageUp becomes Ctrl+Shift+Up.
      return Key{scan::kUp, 0, static_cast<uint8_t>(shift::kCtrl | shiftState)};
    case kVkNext:
      return Key{scan::kDown, 0, static_cast<uint8_t>(shift::kCtrl | shiftState)};
    case kVkReturn:
      return Key{scan::kReturn, '\r', 0};
    case kVkEscape:
      return Key{scan::kEsc, 0x1B, 0};
  }
  // Cutting a larger unit to a byte would fold it onto ASCII: U+0159 would become 59h, a "Y". Such
  // characters count as 0 and end as kOther.
  const uint8_t character = event.character < 0x80 ? static_cast<uint8_t>(event.character) : 0;
  switch (character) {
    case 'y':
    case 'Y':
      return Key{scan::kY, character, 0};
    case 'n':
    case 'N':
      return Key{scan::kN, character, 0};
    case '+':
      // The result is plain Ctrl+Right, whether or not Shift was held to type the sign.
      return Key{scan::kRight, 0, shift::kCtrl};
    case '-':
      return Key{scan::kLeft, 0, shift::kCtrl};
    case typed::kCtrlC:
      return Key{scan::kBreak, typed::kCtrlC, 0};
    case typed::kCtrlL:
      return Key{scan::kRedraw, typed::kCtrlL, 0};
  }
  return Key{scan::kOther, character, 0};
}

}  // namespace fmwiden
