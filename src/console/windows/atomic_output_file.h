// The one place where output files are written on Windows: into a temporary file in the target's
// folder, moved onto the target (MoveFileExW, replacing it) only when complete, so that no reader
// ever sees a torn file and an older file of that name stays whole until then.
#pragma once

#include <memory>
#include <string>

#include "console/file_system.h"

namespace fmwiden {

// shown: the path in program form, for errors; target: its long form for the system calls.
// sequence makes temporary names differ within one process. Throws FileError when the target
// cannot be replaced or the temporary file cannot be created; nothing is left behind then.
std::unique_ptr<OutputFile> CreateAtomicOutput(const std::string& shown, const std::string& target,
                                               unsigned sequence);

}  // namespace fmwiden
