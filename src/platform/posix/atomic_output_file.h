// The one place where output files are written: without a name until complete, then put in place
// in one step by the kernel, so that no reader ever sees a torn file, an older file of that name
// stays whole until then, and what stands at the name is replaced only when it is what was looked
// at. At a free name the file is given the name by a call that cannot replace (a link, or a rename
// that does not replace); over a file, the two are exchanged in one step and what was swapped out
// is checked to be the file that was looked at, else swapped back.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/location.h"
#include "platform/posix/temporary_names.h"
#include "platform/posix/written_name.h"

namespace fmwiden {

// What every output of one run shares, found out once: where the system reaches open files by
// name, the run's temporary names (and the directories it has cleared of dead temporaries), its
// umask and who it runs as, and one write buffer lent to the output being written.
struct OutputContext {
  explicit OutputContext(Charset nameEncoding = Charset::kUtf8);
  Writer writer;
  bool unnamedTemporaries = false;  // O_TMPFILE files can be given a name
  bool procFileNames = false;       // through /proc/self/fd (a privileged process needs none)
  mode_t umask = 022;
  TemporaryNames names;
  std::vector<uint8_t> buffer;
};

// target: the path as resolved (the one shown in errors), at: where the system finds it.
// occupancy: what LookAtName found there, or FreeName(at) where the directory's listing says that
// nothing has the name (a file that takes it meanwhile is found when the output is put in place).
// absolute: target made absolute. source, inputs: never replaced.
std::unique_ptr<OutputFile> CreateAtomicOutput(OutputContext& context, std::string target,
                                               Location at, Occupancy occupancy,
                                               std::string absolute, const InputFile* source,
                                               std::span<const FileIdentity> inputs = {});

// Gives the regular file at from the second name to, in one step replacing a regular file there:
// the file opened at from gets the name, or where the file system cannot link, a copy of it (its
// mode, at most 64 KiB). Nothing when from is nothing or a link to nothing. A name to that leads
// to one of inputs is refused. Throws FileError for the paths shown.
void KeepBackup(OutputContext& context, const std::string& shownFrom, const Location& from,
                const std::string& shownTo, const Location& to, std::string absoluteTo,
                std::span<const FileIdentity> inputs = {});

}  // namespace fmwiden
