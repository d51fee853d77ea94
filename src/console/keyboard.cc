/*
 * Waits for an answer: Y or Return is yes, N or no key at all is no, and other keys are skipped.
 */
#include "console/keyboard.h"

namespace fmwiden {

bool ReadYesNoAnswer(Keyboard& keyboard) {
  while (auto key = keyboard.ReadKey()) {
    if (key->scan == scan::kY || key->scan == scan::kReturn) return true;
    if (key->scan == scan::kN) return false;
  }
  return false;
}

}  // namespace fmwiden
