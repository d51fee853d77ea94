// Keys from standard input: the console's key events (ReadConsoleInputW), or the bytes of a pipe
// or file that a script wrote, one key per byte as on other systems. A break request ends the
// wait and throws Interruption.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <optional>

#include "screen/key_decoder.h"
#include "screen/keyboard.h"
#include "screen/piped_keys.h"

namespace fmwiden {

class KeyReader {
 public:
  explicit KeyReader(HANDLE input);
  ~KeyReader();
  // Waits for the next key; nothing once the input has ended.
  std::optional<Key> ReadKey();
  // Gives the console input its modes back.
  void Restore();
  // True for a pipe or a file: no one types at it.
  bool FromScript() const { return !console_; }
  // The keys of the bytes up to the end of the current line are passed over (a pipe or file).
  void SkipRestOfLine();

  HANDLE handle() const { return input_; }
  bool console() const { return console_; }
  DWORD savedMode() const { return savedMode_; }

 private:
  std::optional<Key> ReadConsoleKey();
  std::optional<Key> ReadPipedKey();

  HANDLE input_;
  bool console_ = false;
  DWORD savedMode_ = 0;
  bool restored_ = false;
  std::deque<Key> keys_;
  PipedKeys pipedKeys_{KeySource::kPipe};
  class PipeReader;
  std::unique_ptr<PipeReader> pipe_;  // started at the first read of a pipe or file
};

}  // namespace fmwiden
