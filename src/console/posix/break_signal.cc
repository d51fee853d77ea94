#include "console/posix/break_signal.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "driver/program_exit.h"

namespace fmwiden {
namespace {

volatile sig_atomic_t requestedSignal = 0;

// What a second signal writes before the process ends without unwinding: attributes off and
// the cursor visible, so that no hidden cursor is left in the user's shell.
constexpr char kEmergencyRestore[] = "\x1b[m\x1b[?25h";

void OnBreakSignal(int signalNumber) {
  if (requestedSignal != 0) {
    if (isatty(STDOUT_FILENO)) {
      ssize_t ignored = write(STDOUT_FILENO, kEmergencyRestore, sizeof kEmergencyRestore - 1);
      (void)ignored;
    }
    _exit(signalNumber == SIGINT ? kExitBreak : 128 + signalNumber);
  }
  requestedSignal = signalNumber;
}

}  // namespace

void InstallBreakHandlers() {
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns EINTR and looks at the flag
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(signalNumber, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

bool BreakRequested() {
  return requestedSignal != 0;
}

void ThrowIfBreakRequested() {
  int signalNumber = requestedSignal;
  if (signalNumber == 0) return;
  EndProgram(signalNumber == SIGINT ? kExitBreak : 128 + signalNumber);
}

}  // namespace fmwiden
