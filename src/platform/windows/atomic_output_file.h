// The one place where output files are written on Windows: into a temporary file in the target's
// folder, moved onto the target (MoveFileExW, replacing it) only when complete, so that no reader
// ever sees a torn file and an older file of that name stays whole until then.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fmwiden {

// shown: the path in program form, for errors and Path(); target: its long form for the system
// calls. sequence makes temporary names differ within one process; buffer is lent to the output
// until it goes. source, inputs: never replaced.
// Nothing is created before the first Write; what keeps the target from being replaced (a folder
// of that name, a read-only file, the source itself) is thrown by it.
std::unique_ptr<OutputFile> CreateAtomicOutput(std::string shown, const std::wstring& target,
                                               unsigned& sequence, std::vector<uint8_t>& buffer,
                                               const InputFile* source,
                                               std::span<const FileIdentity> inputs = {});

// Gives the file at from the second name to, in one step replacing a file there: a hard link, or
// a copy where the file system has none. Throws FileError.
void ReplaceWithLink(const std::string& shownFrom, const std::wstring& from,
                     const std::string& shownTo, const std::wstring& to, unsigned& sequence,
                     std::span<const FileIdentity> inputs = {});

}  // namespace fmwiden
