// What the console model does, told to two observers: the screen (or its lines) on the terminal or
// console the user sees, and the plain lines for a standard output that is neither.
#pragma once

#include "screen/console_screen.h"

namespace fmwiden {

class BothWriters final : public ConsoleObserver {
 public:
  BothWriters(ConsoleObserver& screen, ConsoleObserver& transcript)
      : screen_(screen), transcript_(transcript) {}
  void CharacterPlaced(const PlacedCharacter& placed) override {
    screen_.CharacterPlaced(placed);
    transcript_.CharacterPlaced(placed);
  }
  void LineFeed() override {
    screen_.LineFeed();
    transcript_.LineFeed();
  }
  void Scrolled() override {
    screen_.Scrolled();
    transcript_.Scrolled();
  }

 private:
  ConsoleObserver& screen_;
  ConsoleObserver& transcript_;
};

}  // namespace fmwiden
