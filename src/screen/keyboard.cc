#include "screen/keyboard.h"

#include "screen/interruption.h"

namespace fmwiden {

std::optional<Key> EndRunOnBreak(std::optional<Key> key) {
  if (key && key->scan == scan::kBreak) throw Interruption{SIGINT};
  return key;
}

YesNoAnswer ReadYesNoAnswer(Keyboard& keyboard) {
  while (auto key = keyboard.ReadKey()) {
    if (key->scan == scan::kY || key->scan == scan::kReturn || key->scan == scan::kN) {
      if (keyboard.FromScript()) keyboard.SkipRestOfLine();
      return key->scan == scan::kN ? YesNoAnswer::kNo : YesNoAnswer::kYes;
    }
  }
  return YesNoAnswer::kInputEnded;
}

}  // namespace fmwiden
