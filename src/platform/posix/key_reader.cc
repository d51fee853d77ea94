/*
 * Turns the bytes arriving on a descriptor into keys, one for each ReadKey call. Its loop first
 * takes a key already decoded, and only then waits and reads; bytes, a timeout and the end of
 * input all go to keys_ before it is asked again. A terminal enters key mode at the first ReadKey
 * and stays in it between calls until Restore.
 */
#include "platform/posix/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/breaks.h"
#include "platform/posix/terminal_events.h"
#include "platform/shared/breaks.h"

namespace fmwiden {

KeyReader::KeyReader(int fd)
    : fd_(fd),
      terminal_(isatty(fd) == 1),
      keys_(terminal_ ? KeySource::kTerminal : KeySource::kPipe) {}

std::optional<Key> KeyReader::ReadKey(const std::function<void()>& onTerminalEvents) {
  EnterKeyMode();
  while (true) {
    if (auto key = keys_.Take()) return EndRunOnBreak(key);
    if (keys_.ended()) return std::nullopt;
    switch (WaitForInput(keys_.WaitingForMore() ? KeyDecoder::kEscTimeoutMs : -1)) {
      case Wait::kInput:
        ReadAvailable();
        break;
      case Wait::kNothingInTime:
        keys_.NothingInTime();
        break;
      case Wait::kTerminalEvent:
        if (onTerminalEvents) {
          onTerminalEvents();
        } else {
          TakeTerminalSignals();
        }
        break;
    }
  }
}

// Changing the modes from a background process group would stop the process with SIGTTOU.
void KeyReader::EnterKeyModeInForeground() {
  if (terminal_ && tcgetpgrp(fd_) == getpgrp()) EnterKeyMode();
}

// Clearing savedModes_ makes a second call harmless and lets the next ReadKey enter key mode
// again.
void KeyReader::Restore() {
  if (!savedModes_) return;
  tcsetattr(fd_, TCSANOW, &*savedModes_);
  ForgetTerminalModes();
  savedModes_.reset();
}

void KeyReader::EnterKeyMode() {
  if (!terminal_ || savedModes_) return;
  termios modes{};
  if (tcgetattr(fd_, &modes) != 0) return;
  savedModes_ = modes;
  // Handed over before the terminal changes, so that its former modes are already on record by
  // then.
  KeepTerminalModes(fd_, *savedModes_);
  // ISIG stays as it was, so Ctrl+C can still raise its signal.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &modes);
}

KeyReader::Wait KeyReader::WaitForInput(int timeoutMs) {
  pollfd request{fd_, POLLIN, 0};
  while (true) {
    int ready = WaitUnlessBreak(request, timeoutMs);
    if (ready > 0) return Wait::kInput;
    if (ready == 0) return Wait::kNothingInTime;
    if (errno != EINTR) return Wait::kInput;  // let the read find out what is wrong
    // After any other signal the wait starts anew with the full timeoutMs.
    if (TerminalSignalsPending()) return Wait::kTerminalEvent;
  }
}

void KeyReader::ReadAvailable() {
  char buffer[256];
  ssize_t count = read(fd_, buffer, sizeof buffer);
  if (count > 0) {
    keys_.Arrived(std::string_view(buffer, static_cast<size_t>(count)));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    keys_.InputEnded();  // end of the input, or a terminal that hung up
  } else {
    // Nothing was read, but the input goes on: ReadKey waits again.
    ThrowIfBreakRequested();
  }
}

}  // namespace fmwiden
