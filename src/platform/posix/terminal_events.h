// Ctrl+Z (SIGTSTP), the return from a stop (SIGCONT) and a change of the terminal's size
// (SIGWINCH): what the program does when the terminal is taken from it, given back or resized.
// A signal only raises a flag; the console answers it at its next output or key wait
// (PosixConsole::AnswerTerminalEvents), and the key reader, which waits with the signals in
// view (WaitUnlessBreak, breaks.h), hands them to it. This file's .cc holds all three parts: the
// flags, the console's answer, and the key reader's share (its keys dropped, its modes taken
// again).
#pragma once

#include <signal.h>

namespace fmwiden {

// SIGTSTP, SIGCONT and SIGWINCH raise flags of their own; they interrupt only the key wait.
void InstallTerminalEventHandlers();
// Adds the three signals to set: the key wait holds them back with the breaks until it waits.
void AddTerminalSignals(sigset_t& set);

struct TerminalSignals {
  bool stop = false;     // Ctrl+Z: give the terminal back and stop
  bool resumed = false;  // the process was stopped and goes on
  bool resized = false;  // the terminal changed its size
};
// The signals that came since the last call; their flags are down afterwards.
TerminalSignals TakeTerminalSignals();
bool TerminalSignalsPending();
// Stops the process group as Ctrl+Z would have; returns when the process goes on.
void StopProcess();

struct TerminalSize {
  int columns;
  int rows;
  bool Fits() const;  // at least 80 x kLeastRows
};
// A terminal that reports no size is taken to have the screen's.
TerminalSize TerminalSizeOf(int fd);

}  // namespace fmwiden
