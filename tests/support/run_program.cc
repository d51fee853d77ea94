/*
 * Starts a program in a child process with its standard streams on pipes, feeds it the given
 * input, collects output and errors separately and returns them with the exit code. Run does the
 * work; RunIn and RunShell only fill in a ProgramRun for it. The parent reads until both output
 * pipes have ended and only then reaps the child. No deadline applies, so a program that hangs
 * also holds up the caller.
 */
#include "support/run_program.h"

#include "support/child_process.h"

#include <fcntl.h>
#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fmwiden::testing {
namespace {

EnvironmentChanges ChangesFor(const ProgramRun& run) {
  // The messages in the original Japanese, whatever the machine's locale, unless the run asks
  // for another language.
  EnvironmentChanges changes = {{"TERM", std::nullopt},     {"NO_COLOR", std::nullopt},
                                {"RES", std::nullopt},      {"LANGUAGE", std::nullopt},
                                {"LC_ALL", std::nullopt},   {"LC_MESSAGES", std::nullopt},
                                {"LC_CTYPE", std::nullopt}, {"LANG", "C.UTF-8"}};
  // Applied last, so that the run's own settings win over the defaults.
  for (const auto& [name, value] : run.environment) changes[name] = value;
  return changes;
}

}  // namespace

ProgramResult Run(const ProgramRun& run) {
  int in[2], out[2], err[2];
  if (!OpenPipe(in) || !OpenPipe(out) || !OpenPipe(err)) {
    throw std::runtime_error("pipe failed");
  }
  // Built before the fork, which leaves the child only its set-up and Exec.
  ChildCommand command(run.program, run.arguments, ChangesFor(run));
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) _exit(127);
#ifdef CLOSE_RANGE_CLOEXEC
    // The standard descriptors alone, as a shell starts a program: none that the test runner
    // left open, which would count against a limit of descriptors.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#else
    // Marks each possible descriptor; for a number that is not open, fcntl just fails. This
    // includes the child's copy of the input pipe's write end, which would otherwise keep its own
    // standard input from ever ending.
    for (long fd = 3, end = sysconf(_SC_OPEN_MAX); fd < end; ++fd) {
      fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    }
#endif
    // Limits come last, since a lowered descriptor limit could shorten the loop above. Soft and
    // hard limit get the same value; a refusal ends the child with 126, a failed chdir with 127.
    for (const auto& [resource, value] : run.limits) {
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(126);
    }
    command.Exec();
  }
  // While the parent held these write ends, reading the outputs would never reach their end.
  close(in[0]);
  close(out[1]);
  close(err[1]);

  ProgramResult result;

  // A program may end without reading its input; the write then fails with an error instead of
  // killing the test. The setting stays in force for the process after Run returns.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  int inFd = in[1];
  if (run.input.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  // Both outputs are served in one loop, so a program that fills one pipe is not left stuck while
  // the parent waits on the other.
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < n; ++i) {
      // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and the read
      // below then finds the end.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t w = write(inFd, run.input.data() + written, run.input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Closing after the last byte gives the program its end of input; a failed write gives up
        // on the rest.
        if (w < 0 || written == run.input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      if (r <= 0) {
        close(fds[i].fd);
        (fds[i].fd == out[0] ? outOpen : errOpen) = false;
      } else {
        (fds[i].fd == out[0] ? result.out : result.err).append(buffer, static_cast<size_t>(r));
      }
    }
  }
  // Still open when the program closed both outputs before taking all its input. Closing it lets a
  // program that is still reading finish before the wait.
  if (inFd >= 0) close(inFd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = ExitCodeOf(status);
  return result;
}

ProgramResult RunIn(const std::filesystem::path& directory, std::vector<std::string> arguments) {
  ProgramRun run;
  run.directory = directory;
  run.arguments = std::move(arguments);
  return Run(run);
}

ProgramResult RunShell(const std::filesystem::path& directory, const std::string& script) {
  ProgramRun run;
  run.directory = directory;
  run.program = "/bin/sh";
  // The shell takes the argument after the script as $0, so a script starts the program under test
  // with "$0".
  run.arguments = {"-c", script, FMWIDEN_BINARY};
  return Run(run);
}

}  // namespace fmwiden::testing
