// What the test harnesses need to start the program as a child: its command line and environment
// in the form execve takes them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fmwiden::testing {

// Changes to the test's own environment: a value sets the variable, nothing removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

class ChildCommand {
 public:
  ChildCommand(const std::string& program, const std::vector<std::string>& arguments,
               const EnvironmentChanges& changes);
  ChildCommand(const ChildCommand&) = delete;
  ChildCommand& operator=(const ChildCommand&) = delete;

  // Valid while this object lives. Calls only execve and _exit, so it is safe after fork.
  [[noreturn]] void Exec();

 private:
  std::vector<std::string> strings_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// The exit code of a child that ended, from its wait status: 128 + the signal's number when a
// signal ended it, as a shell reports it.
int ExitCodeOf(int waitStatus);

// A pipe whose two ends a child's exec closes, as pipe2(O_CLOEXEC) makes it where the system has
// pipe2 (macOS has not); false when the system gives none.
bool OpenPipe(int (&ends)[2]);

}  // namespace fmwiden::testing
