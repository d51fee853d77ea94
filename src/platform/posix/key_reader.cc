#include "platform/posix/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/breaks.h"

namespace fmwiden {

KeyReader::KeyReader(int fd)
    : fd_(fd),
      terminal_(isatty(fd) == 1),
      decoder_(terminal_ ? KeySource::kTerminal : KeySource::kPipe) {}

std::optional<Key> KeyReader::ReadKey(const std::function<void()>& onTerminalEvents) {
  EnterKeyMode();
  while (true) {
    if (skippingLine_) DropSkippedKeys();
    if (auto key = decoder_.TakeKey()) return EndRunOnBreak(key);
    if (next_ < unread_.size()) {
      decoder_.Feed(static_cast<uint8_t>(unread_[next_++]));
    } else if (ended_) {
      decoder_.InputEnded();
      if (skippingLine_) DropSkippedKeys();
      return EndRunOnBreak(decoder_.TakeKey());
    } else {
      switch (WaitForInput(decoder_.WaitingForMore() ? KeyDecoder::kEscTimeoutMs : -1)) {
        case Wait::kInput:
          ReadAvailable();
          break;
        case Wait::kNothingInTime:
          decoder_.NothingInTime();
          break;
        case Wait::kTerminalEvent:
          if (onTerminalEvents) {
            onTerminalEvents();
          } else {
            TakeTerminalEvents();
          }
          break;
      }
    }
  }
}

// The rest of the line is dropped as it is read, by the next read: a script that sends its answer
// without a line end and waits for the next question is not kept waiting here.
void KeyReader::SkipRestOfLine() {
  skippingLine_ = true;
  DropSkippedKeys();
}

void KeyReader::DropSkippedKeys() {
  // A break among them still ends the run.
  while (auto key = decoder_.TakeKey()) EndRunOnBreak(key);
  if (decoder_.AtLineStart()) skippingLine_ = false;
}

void KeyReader::EnterKeyModeInForeground() {
  if (terminal_ && tcgetpgrp(fd_) == getpgrp()) EnterKeyMode();
}

void KeyReader::Restore() {
  if (!savedModes_) return;
  tcsetattr(fd_, TCSANOW, &*savedModes_);
  ForgetTerminalModes();
  savedModes_.reset();
}

void KeyReader::TakeTerminalAgain() {
  if (!terminal_) return;
  EnterKeyMode();
  tcflush(fd_, TCIFLUSH);
  unread_.clear();
  next_ = 0;
  decoder_ = KeyDecoder(KeySource::kTerminal);
}

bool KeyReader::WaitForTerminalEvent() {
  decoder_ = KeyDecoder(terminal_ ? KeySource::kTerminal : KeySource::kPipe);
  while (true) {
    unread_.clear();  // what was typed meanwhile is dropped
    next_ = 0;
    if (ended_) return false;
    if (WaitForInput(-1) == Wait::kTerminalEvent) return true;
    ReadAvailable();
  }
}

void KeyReader::EnterKeyMode() {
  if (!terminal_ || savedModes_) return;
  termios modes{};
  if (tcgetattr(fd_, &modes) != 0) return;
  savedModes_ = modes;
  KeepTerminalModes(fd_, *savedModes_);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &modes);
}

KeyReader::Wait KeyReader::WaitForInput(int timeoutMs) {
  pollfd request{fd_, POLLIN, 0};
  while (true) {
    int ready = PollUnlessBreak(request, timeoutMs);
    if (ready > 0) return Wait::kInput;
    if (ready == 0) return Wait::kNothingInTime;
    if (errno != EINTR) return Wait::kInput;  // let the read find out what is wrong
    if (TerminalEventsPending()) return Wait::kTerminalEvent;
  }
}

void KeyReader::ReadAvailable() {
  char buffer[256];
  ssize_t count = read(fd_, buffer, sizeof buffer);
  if (count > 0) {
    unread_.assign(buffer, static_cast<size_t>(count));
    next_ = 0;
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;  // end of the input, or a terminal that hung up
  } else {
    ThrowIfBreakRequested();
  }
}

}  // namespace fmwiden
