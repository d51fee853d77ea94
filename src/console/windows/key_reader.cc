#include "console/windows/key_reader.h"

#include <iterator>

#include "console/windows/break_handler.h"
#include "console/windows/console_keys.h"

namespace fmwiden {
namespace {

// Long enough for the rest of a sequence to follow its ESC, short enough that ESC feels at once.
constexpr DWORD kEscTimeoutMs = 50;

}  // namespace

KeyReader::KeyReader(HANDLE input) : input_(input) {
  DWORD mode = 0;
  console_ = input_ != INVALID_HANDLE_VALUE && GetConsoleMode(input_, &mode) != 0;
  if (!console_) return;
  savedMode_ = mode;
  // Single keys without echo; Ctrl+C stays with the control handler.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | (mode & ENABLE_EXTENDED_FLAGS));
}

void KeyReader::Restore() {
  if (!console_ || restored_) return;
  restored_ = true;
  SetConsoleMode(input_, savedMode_);
}

std::optional<Key> KeyReader::ReadKey() {
  ThrowIfBreakRequested();
  std::optional<Key> key = console_ ? ReadConsoleKey() : ReadPipedKey();
  return EndRunOnBreak(key);
}

void KeyReader::WaitForConsoleInput() {
  HANDLE waits[] = {input_, BreakEvent()};
  DWORD count = waits[1] != nullptr ? 2 : 1;
  WaitForMultipleObjects(count, waits, FALSE, INFINITE);
  ThrowIfBreakRequested();
}

std::optional<Key> KeyReader::ReadConsoleKey() {
  while (keys_.empty()) {
    WaitForConsoleInput();
    INPUT_RECORD records[16];
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, records, static_cast<DWORD>(std::size(records)), &got)) {
      return std::nullopt;  // the console went away: no more keys
    }
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
      const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
      ConsoleKeyEvent keyEvent{event.wVirtualKeyCode,
                               static_cast<char16_t>(event.uChar.UnicodeChar),
                               event.dwControlKeyState};
      if (auto key = KeyForConsoleEvent(keyEvent)) {
        for (WORD n = 0; n < event.wRepeatCount || n == 0; ++n) keys_.push_back(*key);
      }
    }
  }
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

// False when a pipe stays empty for the short while that tells a lone ESC from a sequence; a
// file always has its next byte at once.
bool KeyReader::PipeHoldsMoreSoon() {
  DWORD available = 0;
  if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) return true;
  if (available > 0) return true;
  Sleep(kEscTimeoutMs);
  ThrowIfBreakRequested();
  return PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) && available > 0;
}

std::optional<Key> KeyReader::ReadPipedKey() {
  while (true) {
    if (auto key = decoder_.TakeKey()) return key;
    if (next_ < unread_.size()) {
      decoder_.Feed(static_cast<uint8_t>(unread_[next_++]));
      continue;
    }
    if (ended_) {
      decoder_.InputEnded();
      return decoder_.TakeKey();
    }
    if (decoder_.WaitingForMore() && !PipeHoldsMoreSoon()) {
      decoder_.NothingInTime();
      continue;
    }
    char buffer[256];
    DWORD got = 0;
    BOOL read = ReadFile(input_, buffer, sizeof buffer, &got, nullptr);
    ThrowIfBreakRequested();
    if (!read || got == 0) {
      ended_ = true;  // the end of the input, a closed pipe or no input at all
    } else {
      unread_.assign(buffer, got);
      next_ = 0;
    }
  }
}

}  // namespace fmwiden
