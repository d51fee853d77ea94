#include "platform/windows/key_reader.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/shared/breaks.h"
#include "platform/windows/breaks.h"
#include "platform/windows/standard_text.h"
#include "screen/windows_console_keys.h"

namespace fmwiden {

KeyReader::KeyReader(HANDLE input) : input_(input) {
  DWORD mode = 0;
  console_ = IsConsole(input_, &mode);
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

std::optional<Key> KeyReader::ReadConsoleKey() {
  while (keys_.empty()) {
    WaitUnlessBreak(input_, INFINITE);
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

// The bytes of standard input, read on a thread of its own: a read of a pipe can be neither
// interrupted nor, under every system, asked how much it holds, so the program's thread waits for
// the thread's bytes, a break and the short quiet time of a lone ESC together. The thread may stay
// blocked in its read when the program ends; the process ends it.
class KeyReader::PipeReader {
 public:
  explicit PipeReader(HANDLE input) : shared_(std::make_shared<Shared>()) {
    shared_->arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([input, shared = shared_] { Read(input, *shared); }).detach();
  }

  // Waits up to milliseconds (INFINITE: no limit) for bytes or the end of the input; false when
  // nothing came in that time. A break throws Interruption.
  bool Wait(DWORD milliseconds) { return WaitUnlessBreak(shared_->arrived, milliseconds); }

  // What arrived since the last call; ended once the input has ended and all was taken.
  std::string Take(bool& ended) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::string bytes = std::move(shared_->bytes);
    shared_->bytes.clear();
    ended = shared_->ended && bytes.empty();
    if (!shared_->ended) ResetEvent(shared_->arrived);
    return bytes;
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::string bytes;
    bool ended = false;
    HANDLE arrived = nullptr;  // set while bytes or the end wait to be taken
  };

  static void Read(HANDLE input, Shared& shared) {
    char buffer[256];
    while (true) {
      DWORD got = 0;
      bool read = ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0;
      std::lock_guard<std::mutex> lock(shared.mutex);
      if (read) {
        shared.bytes.append(buffer, got);
      } else {
        shared.ended = true;  // the end of the input, a closed pipe or no input at all
      }
      SetEvent(shared.arrived);
      if (!read) return;
    }
  }

  std::shared_ptr<Shared> shared_;
};

KeyReader::~KeyReader() = default;

void KeyReader::SkipRestOfLine() {
  if (!console_) pipedKeys_.SkipRestOfLine();
}

std::optional<Key> KeyReader::ReadPipedKey() {
  if (!pipe_) pipe_ = std::make_unique<PipeReader>(input_);
  while (true) {
    if (auto key = pipedKeys_.Take()) return key;
    if (pipedKeys_.ended()) return std::nullopt;
    if (!pipe_->Wait(pipedKeys_.WaitingForMore() ? static_cast<DWORD>(KeyDecoder::kEscTimeoutMs)
                                                 : INFINITE)) {
      pipedKeys_.NothingInTime();
      continue;
    }
    bool ended = false;
    std::string bytes = pipe_->Take(ended);
    if (ended) {
      pipedKeys_.InputEnded();
    } else {
      pipedKeys_.Arrived(bytes);
    }
  }
}

}  // namespace fmwiden
