// The one place where output files are written: without a name (or under a hidden temporary one
// beside the target) until complete, then put in place in one step, so that no reader ever sees a
// torn file and an older file of that name stays whole until then.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fmwiden {

// What every output of one run shares, found out once: where the system reaches open files by
// name, the process's number for temporary names, its umask and who it runs as, and one write
// buffer lent to the output being written.
struct OutputContext {
  OutputContext();
  bool unnamedTemporaries = false;  // O_TMPFILE files get their name through /proc/self/fd
  pid_t processId = 0;
  mode_t umask = 022;
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;
  unsigned sequence = 0;  // makes the temporary names of one process differ
  std::vector<uint8_t> buffer;
};

// target: the path as resolved (the one shown in errors). entry: what lstat gave for it, or
// nullptr when there is nothing of that name. source: never replaced.
std::unique_ptr<OutputFile> CreateAtomicOutput(OutputContext& context, std::string target,
                                               const struct stat* entry, const InputFile* source);

// Gives the regular file at from the second name to, in one step replacing a regular file there
// (or a copy of it, where the file system cannot link). Throws FileError.
void ReplaceWithLink(OutputContext& context, const std::string& from, const std::string& to);

}  // namespace fmwiden
