// The signals a program on a terminal must answer. A signal only raises a flag; the program acts
// on it in its normal flow:
// - Ctrl+C and the termination signals: the next console, keyboard or file service that looks at
//   the flag throws Interruption, so that the stack unwinds, temporary files go and the terminal is
//   restored on the way out.
// - Ctrl+Z (SIGTSTP), the return from a stop (SIGCONT) and a change of the terminal's size
//   (SIGWINCH): the console takes them up at its next output or key wait (TakeTerminalEvents).
#pragma once

#include <poll.h>
#include <termios.h>

#include <string_view>

namespace fmwiden {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT raise the break flag. A second one while the flag is up ends
// the process at once, after restoring the terminal from the handler: a second SIGINT with
// interruptExitCode, another signal with 128 + its number. SIGTSTP, SIGCONT and SIGWINCH raise
// flags of their own. SIGPIPE is ignored.
void InstallBreakHandlers(int interruptExitCode);
bool BreakRequested();
// Throws Interruption with the signal when a break was requested.
void ThrowIfBreakRequested();

struct TerminalEvents {
  bool stop = false;     // Ctrl+Z: give the terminal back and stop
  bool resumed = false;  // the process was stopped and goes on
  bool resized = false;  // the terminal changed its size
};
// The events since the last call; their flags are down afterwards.
TerminalEvents TakeTerminalEvents();
bool TerminalEventsPending();
// Stops the process as Ctrl+Z would have; returns when it goes on.
void StopProcess();

// What a second signal, which ends the program at once without unwinding, gives back: the modes a
// terminal had before the program changed them, and the bytes that put its screen right (at most
// 63; attributes off, cursor visible, a fresh line below what was drawn) for screenFd.
void KeepTerminalModes(int fd, const termios& modes);
void ForgetTerminalModes();
void KeepScreenRestore(int screenFd, std::string_view bytes);

// poll for one descriptor (timeoutMs -1: no limit) that no signal can slip past: the signals are
// held back from the last look at the flags until the wait has begun, so a Ctrl+C that lands just
// before the wait ends it instead of waiting for the next key. A break throws Interruption; a
// terminal event ends the wait with -1 and errno EINTR.
int PollUnlessBreak(pollfd& request, int timeoutMs);

}  // namespace fmwiden
