// Text through a standard handle on Windows, one rule for the diagnostics, --help, the reports and
// the console's lines alike: to a console it goes as UTF-16 through WriteConsoleW, whatever the
// console's code page; to a file or a pipe as UTF-8 bytes with CR LF at every line end.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/shared/standard_stream.h"

namespace fmwiden {

// Where the text goes: the two calls of a standard handle.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual bool WriteWide(std::wstring_view text) = 0;   // a console: WriteConsoleW
  virtual bool WriteBytes(std::string_view bytes) = 0;  // a file or a pipe: WriteFile
};

// True for a handle of a console; mode, when given, gets its mode.
bool IsConsole(HANDLE handle, DWORD* mode = nullptr);

// True for the errors of a write into a pipe whose reading end is closed: Windows has no signal
// for it, only the write's error.
bool MeansReaderGone(DWORD error);

// A console handle takes WriteWide, any other WriteBytes. A write that fails or writes nothing
// (a closed pipe, a console gone) answers false.
class HandleSink final : public TextSink {
 public:
  explicit HandleSink(HANDLE handle);
  bool WriteWide(std::wstring_view text) override;
  bool WriteBytes(std::string_view bytes) override;
  bool console() const { return console_; }
  // True once a write failed because the reader of the pipe has gone (fmwiden ... | more, a
  // reader that quit early).
  bool readerGone() const { return readerGone_; }

 private:
  HANDLE handle_;
  bool console_ = false;
  bool readerGone_ = false;
};

class StandardText {
 public:
  StandardText(TextSink& sink, bool console) : sink_(sink), console_(console) {}

  // Writes UTF-8 text. To a console, a character cut off at the end waits for the rest of it; to
  // a file, an LF that no CR stands before gets one. False once the sink has failed: the rest is
  // dropped.
  bool Write(std::string_view utf8);
  // Writes what waits (an incomplete character, which becomes U+FFFD).
  bool Finish();

 private:
  bool Put(std::string_view utf8);

  TextSink& sink_;
  bool console_;
  std::string waiting_;  // the start of a character cut off at the end of the last write
  bool afterCr_ = false;
  bool broken_ = false;
};

// std::cout and std::cerr on Windows: a stream buffer (shared/standard_stream.h) that hands what
// is written to a StandardText of the handle. A write that fails because the reader of the pipe
// has gone leaves errno at EPIPE, as the same write does on POSIX, so that the caller tells it
// from other failures alike on both systems.
class HandleBuffer final : public StandardStreamBuffer {
 public:
  explicit HandleBuffer(HANDLE handle)
      : StandardStreamBuffer(1024), sink_(handle), text_(sink_, sink_.console()) {}
  ~HandleBuffer() override {
    Drain();
    text_.Finish();
  }

 private:
  size_t WriteOut(std::string_view bytes) override;

  HandleSink sink_;
  StandardText text_;
};

}  // namespace fmwiden
