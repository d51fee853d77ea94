#include "console/posix/break_signal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <initializer_list>

#include "console/interruption.h"

namespace fmwiden {
namespace {

volatile sig_atomic_t requestedSignal = 0;
int interruptExitCode = 255;  // set before the handlers are installed

constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written before emergencyFd is set, read by the handler only while it is.
termios emergencyModes{};
volatile sig_atomic_t emergencyFd = -1;

// What a second signal writes before the process ends without unwinding: attributes off and
// the cursor visible, so that no hidden cursor is left in the user's shell. It gives the
// terminal its modes back as well.
constexpr char kEmergencyRestore[] = "\x1b[m\x1b[?25h";

void OnBreakSignal(int signalNumber) {
  if (requestedSignal != 0) {
    if (emergencyFd >= 0) tcsetattr(emergencyFd, TCSANOW, &emergencyModes);
    if (isatty(STDOUT_FILENO)) {
      ssize_t ignored = write(STDOUT_FILENO, kEmergencyRestore, sizeof kEmergencyRestore - 1);
      (void)ignored;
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
  for (int signalNumber : kBreakSignals) {
    sigaction(signalNumber, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

void KeepTerminalModes(int fd, const termios& modes) {
  emergencyFd = -1;
  emergencyModes = modes;
  emergencyFd = fd;
}

void ForgetTerminalModes() {
  emergencyFd = -1;
}

bool BreakRequested() {
  return requestedSignal != 0;
}

void ThrowIfBreakRequested() {
  int signalNumber = requestedSignal;
  if (signalNumber == 0) return;
  throw Interruption{signalNumber};
}

int PollUnlessBreak(pollfd& request, int timeoutMs) {
  sigset_t breakSignals;
  sigemptyset(&breakSignals);
  for (int signalNumber : kBreakSignals) sigaddset(&breakSignals, signalNumber);
  sigset_t formerMask;
  pthread_sigmask(SIG_BLOCK, &breakSignals, &formerMask);
  if (BreakRequested()) {
    pthread_sigmask(SIG_SETMASK, &formerMask, nullptr);
    ThrowIfBreakRequested();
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
