// Bytes from the keyboard input to keys. A terminal sends a key as a byte or as an escape
// sequence; the decoder turns them into the PC-98 scan codes and shift bits the program tests:
//   y Y -> Y, n N -> N, Return -> RETURN, ESC alone -> ESC,
//   ESC [ A..D and ESC O A..D -> the cursor keys; ESC [ 1 ; m A..D with the xterm modifier m
//   -> the cursor key with SHIFT and CTRL as m holds them (Alt is left out),
//   "+" / "-" -> Ctrl+Right / Ctrl+Left, PageDown / PageUp -> Ctrl+Down / Ctrl+Up, for terminals
//   that cannot send Ctrl with the cursor keys.
// Any other sequence gives one key without meaning; any other byte one with the byte as its
// character. Byte 03h (Ctrl+C that arrives as a byte) is the break key, and byte 0Ch from a
// terminal (Ctrl+L) the redraw key; what they do is the keyboard's matter.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "screen/keyboard.h"

namespace fmwiden {

enum class KeySource : unsigned char {
  kTerminal,  // CR, LF and CR LF are each one Return
  kPipe,      // a CR is Return (CR LF one); an LF ends a line: Return on an empty line, else no key
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeySource source) : source_(source) {}

  // Takes the next byte of the input.
  void Feed(uint8_t byte);
  // The input was quiet for the short while that tells a lone ESC from a sequence: a waiting ESC
  // becomes the ESC key, an unfinished sequence a key without meaning.
  void NothingInTime();
  // The input has ended.
  void InputEnded() { NothingInTime(); }
  // True while an ESC or the start of a sequence waits for more bytes; the reader then waits only
  // the short while before it calls NothingInTime.
  bool WaitingForMore() const { return !sequence_.empty(); }
  // That short while, in milliseconds: long enough for the rest of a sequence to follow its ESC,
  // short enough that ESC feels at once.
  static constexpr int kEscTimeoutMs = 50;

  std::optional<Key> TakeKey();
  bool HasKeys() const { return !keys_.empty(); }
  // True before the first byte and after a byte that ended a line (CR or LF).
  bool AtLineStart() const { return atLineStart_; }

 private:
  void FeedPlain(uint8_t byte);
  void FeedSequence(uint8_t byte);
  void FinishSequence();
  void Emit(Key key);

  KeySource source_;
  std::string sequence_;  // from the ESC on
  std::deque<Key> keys_;
  bool afterCarriageReturn_ = false;
  bool lineHasKeys_ = false;
  bool atLineStart_ = true;
};

}  // namespace fmwiden
