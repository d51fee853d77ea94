// Ctrl+C and the termination signals. A signal only raises a flag; the next console, keyboard or
// file service that looks at it throws Interruption, so that the stack unwinds, temporary files go
// and the terminal is restored on the way out.
#pragma once

#include <poll.h>
#include <termios.h>

namespace fmwiden {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT raise the flag. A second one while the flag is up ends the
// process at once, after restoring the terminal from the handler: a second SIGINT with
// interruptExitCode, another signal with 128 + its number. SIGPIPE is ignored.
void InstallBreakHandlers(int interruptExitCode);
bool BreakRequested();
// Throws Interruption with the signal when a break was requested.
void ThrowIfBreakRequested();

// The modes a terminal had before the program changed them, for a second signal, which ends the
// program at once without unwinding, to give back.
void KeepTerminalModes(int fd, const termios& modes);
void ForgetTerminalModes();

// poll for one descriptor (timeoutMs -1: no limit) that a break cannot slip past: the signals are
// held back from the last look at the flag until the wait has begun, so a Ctrl+C that lands just
// before the wait ends it instead of waiting for the next key. A break throws Interruption.
int PollUnlessBreak(pollfd& request, int timeoutMs);

}  // namespace fmwiden
