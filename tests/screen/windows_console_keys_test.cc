// The key events of the Windows console to keys. They hold no Windows call, so they run on every
// system.
#include "screen/windows_console_keys.h"

#include <gtest/gtest.h>

namespace fmwiden {
namespace {

constexpr uint32_t kShift = console_control::kShift;
constexpr uint32_t kCtrl = console_control::kLeftCtrl;
constexpr uint32_t kRightCtrl = console_control::kRightCtrl;
constexpr uint32_t kNumLock = 0x0020;  // a state bit that must not count as a modifier

TEST(ConsoleKeys, EventsBecomeTheKeysOfATerminal) {
  struct Case {
    ConsoleKeyEvent event;
    Key key;
  };
  const Case cases[] = {
      {{0x26, 0, 0}, {scan::kUp, 0, 0}},
      {{0x28, 0, kShift}, {scan::kDown, 0, shift::kShift}},
      {{0x25, 0, kCtrl}, {scan::kLeft, 0, shift::kCtrl}},
      {{0x27, 0, kRightCtrl | kShift | kNumLock}, {scan::kRight, 0, shift::kCtrl | shift::kShift}},
      {{0x21, 0, 0}, {scan::kUp, 0, shift::kCtrl}},                         // PageUp
      {{0x22, 0, kShift}, {scan::kDown, 0, shift::kCtrl | shift::kShift}},  // PageDown
      {{0x0D, u'\r', kCtrl}, {scan::kReturn, '\r', 0}},
      {{0x1B, 0x1B, 0}, {scan::kEsc, 0x1B, 0}},
      {{0x59, u'y', 0}, {scan::kY, 'y', 0}},
      {{0x59, u'Y', kShift}, {scan::kY, 'Y', 0}},
      {{0x4E, u'n', 0}, {scan::kN, 'n', 0}},
      {{0xBB, u'+', kShift}, {scan::kRight, 0, shift::kCtrl}},
      {{0x6D, u'-', 0}, {scan::kLeft, 0, shift::kCtrl}},  // the keypad's minus
      {{0x43, 0x03, kCtrl}, {scan::kBreak, 0x03, 0}},
      {{0x41, u'a', 0}, {scan::kOther, 'a', 0}},
      {{0x70, 0, 0}, {scan::kOther, 0, 0}},          // F1
      {{0x41, u'\u3042', 0}, {scan::kOther, 0, 0}},  // a character from an input method
  };
  for (const Case& c : cases) {
    std::optional<Key> key = KeyForConsoleEvent(c.event);
    ASSERT_TRUE(key) << "virtual key " << c.event.virtualKey;
    EXPECT_EQ(*key, c.key) << "virtual key " << c.event.virtualKey;
  }
}

TEST(ConsoleKeys, ModifierKeysAloneAreNoKeys) {
  for (uint16_t virtualKey : {0x10, 0x11, 0x12, 0x14, 0x5B, 0x90, 0xA0, 0xA3, 0xA5}) {
    EXPECT_FALSE(KeyForConsoleEvent({virtualKey, 0, kShift})) << virtualKey;
  }
}

}  // namespace
}  // namespace fmwiden
