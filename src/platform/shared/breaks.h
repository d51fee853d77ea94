// The break that ends a run (Ctrl+C, on POSIX also the termination signals), as every part of the
// platform looks at it. Each system's breaks.cc raises the flag from its handler and defines these;
// the next console, keyboard or file service that looks at the flag throws Interruption, so that
// the stack unwinds, temporary files go and the terminal is restored on the way out.
#pragma once

namespace fmwiden {

bool BreakRequested();
// Throws Interruption with the signal when a break was requested.
void ThrowIfBreakRequested();

}  // namespace fmwiden
