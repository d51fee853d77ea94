// The one place where output files are written: into a hidden temporary file beside the target,
// renamed onto it only when complete, so that no reader ever sees a torn file and an older file
// of that name stays whole until then.
#pragma once

#include <memory>
#include <string>

#include "console/file_system.h"

namespace fmwiden {

// target: the resolved path (the one shown in errors). sequence makes temporary names differ
// within one process. With unnamedTemporaries (the system reaches open files by name under
// /proc), a new file is written without any name until it is complete. Throws FileError when the
// target cannot be replaced or the temporary file cannot be created; nothing is left behind then.
std::unique_ptr<OutputFile> CreateAtomicOutput(const std::string& target, unsigned sequence,
                                               bool unnamedTemporaries);

}  // namespace fmwiden
