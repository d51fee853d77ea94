/*
 * Moves a file to a free name and swaps two names by the flags of renameat2; a failure comes back
 * as an errno value.
 */
#include <stdio.h>

#include <cerrno>

#include "platform/posix/system_calls.h"

namespace fmwiden {

int RenameWithoutReplacing(const Location& from, const Location& to) {
  if (renameat2(from.directory, from.name.c_str(), to.directory, to.name.c_str(),
                RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // errno still holds renameat2's reason; linking takes over only when that reason means
  // unsupported flags.
  if (!RenameFlagsUnsupported(errno)) return errno;
  return RenameByLinking(from, to);
}

int ExchangeNames(const Location& a, const Location& b) {
  return renameat2(a.directory, a.name.c_str(), b.directory, b.name.c_str(), RENAME_EXCHANGE) == 0
             ? 0
             : errno;
}

bool SystemExchangesNames() {
  return true;
}

bool ExchangeUnsupported(int error) {
  return RenameFlagsUnsupported(error);
}

}  // namespace fmwiden
