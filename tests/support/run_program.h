// Runs the built program as a user's shell would, with pipes for its standard streams.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fmwiden::testing {

struct ProgramRun {
  std::vector<std::string> arguments{};
  std::filesystem::path directory{};  // the working directory; the test's own when empty
  std::string input{};                // standard input; it ends after these bytes
  // Changes to the environment: a value sets the variable, nothing removes it. TERM, NO_COLOR
  // and RES are removed unless given here.
  std::map<std::string, std::optional<std::string>> environment{};
  std::string program = FMWIDEN_BINARY;
  // Limits of the process (RLIMIT_AS, RLIMIT_NOFILE, RLIMIT_STACK, ...), set as ulimit sets them
  // before the program is started.
  std::vector<std::pair<int, rlim_t>> limits{};
};

struct ProgramResult {
  int exitCode = -1;  // 128 + the signal when it was killed by one
  std::string out;
  std::string err;
};

ProgramResult Run(const ProgramRun& run);

// Convenience: the program with these arguments in directory, no input.
ProgramResult RunIn(const std::filesystem::path& directory, std::vector<std::string> arguments);

// A shell script run in directory, with the program's path as its $0, no input.
ProgramResult RunShell(const std::filesystem::path& directory, const std::string& script);

}  // namespace fmwiden::testing
