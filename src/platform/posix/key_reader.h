// Keys from a file descriptor: a terminal (switched to single keys without echo at the first
// read, signals left on so that Ctrl+C stays a break) or a pipe or file, whose bytes a script
// wrote. Waits with poll; a lone ESC is told from a sequence by a short quiet time.
#pragma once

#include <termios.h>

#include <functional>
#include <optional>

#include "screen/key_decoder.h"
#include "screen/keyboard.h"
#include "screen/piped_keys.h"

namespace fmwiden {

class KeyReader {
 public:
  explicit KeyReader(int fd);
  // Waits for the next key; nothing once the input has ended. A break request throws Interruption.
  // A terminal event (terminal_events.h) during the wait is handed to onTerminalEvents, and the
  // wait goes on afterwards; without it the event is dropped.
  std::optional<Key> ReadKey(const std::function<void()>& onTerminalEvents = {});
  // Switches the terminal to single keys without echo now rather than at the first read, when
  // the program runs in its foreground: a key typed while a question is being shown, or while
  // a file is converted, is then neither echoed over the screen nor held for a line. In the
  // background the switch would stop the program; there it waits for the first read.
  void EnterKeyModeInForeground();
  // Gives the terminal back its modes as they were before the first read.
  void Restore();
  // After a stop: single keys again, and every key typed meanwhile, or not yet taken, is gone.
  // (terminal_events.cc)
  void TakeTerminalAgain();
  // Waits for the next terminal event, dropping every key typed meanwhile; false when the input
  // ended first. (terminal_events.cc)
  bool WaitForTerminalEvent();
  // True for a pipe or a file: no one types at it.
  bool FromScript() const { return !terminal_; }
  // The keys of the bytes up to the end of the current line are passed over.
  void SkipRestOfLine() { keys_.SkipRestOfLine(); }

 private:
  enum class Wait : unsigned char { kInput, kNothingInTime, kTerminalEvent };
  void EnterKeyMode();
  Wait WaitForInput(int timeoutMs);
  void ReadAvailable();

  int fd_;
  bool terminal_;
  PipedKeys keys_;
  std::optional<termios> savedModes_;
};

}  // namespace fmwiden
