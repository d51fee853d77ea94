/*
 * Reads copy from a caller-given offset, with no position kept between calls; writes append.
 */
#include "platform/memory/memory_files.h"

#include <algorithm>

namespace fmwiden {

size_t MemoryInputFile::ReadAt(uint64_t offset, std::span<uint8_t> buffer) {
  if (offset >= bytes_.size()) return 0;
  // The check above keeps the subtraction from wrapping: 10 bytes, offset 8, buffer of 4 gives 2.
  const size_t count = std::min<uint64_t>(buffer.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
  return count;
}

void MemoryOutputFile::Write(std::span<const uint8_t> bytes) {
  // Committing does not stop later writes from being added.
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

}  // namespace fmwiden
