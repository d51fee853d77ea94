#include "platform/posix/breaks.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/posix/terminal_events.h"
#include "platform/shared/breaks.h"
#include "screen/interruption.h"
#include "screen/screen_renderer.h"

namespace fmwiden {
namespace {

volatile sig_atomic_t requestedSignal = 0;
int interruptExitCode = 255;  // set before the handlers are installed

constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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

void OnBreakSignal(int signalNumber) {
  if (requestedSignal != 0) {
    if (emergencyFd >= 0) tcsetattr(emergencyFd, TCSANOW, &emergencyModes);
    if (screenRestoreFd >= 0) {
      const ScreenRestore& restore = screenRestores[screenRestoreIndex];
      WriteIgnoringResult(screenRestoreFd, restore.bytes, restore.size);
    } else if (isatty(STDOUT_FILENO)) {
      WriteIgnoringResult(STDOUT_FILENO, kPlainRestore, sizeof kPlainRestore - 1);
    }
    _exit(signalNumber == SIGINT ? interruptExitCode : 128 + signalNumber);
  }
  requestedSignal = signalNumber;
}

}  // namespace

void InstallBreakHandlers(int interruptExitCodeOfSecond) {
  interruptExitCode = interruptExitCodeOfSecond;
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns EINTR and looks at the flag
  for (int signalNumber : kBreakSignals) sigaction(signalNumber, &action, nullptr);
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

bool BreakRequested() {
  return requestedSignal != 0;
}

void ThrowIfBreakRequested() {
  int signalNumber = requestedSignal;
  if (signalNumber == 0) return;
  throw Interruption{signalNumber};
}

int WaitUnlessBreak(pollfd& request, int timeoutMs) {
  sigset_t heldBack;
  sigemptyset(&heldBack);
  for (int signalNumber : kBreakSignals) sigaddset(&heldBack, signalNumber);
  AddTerminalSignals(heldBack);
  sigset_t formerMask;
  pthread_sigmask(SIG_BLOCK, &heldBack, &formerMask);
  if (BreakRequested() || TerminalSignalsPending()) {
    pthread_sigmask(SIG_SETMASK, &formerMask, nullptr);
    ThrowIfBreakRequested();
    errno = EINTR;
    return -1;
  }
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  // ppoll lets the signals in only while it waits.
  int ready = ppoll(&request, 1, timeoutMs < 0 ? nullptr : &timeout, &formerMask);
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &formerMask, nullptr);
  ThrowIfBreakRequested();
  errno = error;
  return ready;
}

}  // namespace fmwiden
