/*
 * Serves a system without flagged renames: moving goes by linking, and a swap reports ENOTSUP,
 * which ExchangeUnsupported recognises.
 */
#include <cerrno>

#include "platform/posix/system_calls.h"

namespace fmwiden {

int RenameWithoutReplacing(const Location& from, const Location& to) {
  return RenameByLinking(from, to);
}

int ExchangeNames(const Location&, const Location&) {
  return ENOTSUP;
}

bool SystemExchangesNames() {
  return false;
}

bool ExchangeUnsupported(int error) {
  return error == ENOTSUP;
}

}  // namespace fmwiden
