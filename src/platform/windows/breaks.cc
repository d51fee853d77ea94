/*
 * Turns Ctrl+C and Ctrl+Break into a raised flag and a signalled event, which WaitUnlessBreak
 * turns into an exception on the waiting thread. When RaiseBreak refuses, the handler itself puts
 * back the kept console modes and ends the process.
 */
#include "platform/windows/breaks.h"

#include <atomic>
#include <csignal>

#include "platform/shared/breaks.h"
#include "screen/screen_renderer.h"

namespace fmwiden {
namespace {

int exitCodeOfSecondBreak = 0;
HANDLE breakEvent = nullptr;  // signalled once a break is requested

struct KeptModes {
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD outputMode = 0;
};
KeptModes keptModes;
std::atomic<bool> modesKept{false};

BOOL WINAPI OnControlEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (!RaiseBreak(SIGINT)) {
    if (modesKept) {
      DWORD written = 0;
      WriteConsoleA(keptModes.output, kPlainRestore, sizeof kPlainRestore - 1, &written, nullptr);
      SetConsoleMode(keptModes.input, keptModes.inputMode);
      SetConsoleMode(keptModes.output, keptModes.outputMode);
    }
    ExitProcess(static_cast<UINT>(exitCodeOfSecondBreak));
  }
  // Set after the flag is raised, so a wait woken by it finds the break and throws.
  if (breakEvent != nullptr) SetEvent(breakEvent);
  return TRUE;
}

}  // namespace

void InstallBreakHandlers(int interruptExitCode) {
  exitCodeOfSecondBreak = interruptExitCode;
  // Manual reset: once set it stays signalled, so later waits wake at once too.
  if (breakEvent == nullptr) breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

bool WaitUnlessBreak(HANDLE handle, DWORD milliseconds) {
  HANDLE waits[] = {handle, breakEvent};
  DWORD count = waits[1] != nullptr ? 2 : 1;
  DWORD woke = WaitForMultipleObjects(count, waits, FALSE, milliseconds);
  ThrowIfBreakRequested();
  return woke == WAIT_OBJECT_0;
}

void KeepConsoleModes(HANDLE input, DWORD inputMode, HANDLE output, DWORD outputMode) {
  // Lowered while the struct is rewritten, so a handler starting meanwhile on its own thread skips
  // it half filled.
  modesKept = false;
  keptModes = {input, inputMode, output, outputMode};
  modesKept = true;
}

void ForgetConsoleModes() {
  modesKept = false;
}

}  // namespace fmwiden
