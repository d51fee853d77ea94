// std::cout and std::cerr on POSIX: a stream buffer (shared/standard_stream.h) over the descriptor
// whose writes a break ends (WriteUnlessBreak, breaks.h), so that a run blocked on a pipe that
// nobody reads ends at the first signal instead of the second.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/shared/standard_stream.h"

namespace fmwiden {

class DescriptorBuffer final : public StandardStreamBuffer {
 public:
  DescriptorBuffer(int fd, size_t bufferSize) : StandardStreamBuffer(bufferSize), fd_(fd) {}
  ~DescriptorBuffer() override { Drain(); }

 private:
  size_t WriteOut(std::string_view bytes) override;

  int fd_;
};

}  // namespace fmwiden
