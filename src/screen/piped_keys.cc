/*
 * Hands out keys one at a time and feeds the decoder a byte only when its queue is empty, so that
 * skipping a line stops right at its end.
 */
#include "screen/piped_keys.h"

namespace fmwiden {

std::optional<Key> PipedKeys::Take() {
  while (true) {
    if (skippingLine_) DropSkippedKeys();
    if (auto key = decoder_.TakeKey()) return key;
    if (next_ < unread_.size()) {
      decoder_.Feed(static_cast<uint8_t>(unread_[next_++]));
      continue;
    }
    if (!ended_) return std::nullopt;
    decoder_.InputEnded();
    if (skippingLine_) DropSkippedKeys();
    return decoder_.TakeKey();
  }
}

void PipedKeys::Arrived(std::string_view bytes) {
  unread_.assign(bytes);
  next_ = 0;
}

void PipedKeys::SkipRestOfLine() {
  skippingLine_ = true;
  DropSkippedKeys();
}

void PipedKeys::DropUnread(KeySource source) {
  decoder_ = KeyDecoder(source);
  unread_.clear();
  next_ = 0;
}

void PipedKeys::DropSkippedKeys() {
  while (auto key = decoder_.TakeKey()) EndRunOnBreak(key);
  // When the answer was the Return itself, the line is over already and nothing more is skipped.
  if (decoder_.AtLineStart()) skippingLine_ = false;
}

}  // namespace fmwiden
