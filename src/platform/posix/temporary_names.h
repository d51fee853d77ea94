// POSIX's half of the temporary names (shared/temporary_names.h): the key from the system's random
// source, and the sweep of a directory, where a lock that can be taken proves a temporary dead.
#pragma once

#include "platform/posix/location.h"
#include "platform/shared/temporary_names.h"

namespace fmwiden {

// Removes from directory the ".tmp" temporaries that no run holds locked any more, whatever
// process or namespace made them. A directory that cannot be read or written keeps what it holds.
void RemoveDeadTemporaries(const Location& directory);

}  // namespace fmwiden
