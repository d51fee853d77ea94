// std::cout and std::cerr on every system: a stream buffer that gathers what is written and hands
// it to the system's own write (posix/standard_stream.h, windows/standard_text.h) when full, at a
// flush and at the end; a text larger than the buffer goes out as it is. Once a write failed,
// nothing more is written.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace fmwiden {

class StandardStreamBuffer : public std::streambuf {
 public:
  StandardStreamBuffer(const StandardStreamBuffer&) = delete;
  StandardStreamBuffer& operator=(const StandardStreamBuffer&) = delete;

 protected:
  // bufferSize 0: every write goes out at once.
  explicit StandardStreamBuffer(size_t bufferSize);
  ~StandardStreamBuffer() override = default;

  // The system's write: how many of the bytes went out, all of them unless it failed.
  virtual size_t WriteOut(std::string_view bytes) = 0;
  // Writes what is gathered; false once a write failed. The system's destructor calls it.
  bool Drain();

  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace fmwiden
