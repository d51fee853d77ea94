// A console whose output is plain lines (a pipe, a file, a terminal that cannot show the screen):
// the characters as the model reports them; CR LF and LF end a line, a lone CR and everything
// about positions is left out, except that moving the cursor ends a line left open (a question
// waits at the end of its line; the next message starts on a line of its own).
#pragma once

#include <string>

#include "console/console_screen.h"

namespace fmwiden {

class LineWriter final : public ConsoleObserver {
 public:
  explicit LineWriter(std::string& output) : output_(output) {}
  void CharacterPlaced(const PlacedCharacter& placed) override {
    output_ += placed.shown;
    lineOpen_ = true;
  }
  void LineFeed() override {
    output_ += '\n';
    lineOpen_ = false;
  }
  void EndOpenLine() {
    if (lineOpen_) LineFeed();
  }

 private:
  std::string& output_;
  bool lineOpen_ = false;
};

}  // namespace fmwiden
