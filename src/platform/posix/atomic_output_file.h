// The one place where output files are written: without a name (or under a hidden temporary one
// beside the target) until complete, then put in place in one step, so that no reader ever sees a
// torn file and an older file of that name stays whole until then.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fmwiden {

// What every output of one run shares, found out once: where the system reaches open files by
// name, the process's number for temporary names, its umask and who it runs as, and one write
// buffer lent to the output being written.
struct OutputContext {
  OutputContext();
  bool unnamedTemporaries = false;  // O_TMPFILE files can be given a name
  bool procFileNames = false;       // through /proc/self/fd (a privileged process needs none)
  pid_t processId = 0;
  mode_t umask = 022;
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;
  unsigned sequence = 0;  // makes the temporary names of one process differ
  std::vector<uint8_t> buffer;
};

// target: the path as resolved (the one shown in errors). entry: what lstat gave for it, or
// nullptr when there is nothing of that name. source, inputs: never replaced.
std::unique_ptr<OutputFile> CreateAtomicOutput(OutputContext& context, std::string target,
                                               const struct stat* entry, const InputFile* source,
                                               std::span<const FileIdentity> inputs = {});

// Gives the regular file at from the second name to, in one step replacing a regular file there
// (or a copy of it, where the file system cannot link); nothing when from is a link to nothing.
// A name to that leads to one of inputs is refused. Throws FileError.
void ReplaceWithLink(OutputContext& context, const std::string& from, const std::string& to,
                     std::span<const FileIdentity> inputs = {});

// Removes from directory the hidden temporaries (TemporaryName) of runs of this program whose
// process is gone: the process number is in the name. A process of that number that lives (or
// one that this process may not signal) keeps its files. Fails silently: a directory that cannot
// be read or written keeps what it holds.
void RemoveStaleTemporaries(const OutputContext& context, const std::string& directory);

}  // namespace fmwiden
