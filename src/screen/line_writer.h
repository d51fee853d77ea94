// A console whose output is plain lines (a pipe, a file, a terminal that cannot show the screen).
#pragma once

#include <string>

#include "screen/console_screen.h"

namespace fmwiden {

// Line mode: the characters as the model reports them; CR LF and LF end a line, a lone CR and
// everything about positions is left out, except that moving the cursor ends a line left open
// (a question waits at the end of its line; the next message starts on a line of its own). The
// banner on row 0, when it is the same as the last one written, is left out with the empty line
// under it: a screen shown beside the lines writes it before every message.
class LineWriter final : public ConsoleObserver {
 public:
  explicit LineWriter(std::string& output) : output_(output) {}
  void CharacterPlaced(const PlacedCharacter& placed) override {
    if (!lineOpen_) {
      lineOpen_ = true;
      onTop_ = placed.row == 0;
      afterRepeatedBanner_ = false;
    }
    (onTop_ ? top_ : output_) += placed.shown;
    if (!onTop_) openLine_ += placed.shown;
  }
  void LineFeed() override {
    if (lineOpen_) {
      EndLine();
    } else if (afterRepeatedBanner_) {
      afterRepeatedBanner_ = false;
    } else {
      output_ += '\n';
    }
  }
  void EndOpenLine() {
    if (lineOpen_) EndLine();
  }
  // Before a stop: the shell gets a fresh line, and the open line is written again afterwards
  // (RepeatOpenLine), so that a question waits in sight again.
  void BreakOpenLine() {
    if (lineOpen_ && !onTop_) output_ += '\n';
  }
  void RepeatOpenLine() {
    if (lineOpen_ && !onTop_) output_ += openLine_;
  }

 private:
  void EndLine() {
    lineOpen_ = false;
    openLine_.clear();
    if (!onTop_) {
      output_ += '\n';
      return;
    }
    afterRepeatedBanner_ = top_ == lastTop_;
    if (!afterRepeatedBanner_) output_ += top_ + '\n';
    lastTop_ = std::move(top_);
    top_.clear();
    onTop_ = false;
  }

  std::string& output_;
  bool lineOpen_ = false;
  bool onTop_ = false;  // the open line began on row 0 and waits in top_ for its end
  std::string top_;
  std::string openLine_;
  std::string lastTop_;
  bool afterRepeatedBanner_ = false;
};

}  // namespace fmwiden
