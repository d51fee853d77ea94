#include "platform/posix/breaks.h"

#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/posix/system_calls.h"
#include "platform/posix/terminal_events.h"
#include "platform/shared/breaks.h"
#include "screen/screen_renderer.h"

namespace fmwiden {
namespace {

int interruptExitCode = 255;  // set before the handlers are installed

// Every signal whose default would end the program without a word: each is a break, so that the
// run ends as by Ctrl+C, with 128 + its number, and the terminal is given back.
constexpr int kBreakSignals[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The signals of a fault (or of a limit the system enforces by one, as the stack's): nothing can
// go on after them, so the handler gives the terminal back itself and the program dies by the
// signal, as it would have, core dump included.
constexpr int kCrashSignals[] = {SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS};

// The handlers of the crash signals run here: a stack that ran out has no room for them.
alignas(16) char alternateStack[64 * 1024];

constexpr const char* kOutOfStack =
    "fmwiden: out of stack: the run needs more stack than its limit gives it (ulimit -s)\n";

// Where the stack lies, so that a fault just below it is told as the stack's limit.
uintptr_t stackTop = 0;
uintptr_t stackLimit = 0;  // 0: no limit known

// Written before emergencyFd is set, read by the handler only while it is.
termios emergencyModes{};
volatile sig_atomic_t emergencyFd = -1;

// What a second signal writes before the process ends without unwinding, so that no hidden cursor
// or stray colour is left in the user's shell; kPlainRestore while the screen keeps none. Two
// buffers: the handler reads the one that screenRestoreIndex names, while the program fills the
// other.
struct ScreenRestore {
  char bytes[64];
  size_t size;
};
ScreenRestore screenRestores[2] = {};
volatile sig_atomic_t screenRestoreIndex = 0;
volatile sig_atomic_t screenRestoreFd = -1;

void WriteIgnoringResult(int fd, const char* bytes, size_t size) {
  ssize_t ignored = write(fd, bytes, size);
  (void)ignored;
}

// From a handler, for an end that does not unwind: only calls that are safe in a handler.
void GiveTerminalBackAtOnce() {
  if (emergencyFd >= 0) tcsetattr(emergencyFd, TCSANOW, &emergencyModes);
  if (screenRestoreFd >= 0) {
    const ScreenRestore& restore = screenRestores[screenRestoreIndex];
    WriteIgnoringResult(screenRestoreFd, restore.bytes, restore.size);
  } else if (isatty(STDOUT_FILENO)) {
    WriteIgnoringResult(STDOUT_FILENO, kPlainRestore, sizeof kPlainRestore - 1);
  }
}

void OnBreakSignal(int signalNumber) {
  if (!RaiseBreak(signalNumber)) {
    GiveTerminalBackAtOnce();
    _exit(signalNumber == SIGINT ? interruptExitCode : 128 + signalNumber);
  }
}

void WriteText(const char* text) {
  size_t size = 0;
  while (text[size] != '\0') ++size;
  WriteIgnoringResult(STDERR_FILENO, text, size);
}

// "11" for 11, without the formatting functions, which are not safe in a handler.
void WriteNumber(int number) {
  char digits[12];
  size_t size = 0;
  do {
    digits[sizeof digits - 1 - size++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && size < sizeof digits);
  WriteIgnoringResult(STDERR_FILENO, digits + sizeof digits - size, size);
}

bool InStackGuard(const siginfo_t* info) {
  if (stackLimit == 0 || info == nullptr) return false;
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  constexpr uintptr_t kGuard = 1024 * 1024;  // the system's gap below the stack, and then some
  return address < stackTop && stackTop - address <= stackLimit + kGuard;
}

void OnCrashSignal(int signalNumber, siginfo_t* info, void*) {
  GiveTerminalBackAtOnce();
  if (signalNumber == SIGSEGV && InStackGuard(info)) {
    WriteText(kOutOfStack);
  } else {
    WriteText("fmwiden: internal fault: ended by signal ");
    WriteNumber(signalNumber);
    WriteText(", the terminal given back: please report it\n");
  }
  // SA_RESETHAND has put the default back: the signal, held back until the handler returns, ends
  // the process as it would have without the handler (a fault that comes again does the same).
  raise(signalNumber);
}

// Where the stack ends: the top is near this frame, the bottom as far below as the limit lets it
// grow.
void NoteStack() {
  stackTop = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    stackLimit = static_cast<uintptr_t>(limit.rlim_cur);
  }
}

void InstallCrashHandlers() {
  NoteStack();
  stack_t alternate{};
  alternate.ss_sp = alternateStack;
  alternate.ss_size = sizeof alternateStack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  for (int signalNumber : kCrashSignals) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallBreakHandlers(int interruptExitCodeOfSecond) {
  interruptExitCode = interruptExitCodeOfSecond;
  InstallCrashHandlers();
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns EINTR and looks at the flag
  for (int signalNumber : kBreakSignals) {
    // A signal ignored by whoever started the program (nohup, a background job of a script)
    // stays ignored.
    struct sigaction inherited {};
    if (sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signalNumber, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  // Past the file size limit (ulimit -f) a write fails with EFBIG, which fails that file alone,
  // instead of the signal ending the program with the terminal in its modes.
  signal(SIGXFSZ, SIG_IGN);
}

void KeepTerminalModes(int fd, const termios& modes) {
  emergencyFd = -1;
  emergencyModes = modes;
  emergencyFd = fd;
}

void ForgetTerminalModes() {
  emergencyFd = -1;
}

void KeepScreenRestore(int screenFd, std::string_view bytes) {
  int next = 1 - screenRestoreIndex;
  ScreenRestore& restore = screenRestores[next];
  restore.size = std::min(bytes.size(), sizeof restore.bytes - 1);
  std::copy_n(bytes.data(), restore.size, restore.bytes);
  screenRestoreIndex = next;
  screenRestoreFd = screenFd;
}

namespace {

// A wait (WaitWithSignalMask) with the break signals (and, atKeyWait, the terminal signals) held
// back from the last look at their flags until the wait has begun: -1 with EINTR when one came or
// had come.
int PollHoldingSignals(pollfd& request, int timeoutMs, bool atKeyWait) {
  sigset_t heldBack;
  sigemptyset(&heldBack);
  for (int signalNumber : kBreakSignals) sigaddset(&heldBack, signalNumber);
  if (atKeyWait) AddTerminalSignals(heldBack);
  sigset_t formerMask;
  pthread_sigmask(SIG_BLOCK, &heldBack, &formerMask);
  if (BreakRequested() || (atKeyWait && TerminalSignalsPending())) {
    pthread_sigmask(SIG_SETMASK, &formerMask, nullptr);
    errno = EINTR;
    return -1;
  }
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  // The signals are let in only while it waits.
  int ready = WaitWithSignalMask(request, timeoutMs < 0 ? nullptr : &timeout, formerMask);
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &formerMask, nullptr);
  errno = error;
  return ready;
}

}  // namespace

int WaitUnlessBreak(pollfd& request, int timeoutMs) {
  int ready = PollHoldingSignals(request, timeoutMs, true);
  int error = errno;
  ThrowIfBreakRequested();
  errno = error;
  return ready;
}

size_t WriteUnlessBreak(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    pollfd request{fd, POLLOUT, 0};
    const int ready =
        BreakRequested() ? poll(&request, 1, 0) : PollHoldingSignals(request, -1, false);
    if (ready == 0) {
      errno = EINTR;  // the run is ending, and the descriptor takes nothing now
      return written;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      return written;
    }
    // No more than a pipe takes in one piece once it has room: the write itself never waits, so
    // no break can come while it does.
    const size_t piece = std::min(bytes.size() - written, size_t{PIPE_BUF});
    const ssize_t count = write(fd, bytes.data() + written, piece);
    if (count > 0) {
      written += static_cast<size_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      return written;  // a closed pipe, a terminal gone, a full disk: errno says which
    }
  }
  return written;
}

}  // namespace fmwiden
