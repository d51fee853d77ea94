// The one place where output files are written on Windows: into a temporary file in the target's
// folder (shared/temporary_names.h), held open until it is moved onto the target (MoveFileExW,
// replacing it) when complete, so that no reader ever sees a torn file, an older file of that
// name stays whole until then, and no other run takes the temporary for a dead one.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/shared/temporary_names.h"

namespace fmwiden {

// shown: the path in program form, for errors and Path(); target: its long form for the system
// calls. names: the run's temporary names; buffer is lent to the output until it goes. source,
// inputs: never replaced.
// Nothing is created before the first Write; what keeps the target from being replaced (a folder
// of that name, a read-only file, the source itself) is thrown by it.
std::unique_ptr<OutputFile> CreateAtomicOutput(std::string shown, const std::wstring& target,
                                               TemporaryNames& names, std::vector<uint8_t>& buffer,
                                               const InputFile* source,
                                               std::span<const FileIdentity> inputs = {});

// Gives the file at from the second name to, in one step replacing a file there: a hard link, or
// a copy where the file system has none. Throws FileError.
void ReplaceWithLink(const std::string& shownFrom, const std::wstring& from,
                     const std::string& shownTo, const std::wstring& to, TemporaryNames& names,
                     std::span<const FileIdentity> inputs = {});

}  // namespace fmwiden
