// The exit codes, the program's answer to a calling script, and how a run ends. Only the driver
// ends a run and only it sees this header: the rooms below return outcomes. RunToEnd returns the
// code; below it, only a service that sees a break throws (Interruption), which unwinds to
// RunProgram, where the exit handler runs, and main restores the terminal.
#pragma once

#include <csignal>
#include <optional>

#include "messages/version.h"
#include "screen/interruption.h"

namespace fmwiden {

enum ExitCode : int {
  kExitOk = 0,
  kExitNotSong = 1,                 // not a KIV song, or a damaged one
  kExitNotConverted = 2,            // size question answered N, or the editor was left
  kExitAlready86 = 3,               // already OPNA data and the question answered N
  kExitLarge86 = 4,                 // magic K86: converting it makes no sense
  kExitNoFm1 = 5,                   // the song does not use FM1
  kExitNoMatch = 6,                 // nothing matches the file name given
  kExitBadOutputDir = 7,            // /O names no directory
  kExitFileError = 8,               // a file could not be read or written
  kExitInternalFault = 70,          // a fault of the program's own (sysexits.h's EX_SOFTWARE)
  kExitVersion = kVersionExitCode,  // option /! : the version as a whole number (103)
  kExitUsage = 255,                 // usage text shown
  kExitBreak = 255,                 // Ctrl+C
};

// The exit code of a run ended by a break: 255 for Ctrl+C (SIGINT), 128 + the signal's number for
// a termination signal.
inline int ExitCodeOfBreak(int signalNumber) {
  return signalNumber == SIGINT ? kExitBreak : 128 + signalNumber;
}

// Runs part of the program: the exit code of a break that a service saw (Interruption); nothing
// when it returned.
template <typename Body>
std::optional<int> ExitCodeIfEnded(Body&& body) {
  try {
    body();
  } catch (const Interruption& interruption) {
    return ExitCodeOfBreak(interruption.signalNumber);
  }
  return std::nullopt;
}

}  // namespace fmwiden
