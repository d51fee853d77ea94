/*
 * Answers for a system without unnamed files: both questions get false, and both operations fail
 * with errno ENOTSUP.
 */
#include <cerrno>

#include "platform/posix/system_calls.h"

namespace fmwiden {

bool ProcNamesOpenFiles() {
  return false;
}

bool UnnamedFilesCanBeNamed(bool, bool) {
  return false;
}

int OpenUnnamedFile(const Location&, mode_t) {
  errno = ENOTSUP;
  return -1;
}

bool LinkOpenFile(int, const Location&, bool, bool) {
  errno = ENOTSUP;
  return false;
}

}  // namespace fmwiden
