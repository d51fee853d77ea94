// The break that ends a run (Ctrl+C, on POSIX also the termination signals), as every part of the
// platform looks at it. The flag is kept here once; each system's breaks.cc raises it from its
// handler; the next console, keyboard or file service that looks at the flag throws Interruption,
// so that the stack unwinds, temporary files go and the terminal is restored on the way out.
#pragma once

namespace fmwiden {

// From a signal or control handler: the break of signalNumber is requested. False when one was
// requested already (the second break, which ends the process at once).
bool RaiseBreak(int signalNumber);
// The signal of the break requested so far; 0 when none was.
int RequestedBreakSignal();
bool BreakRequested();
// Throws Interruption with the signal when a break was requested.
void ThrowIfBreakRequested();

}  // namespace fmwiden
