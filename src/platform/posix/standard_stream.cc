/*
 * Sends buffered bytes through WriteUnlessBreak and passes its result back.
 */
#include "platform/posix/standard_stream.h"

#include "platform/posix/breaks.h"

namespace fmwiden {

size_t DescriptorBuffer::WriteOut(std::string_view bytes) {
  return WriteUnlessBreak(fd_, bytes);
}

}  // namespace fmwiden
