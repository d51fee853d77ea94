// std::cout and std::cerr on POSIX: a stream buffer over the descriptor whose writes a break ends
// (WriteUnlessBreak, breaks.h), so that a run blocked on a pipe that nobody reads ends at the
// first signal instead of the second.
#pragma once

#include <streambuf>
#include <string>

namespace fmwiden {

class DescriptorBuffer final : public std::streambuf {
 public:
  // bufferSize 0: every write goes out at once, as standard error's.
  DescriptorBuffer(int fd, size_t bufferSize);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // False once a write failed or a break stopped it; nothing is written after that.
  bool Drain();

  int fd_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace fmwiden
