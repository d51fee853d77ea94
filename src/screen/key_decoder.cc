/*
 * Turns bytes into keys one byte at a time, with sequence_ as the state between them: empty for
 * plain input, one byte for a waiting ESC, longer for a sequence under way. Feed picks FeedPlain
 * or FeedSequence by that state, and finished keys pass through Emit into a queue that TakeKey
 * empties in order. One byte may queue no key, one or two, so a caller has to empty the queue.
 * Bytes alone cannot show that an ESC stands by itself, so the reader must call NothingInTime when
 * the input goes quiet.
 */
#include "screen/key_decoder.h"

#include <string_view>

namespace fmwiden {
namespace {

constexpr uint8_t kEscByte = 0x1B;
// Longer than any key a terminal sends: a runaway sequence is given up.
constexpr size_t kLongestSequence = 32;

Key ScanKey(uint8_t scanCode, uint8_t character = 0, uint8_t shiftState = 0) {
  return {scanCode, character, shiftState};
}

// Takes in the intermediate bytes 20h..2Fh as well as the parameter bytes 30h..3Fh, since both
// come before the final byte.
bool IsParameterByte(uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}
bool IsFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// The SHIFT and CTRL bits of an xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8).
uint8_t ShiftStateOfModifier(int modifier) {
  // Modifier 6 gives bits 5, Shift and Ctrl, so 11h; modifier 3 gives bits 2, Alt alone, so 0.
  int bits = modifier - 1;
  return static_cast<uint8_t>(((bits & 1) ? shift::kShift : 0) | ((bits & 4) ? shift::kCtrl : 0));
}

// "" gives modifier 1 (none); "1;m" and "k;m" give m; anything else nothing.
std::optional<int> ModifierOf(std::string_view parameters, std::string_view key) {
  if (parameters == key) return 1;
  if (parameters.substr(0, key.size()) != key || parameters.size() < key.size() + 2 ||
      parameters[key.size()] != ';') {
    return std::nullopt;
  }
  int modifier = 0;
  for (char c : parameters.substr(key.size() + 1)) {
    // Checked before each step, so the value cannot overflow: it reaches at most 255 * 10 + 9 =
    // 2559.
    if (c < '0' || c > '9' || modifier > 255) return std::nullopt;
    modifier = modifier * 10 + (c - '0');
  }
  // A 0 would make bits -1 in ShiftStateOfModifier, which sets SHIFT and CTRL both.
  if (modifier < 1) return std::nullopt;
  return modifier;
}

std::optional<uint8_t> CursorScanCode(char final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
  }
  return std::nullopt;
}

// The key of a complete sequence ESC [ ... or ESC O ....
Key KeyOfSequence(std::string_view sequence) {
  char introducer = sequence[1];
  char final = sequence.back();
  // Needs at least three bytes, which FinishSequence checks; ESC [ 1 ; 5 C leaves "1;5".
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (auto cursor = CursorScanCode(final)) {
    std::optional<int> modifier = parameters.empty() ? 1 : ModifierOf(parameters, "1");
    if (modifier) return ScanKey(*cursor, 0, ShiftStateOfModifier(*modifier));
  }
  if (introducer == '[' && final == '~') {
    for (auto [page, scanCode] : {std::pair{"5", scan::kUp}, std::pair{"6", scan::kDown}}) {
      if (auto modifier = ModifierOf(parameters, page)) {
        return ScanKey(scanCode, 0,
                       static_cast<uint8_t>(shift::kCtrl | ShiftStateOfModifier(*modifier)));
      }
    }
  }
  return ScanKey(scan::kOther);
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte) {
  atLineStart_ = false;
  if (byte == typed::kCtrlC) {
    sequence_.clear();  // a break goes before whatever a sequence would have become
    Emit(ScanKey(scan::kBreak, byte));
    return;
  }
  if (sequence_.empty()) {
    FeedPlain(byte);
  } else {
    FeedSequence(byte);
  }
}

void KeyDecoder::FeedPlain(uint8_t byte) {
  // The flag holds for one plain byte only: at a terminal CR, x, LF gives a Return for the LF too.
  bool afterCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = false;
  switch (byte) {
    case kEscByte:
      sequence_.assign(1, static_cast<char>(byte));
      return;
    case '\r':
      Emit(ScanKey(scan::kReturn, '\r'));
      afterCarriageReturn_ = true;
      atLineStart_ = true;
      return;
    case '\n':
      atLineStart_ = true;
      if (source_ == KeySource::kTerminal) {
        if (!afterCarriageReturn) Emit(ScanKey(scan::kReturn, '\r'));
      } else {
        // Emit sets lineHasKeys_, so the reset comes after it; "y" LF LF gives Y and one Return.
        if (!lineHasKeys_) Emit(ScanKey(scan::kReturn, '\r'));
        lineHasKeys_ = false;
      }
      return;
    case 'y':
    case 'Y':
      Emit(ScanKey(scan::kY, byte));
      return;
    case 'n':
    case 'N':
      Emit(ScanKey(scan::kN, byte));
      return;
    case '+':
      Emit(ScanKey(scan::kRight, 0, shift::kCtrl));
      return;
    case '-':
      Emit(ScanKey(scan::kLeft, 0, shift::kCtrl));
      return;
    case typed::kCtrlL:
      if (source_ == KeySource::kTerminal) {
        Emit(ScanKey(scan::kRedraw, byte));
        return;
      }
      break;
  }
  Emit(ScanKey(scan::kOther, byte));
}

void KeyDecoder::FeedSequence(uint8_t byte) {
  if (sequence_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      sequence_ += static_cast<char>(byte);
    } else if (byte == kEscByte) {
      // The first ESC is the key; sequence_ keeps its one byte, which now stands for the second
      // ESC.
      Emit(ScanKey(scan::kEsc, kEscByte));
    } else if (byte >= 0x20 && byte <= 0x7F) {
      // Alt with a key: one key without meaning.
      sequence_.clear();
      Emit(ScanKey(scan::kOther));
    } else {
      sequence_.clear();
      Emit(ScanKey(scan::kEsc, kEscByte));
      FeedPlain(byte);
    }
    return;
  }
  // "[" is in the range of final bytes too, so this test has to come first.
  if (IsParameterByte(byte) || (sequence_ == "\x1b[" && byte == '[')) {
    // ESC [ [ is the Linux console's prefix of F1..F5.
    sequence_ += static_cast<char>(byte);
    if (sequence_.size() > kLongestSequence) FinishSequence();
  } else if (IsFinalByte(byte)) {
    sequence_ += static_cast<char>(byte);
    FinishSequence();
  } else {
    // A byte that no sequence holds: the broken sequence is one key, the byte another.
    sequence_.clear();
    Emit(ScanKey(scan::kOther));
    // sequence_ is empty by now, so an ESC here can start the next sequence.
    FeedPlain(byte);
  }
}

void KeyDecoder::FinishSequence() {
  // ESC [, ESC O and ESC [ [ end in a byte of the final range without being whole.
  bool complete = sequence_.size() >= 3 && IsFinalByte(static_cast<uint8_t>(sequence_.back())) &&
                  sequence_ != "\x1b[[";
  Key key = complete ? KeyOfSequence(sequence_) : ScanKey(scan::kOther);
  sequence_.clear();
  Emit(key);
}

void KeyDecoder::NothingInTime() {
  if (sequence_.empty()) return;
  if (sequence_.size() == 1) {
    sequence_.clear();
    Emit(ScanKey(scan::kEsc, kEscByte));
  } else {
    FinishSequence();
  }
}

std::optional<Key> KeyDecoder::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Emit(Key key) {
  keys_.push_back(key);
  lineHasKeys_ = true;
}

}  // namespace fmwiden
