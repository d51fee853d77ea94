// The keys of bytes that arrive as a stream: a pipe or file a script wrote, on POSIX a terminal
// too. What every system shares of reading them: the decoder, the bytes read but not yet decoded,
// the end of the input, and the rest of a line that an answer passes over. Each system's
// key_reader.cc only waits for bytes and reads them.
//
//   while (true) {
//     if (auto key = keys.Take()) return key;
//     if (keys.ended()) return std::nullopt;
//     ... wait (only KeyDecoder::kEscTimeoutMs when keys.WaitingForMore()), then
//     keys.Arrived(bytes), keys.InputEnded() or keys.NothingInTime() ...
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/key_decoder.h"
#include "screen/keyboard.h"

namespace fmwiden {

class PipedKeys {
 public:
  explicit PipedKeys(KeySource source) : decoder_(source) {}

  // The next key of the bytes read so far, and once the input has ended of what was left
  // waiting; nothing when more bytes are needed, or when the input has ended and every key was
  // taken (ended()).
  std::optional<Key> Take();
  bool ended() const { return ended_; }
  // True while an ESC waits for the rest of its sequence: the wait is then a short one.
  bool WaitingForMore() const { return decoder_.WaitingForMore(); }

  // Bytes read, once every byte before them was taken.
  void Arrived(std::string_view bytes);
  void InputEnded() { ended_ = true; }
  // The short wait of WaitingForMore passed without a byte.
  void NothingInTime() { decoder_.NothingInTime(); }

  // The keys of the bytes up to the end of the current line are passed over, as they are read: a
  // script that sends its answer without a line end and waits for the next question is not kept
  // waiting here. A break among them still ends the run.
  void SkipRestOfLine();
  // Every key typed but not yet taken is gone; the decoder starts afresh for source.
  void DropUnread(KeySource source);

 private:
  void DropSkippedKeys();

  KeyDecoder decoder_;
  std::string unread_;
  size_t next_ = 0;
  bool ended_ = false;
  bool skippingLine_ = false;
};

}  // namespace fmwiden
