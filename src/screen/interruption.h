// A break seen by a console, keyboard or file service: Ctrl+C typed as a key, or a break or
// termination signal. The service throws it instead of going on; it unwinds to the driver, which
// ends the run with the signal's exit code, so temporary files go and the terminal is restored on
// the way out.
#pragma once

#include <csignal>

namespace fmwiden {

// Not derived from std::exception on purpose: no handler for ordinary errors may swallow it.
struct Interruption {
  int signalNumber = SIGINT;
  // Not a break: the reader of standard output has gone (fmwiden ... | head), which ends the run
  // as its signal ends other tools, without a word.
  bool readerGone = false;
};

}  // namespace fmwiden
