/*
 * Checks the decoder that turns input bytes, fed one at a time, into keys. An ESC may be a key or
 * the start of a sequence, so the decoder holds it until a later byte, a pause or the end of the
 * input settles it. Finished keys queue up and are taken in order with TakeKey. Line ends follow
 * different rules for a terminal and for piped input, so the source is set when the decoder is
 * made.
 */
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fmwiden {
namespace {

// Feeds the bytes as one burst; "|" marks a quiet pause (nothing came in time).
std::vector<Key> Decode(std::string_view bytes, KeySource source = KeySource::kTerminal) {
  KeyDecoder decoder(source);
  std::vector<Key> keys;
  for (char c : bytes) {
    if (c == '|') {
      decoder.NothingInTime();
    } else {
      decoder.Feed(static_cast<uint8_t>(c));
    }
  }
  // This must come before the keys are taken: a lone ESC at the end of the bytes is still held
  // until then.
  decoder.InputEnded();
  while (auto key = decoder.TakeKey()) keys.push_back(*key);
  return keys;
}

const Key kY{scan::kY, 'y'};
const Key kN{scan::kN, 'n'};
const Key kReturn{scan::kReturn, '\r'};
const Key kEsc{scan::kEsc, 0x1B};
const Key kOther{scan::kOther, 0};
const Key kBreak{scan::kBreak, 0x03};
// Cursor keys carry no character, only a scan code and the shift state.
Key Cursor(uint8_t scanCode, uint8_t shiftState = 0) {
  return {scanCode, 0, shiftState};
}
constexpr uint8_t kCtrlShift = shift::kCtrl | shift::kShift;

// The modifier number in a sequence is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl: in "1;6" the
// 6 is 1 + 1 + 4, Ctrl and Shift. An LF right after a CR adds no second Return. A whole sequence
// without a meaning here gives one kOther, so that its last letter is not taken for a typed key.
// Bytes from 80h on come out one key per byte.
TEST(KeyDecoderTest, KeysFromTerminalBytes) {
  struct Case {
    const char* bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"yYnN", {kY, {scan::kY, 'Y'}, kN, {scan::kN, 'N'}}},
      {"\r", {kReturn}},
      {"\n", {kReturn}},
      {"\r\n\r", {kReturn, kReturn}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D",
       {Cursor(scan::kUp), Cursor(scan::kDown), Cursor(scan::kRight), Cursor(scan::kLeft)}},
      {"\x1bOA\x1bOD", {Cursor(scan::kUp), Cursor(scan::kLeft)}},
      {"\x1b[1;2A\x1b[1;5C\x1b[1;6D\x1b[1;3B",
       {Cursor(scan::kUp, shift::kShift), Cursor(scan::kRight, shift::kCtrl),
        Cursor(scan::kLeft, kCtrlShift), Cursor(scan::kDown)}},
      {"\x1b[1;7A\x1b[1;4B\x1b[1;8C",  // Alt is left out, Shift and Ctrl stay
       {Cursor(scan::kUp, shift::kCtrl), Cursor(scan::kDown, shift::kShift),
        Cursor(scan::kRight, kCtrlShift)}},
      {"+-", {Cursor(scan::kRight, shift::kCtrl), Cursor(scan::kLeft, shift::kCtrl)}},
      {"\x1b[5~\x1b[6~", {Cursor(scan::kUp, shift::kCtrl), Cursor(scan::kDown, shift::kCtrl)}},
      {"\x1b[15~\x1b[3;5~\x1b[2J\x1bOP\x1b[[A\x1b[<0;10;5M",
       {kOther, kOther, kOther, kOther, kOther, kOther}},
      {"\x1bx", {kOther}},  // Alt+x
      {"a\x7f", {{scan::kOther, 'a'}, {scan::kOther, 0x7F}}},
      {"\xE3\x81\x82", {{scan::kOther, 0xE3}, {scan::kOther, 0x81}, {scan::kOther, 0x82}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
}

// Once a pause has settled the ESC, a "[A" that follows is two plain characters. A second ESC
// settles the first one as a key. A CR inside a sequence ends it as kOther and still counts as
// Return, so the keypress is not lost.
TEST(KeyDecoderTest, LoneEscIsToldFromASequenceByThePause) {
  struct Case {
    const char* bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b|", {kEsc}},
      {"\x1b", {kEsc}},  // at the end of the input
      {"\x1b|[A", {kEsc, {scan::kOther, '['}, {scan::kOther, 'A'}}},
      {"\x1b\x1b[A", {kEsc, Cursor(scan::kUp)}},
      {"\x1b\r", {kEsc, kReturn}},
      {"\x1b[1;|y", {kOther, kY}},  // a sequence cut short
      {"\x1b[1\ry", {kOther, kReturn, kY}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
}

// In piped input an LF that ends a line with a key on it gives nothing, so "n\n" is one answer. On
// an empty line it is a Return, as the second LF of "n\n\n" shows. A CR gives a Return even after
// other keys, and the LF behind it then adds nothing.
TEST(KeyDecoderTest, PipedLinesAnswerOnceEach) {
  struct Case {
    const char* bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"n\n", {kN}},
      {"y\nn\n", {kY, kN}},
      {"\n", {kReturn}},
      {"n\n\n", {kN, kReturn}},
      {"\r", {kReturn}},
      {"\r\n", {kReturn}},
      {"\r\n\n", {kReturn, kReturn}},
      {"\x1b[C\r", {Cursor(scan::kRight), kReturn}},
      {"\x1b[C\n", {Cursor(scan::kRight)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes, KeySource::kPipe), c.keys) << ::testing::PrintToString(c.bytes);
  }
}

// What a reader that passes over the rest of an answer's line goes by.
TEST(KeyDecoderTest, TellsWhereALineStarts) {
  KeyDecoder decoder(KeySource::kPipe);
  std::string starts;
  for (char c : std::string("yes\r\nn\x1b[C\n")) {
    decoder.Feed(static_cast<uint8_t>(c));
    starts += decoder.AtLineStart() ? '|' : '.';
  }
  // One mark for each byte fed: three letters, then CR and LF both at a line start, then "n" and
  // the three bytes of the cursor key inside a line, and the last LF at a start again.
  EXPECT_EQ(starts, "...||....|");
}

TEST(KeyDecoderTest, CtrlCAsAByteIsTheBreakKey) {
  for (KeySource source : {KeySource::kTerminal, KeySource::kPipe}) {
    // Inside an unfinished sequence too: the break goes before what the sequence would become.
    EXPECT_EQ(Decode("y\x03", source), (std::vector<Key>{kY, kBreak}));
    // The unfinished "ESC [" gives no key of its own, so the break is all that comes out.
    EXPECT_EQ(Decode("\x1b[\x03", source), std::vector<Key>{kBreak});
  }
}

// The two answers go together: while a sequence is open the decoder waits and has no key, and the
// byte that completes it ends the wait and makes the key ready.
TEST(KeyDecoderTest, WaitsForMoreOnlyInsideASequence) {
  KeyDecoder decoder(KeySource::kTerminal);
  decoder.Feed(0x1B);
  EXPECT_TRUE(decoder.WaitingForMore());
  decoder.Feed('[');
  EXPECT_TRUE(decoder.WaitingForMore());
  EXPECT_FALSE(decoder.HasKeys());
  decoder.Feed('A');
  EXPECT_FALSE(decoder.WaitingForMore());
  EXPECT_EQ(decoder.TakeKey(), Cursor(scan::kUp));
  EXPECT_EQ(decoder.TakeKey(), std::nullopt);
}

}  // namespace
}  // namespace fmwiden
