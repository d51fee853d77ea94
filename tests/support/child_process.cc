/*
 * Builds a child's argument and environment arrays up front, leaving Exec with nothing but system
 * calls, and supplies close-on-exec pipes and one exit code covering both exits and signals.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <unistd.h>

extern char** environ;

namespace fmwiden::testing {
namespace {

std::vector<std::string> ChildEnvironment(const EnvironmentChanges& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // Every changed name is dropped here and the loop below adds back those with a value, so a
    // change without one unsets the variable.
    if (!changes.contains(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

}  // namespace

ChildCommand::ChildCommand(const std::string& program, const std::vector<std::string>& arguments,
                           const EnvironmentChanges& changes) {
  strings_.push_back(program);
  strings_.insert(strings_.end(), arguments.begin(), arguments.end());
  const size_t argumentCount = strings_.size();
  for (std::string& entry : ChildEnvironment(changes)) strings_.push_back(std::move(entry));
  // Pointers are taken only once strings_ is complete, because a later push_back could reallocate
  // and leave them dangling.
  for (size_t i = 0; i < strings_.size(); ++i) {
    (i < argumentCount ? argv_ : envp_).push_back(strings_[i].data());
  }
  argv_.push_back(nullptr);
  envp_.push_back(nullptr);
}

void ChildCommand::Exec() {
  // execve returns only on failure; _exit then skips the exit handlers and stream flushing
  // inherited from the parent.
  execve(argv_[0], argv_.data(), envp_.data());
  _exit(127);
}

int ExitCodeOf(int waitStatus) {
  // Death by signal 9 gives 128 + 9 = 137.
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// The tests start no threads, so no child can be made between the pipe and the flags.
bool OpenPipe(int (&ends)[2]) {
  if (pipe(ends) != 0) return false;
  // Without the flag an executed child would keep the write end open, and a reader might never see
  // end of file.
  for (int end : ends) fcntl(end, F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace fmwiden::testing
