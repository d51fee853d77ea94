// Ctrl+C and the termination signals on POSIX. A signal only raises the break flag
// (shared/breaks.h), which the program looks at in its normal flow; only a second one acts at
// once. Ctrl+Z, the return from a stop and a change of size are terminal_events.h's.
#pragma once

#include <poll.h>
#include <termios.h>

#include <string_view>

namespace fmwiden {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT raise the break flag. A second one while the flag is up ends
// the process at once, after restoring the terminal from the handler: a second SIGINT with
// interruptExitCode, another signal with 128 + its number. SIGPIPE is ignored.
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

}  // namespace fmwiden
