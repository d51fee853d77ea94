#include "support/scripted_console.h"

#include <gtest/gtest.h>

#include "screen/interruption.h"
#include "text/charset.h"

namespace fmwiden::testing {
namespace {

TEST(ScriptedConsoleTest, KeepsTheTranscriptAndTheScreen) {
  ScriptedConsole console;
  console.HideCursor();
  console.GotoXY(0, 4);
  console.PutString(Sjis("\x1b[33m変換") + SystemText("/tmp/é.kiv") + Sjis("\r\n"));
  // The transcript keeps é as its two UTF-8 bytes, while the screen's cell for it reads back as
  // "?".
  EXPECT_EQ(console.transcript(), "\x1b[33m\x95\xCF\x8A\xB7/tmp/\xC3\xA9.kiv\r\n");
  EXPECT_EQ(console.RowText(4), "変換/tmp/?.kiv");
  EXPECT_EQ(console.Screen().at(0, 4).attribute, attribute::kYellow);
  EXPECT_FALSE(console.cursorVisible());
}

TEST(ScriptedKeyboardTest, KeysAndBytesComeInTheirOrder) {
  ScriptedKeyboard keyboard = ScriptedKeyboard::FromBytes("\x1b");
  // The ESC queued before this "y" must not join it as Alt+y, so each batch of bytes counts as a
  // burst of its own.
  keyboard.AddBytes("y\x1b[1;5D");
  keyboard.Add(Key{scan::kN, 'n'});
  keyboard.AddBytes("\x1b");
  keyboard.Add(Key{scan::kReturn, '\r'});
  EXPECT_EQ(keyboard.ReadKey(), (Key{scan::kEsc, 0x1B}));  // the pause after the first bytes
  EXPECT_EQ(keyboard.ReadKey(), (Key{scan::kY, 'y'}));
  EXPECT_EQ(keyboard.ReadKey(), (Key{scan::kLeft, 0, shift::kCtrl}));
  EXPECT_EQ(keyboard.ReadKey(), (Key{scan::kN, 'n'}));
  EXPECT_EQ(keyboard.ReadKey(), (Key{scan::kEsc, 0x1B}));
  EXPECT_FALSE(keyboard.exhausted());
  EXPECT_EQ(keyboard.ReadKey(), (Key{scan::kReturn, '\r'}));
  EXPECT_TRUE(keyboard.exhausted());
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
}

// A queued 03h does nothing until its turn: the first read still returns "y", and the second
// throws.
TEST(ScriptedKeyboardTest, CtrlCByteEndsTheProgramWhenItIsRead) {
  ScriptedKeyboard keyboard = ScriptedKeyboard::FromBytes("y\x03");
  EXPECT_EQ(keyboard.ReadKey()->scan, scan::kY);
  try {
    keyboard.ReadKey();
    ADD_FAILURE() << "Ctrl+C did not end the program";
  } catch (const Interruption& interruption) {
    EXPECT_EQ(interruption.signalNumber, SIGINT);
  }
}

}  // namespace
}  // namespace fmwiden::testing
