// Windows's half of the temporary names (shared/temporary_names.h): the key from the system's
// random source, and the sweep of a folder, where a temporary that can be opened sharing it with
// nobody is held by no live run: each run keeps its temporary open until it is in place.
#pragma once

#include <string>

#include "platform/shared/temporary_names.h"

namespace fmwiden {

// folder: its long form (text/windows_paths.h), with a trailing "\".
void RemoveDeadTemporaries(const std::wstring& folder);

}  // namespace fmwiden
