// measure: starts one command, waits for it and prints its wall time, the peak resident memory of
// that process alone, its exit code and the processor time it took in user and in system mode. The
// launcher is small on purpose: a child inherits its parent's image, and a large parent would count
// its own pages in the child's peak.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

long long NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

constexpr char kUsage[] =
    "usage: measure COMMAND [ARGUMENT...]\n"
    "Runs COMMAND and prints, on one line: its wall time in nanoseconds, its peak resident\n"
    "memory in KiB, its exit code, and its user and system processor time in nanoseconds.\n";

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is measure's own: the rest belongs to the command.
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "measure: no command given\n%s", kUsage);
    return 2;
  }
  const long long start = NowNanoseconds();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "measure: %s: %s\n", argv[1], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives this one child's figures, whatever else the launcher may have waited for.
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("measure: wait4");
      return 2;
    }
  }
  const long long elapsed = NowNanoseconds() - start;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const auto nanoseconds = [](const timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_usec * 1000LL;
  };
  // Linux counts ru_maxrss in kilobytes.
  std::printf("%lld %ld %d %lld %lld\n", elapsed, usage.ru_maxrss, code,
              nanoseconds(usage.ru_utime), nanoseconds(usage.ru_stime));
  return 0;
}
