// How the program ends: every room that must stop the run throws ProgramExit, which unwinds to
// main, where the exit handler restores the terminal. The codes are the program's answer to a
// calling script.
#pragma once

namespace fmwiden {

enum ExitCode : int {
  kExitOk = 0,
  kExitNotSong = 1,       // not a KIV song, or a damaged one
  kExitNotConverted = 2,  // size question answered N, or the editor was left with ESC
  kExitAlready86 = 3,     // already OPNA data and the question answered N
  kExitLarge86 = 4,       // magic K86: converting it makes no sense
  kExitNoFm1 = 5,         // the song does not use FM1
  kExitNoMatch = 6,       // nothing matches the file specification
  kExitBadOutputDir = 7,  // /O names no directory
  kExitFileError = 8,     // a file could not be read or written
  kExitVersion = 103,     // option /! : the version 1.03 as a whole number
  kExitUsage = 255,       // usage text shown
  kExitBreak = 255,       // Ctrl+C
};

// Not derived from std::exception on purpose: no handler for ordinary errors may swallow it.
struct ProgramExit {
  int code;
};

[[noreturn]] inline void EndProgram(int code) {
  throw ProgramExit{code};
}

}  // namespace fmwiden
