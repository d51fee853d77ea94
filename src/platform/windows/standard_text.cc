#include "platform/windows/standard_text.h"

#include <cerrno>

#include "platform/windows/wide_text.h"

namespace fmwiden {
namespace {

// The length of the UTF-8 sequence that this byte begins; 1 for a byte that begins none.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Where the complete characters of the text end: a last sequence that lacks bytes is left out.
size_t CompleteEnd(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return SequenceLength(byte) > back ? text.size() - back : text.size();
  }
  return text.size();
}

}  // namespace

bool MeansReaderGone(DWORD error) {
  // ERROR_NO_DATA: an anonymous pipe whose reading end was closed ("The pipe is being closed");
  // ERROR_BROKEN_PIPE: the pipe ended; ERROR_PIPE_NOT_CONNECTED: no process on the other end, as
  // wine answers for a POSIX pipe whose reader has gone.
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

bool IsConsole(HANDLE handle, DWORD* mode) {
  DWORD ignored = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, mode != nullptr ? mode : &ignored) != 0;
}

HandleSink::HandleSink(HANDLE handle) : handle_(handle), console_(IsConsole(handle)) {}

bool HandleSink::WriteWide(std::wstring_view text) {
  while (!text.empty()) {
    DWORD count = 0;
    if (!WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) ||
        count == 0) {
      return false;
    }
    text.remove_prefix(count);
  }
  return true;
}

bool HandleSink::WriteBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD count = 0;
    if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr)) {
      readerGone_ = MeansReaderGone(GetLastError());
      return false;
    }
    if (count == 0) return false;
    bytes.remove_prefix(count);
  }
  return true;
}

bool StandardText::Write(std::string_view utf8) {
  if (broken_) return false;
  if (!console_) return Put(utf8);
  std::string text = std::move(waiting_);
  waiting_.clear();
  text.append(utf8);
  const size_t end = CompleteEnd(text);
  waiting_ = text.substr(end);
  return Put(std::string_view(text).substr(0, end));
}

bool StandardText::Finish() {
  if (broken_ || waiting_.empty()) return !broken_;
  std::string rest = std::move(waiting_);
  waiting_.clear();
  return Put(rest);
}

bool StandardText::Put(std::string_view utf8) {
  if (utf8.empty()) return true;
  bool written = false;
  if (console_) {
    written = sink_.WriteWide(WideFromUtf8(utf8));
  } else {
    std::string bytes;
    bytes.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
      if (c == '\n' && !afterCr_) bytes += '\r';
      bytes += c;
      afterCr_ = c == '\r';
    }
    written = sink_.WriteBytes(bytes);
  }
  broken_ = !written;
  return written;
}

size_t HandleBuffer::WriteOut(std::string_view bytes) {
  if (text_.Write(bytes)) return bytes.size();
  if (sink_.readerGone()) errno = EPIPE;
  return 0;
}

}  // namespace fmwiden
