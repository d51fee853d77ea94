// Ctrl+C and Ctrl+Break on the Windows console. The console's control handler runs on a thread of
// its own and only raises the break flag (shared/breaks.h) and signals an event. A second break
// while the first is pending ends the process at once with interruptExitCode, after restoring the
// console from the handler.
#pragma once

#include <windows.h>

namespace fmwiden {

void InstallBreakHandlers(int interruptExitCode);
// Waits for handle to be signalled (milliseconds INFINITE: no limit), or for a break, which
// throws Interruption. True when the handle was signalled, false when the time ran out.
bool WaitUnlessBreak(HANDLE handle, DWORD milliseconds);

// The console modes to give back when a second break ends the process without unwinding.
void KeepConsoleModes(HANDLE input, DWORD inputMode, HANDLE output, DWORD outputMode);
void ForgetConsoleModes();

}  // namespace fmwiden
