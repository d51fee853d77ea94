#include "screen/keyboard.h"

#include "screen/interruption.h"

namespace fmwiden {

std::optional<Key> EndRunOnBreak(std::optional<Key> key) {
  if (key && key->scan == scan::kBreak) throw Interruption{SIGINT};
  return key;
}

YesNoAnswer ReadYesNoAnswer(Keyboard& keyboard) {
  size_t passedOver = 0;
  while (auto key = keyboard.ReadKey()) {
    if (key->scan == scan::kY || key->scan == scan::kReturn || key->scan == scan::kN) {
      if (keyboard.FromScript()) keyboard.SkipRestOfLine();
      return key->scan == scan::kN ? YesNoAnswer::kNo : YesNoAnswer::kYes;
    }
    // A script that sends no answer at all (/dev/zero, yes x) would be read without end.
    if (keyboard.FromScript() && ++passedOver == kMaxKeysWithoutAnswer) {
      return YesNoAnswer::kNoAnswerSent;
    }
  }
  return YesNoAnswer::kInputEnded;
}

}  // namespace fmwiden
