// Ctrl+C and the termination signals on POSIX. A signal only raises the break flag
// (shared/breaks.h), which the program looks at in its normal flow; only a second one acts at
// once. Ctrl+Z, the return from a stop and a change of size are terminal_events.h's.
#pragma once

#include <poll.h>
#include <termios.h>

#include <string_view>

namespace fmwiden {

// SIGINT, SIGTERM, SIGHUP, SIGQUIT and every other signal that would end the program silently
// (SIGUSR1, SIGALRM, SIGXCPU and the like) raise the break flag, unless they were ignored when the
// program started. A second one while the flag is up ends the process at once, after restoring the
// terminal from the handler: a second SIGINT with interruptExitCode, another signal with 128 + its
// number. SIGPIPE is ignored. The signals of a fault (SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE,
// SIGTRAP, SIGSYS) restore the terminal from their handler, on a stack of their own, say so on
// standard error (a stack that ran out as such) and end the process by the signal.
void InstallBreakHandlers(int interruptExitCode);

// What a second signal, which ends the program at once without unwinding, gives back: the modes a
// terminal had before the program changed them, and the bytes that put its screen right (at most
// 63; attributes off, cursor visible, a fresh line below what was drawn) for screenFd.
void KeepTerminalModes(int fd, const termios& modes);
void ForgetTerminalModes();
void KeepScreenRestore(int screenFd, std::string_view bytes);

// poll for one descriptor (timeoutMs -1: no limit) that no signal can slip past: the signals are
// held back from the last look at the flags until the wait has begun, so a Ctrl+C that lands just
// before the wait ends it instead of waiting for the next key. A break throws Interruption; a
// terminal signal (terminal_events.h) ends the wait with -1 and errno EINTR.
int WaitUnlessBreak(pollfd& request, int timeoutMs);

// Writes bytes to fd and returns how many were written: all of them, unless the descriptor failed
// (errno says why) or a break stopped it (BreakRequested). Waits for room with the breaks in view,
// so that one signal ends a run blocked on a full pipe; once a break is requested it writes only
// what the descriptor takes at once and never waits, since the run is ending.
size_t WriteUnlessBreak(int fd, std::string_view bytes);

}  // namespace fmwiden
