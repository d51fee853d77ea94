#include <unistd.h>

#include <vector>

#include "platform/posix/system_calls.h"

namespace fmwiden {

// No such view of the descriptors, or a path longer than it can hold: none.
std::optional<std::string> PathOfOpenDirectory(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::vector<char> target(4096);
  const ssize_t length = readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) == target.size() || target[0] != '/') {
    return std::nullopt;
  }
  return std::string(target.data(), static_cast<size_t>(length));
}

}  // namespace fmwiden
