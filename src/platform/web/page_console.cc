/*
 * Replays the prepared answers, then says N, keeping the lines shown at the first unanswered
 * question.
 */
#include "platform/web/page_console.h"

namespace fmwiden {

std::optional<Key> AnsweringKeyboard::ReadKey() {
  if (next_ < answers_.size()) return Key{answers_[next_++] ? scan::kY : scan::kN};
  if (!askedBeyond_) askedBeyond_ = console_.Lines();
  return Key{scan::kN};
}

}  // namespace fmwiden
