// The program from start to end: the command line, the search for the song files, the loop over
// them and the end of the run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/services.h"

namespace fmwiden {

// Runs the program with its arguments (without the program name) and its environment
// (NAME=VALUE entries); returns the exit code. The exit handler has run when this returns.
// Reports on song files (--info) go to standardOutput; everything else goes through services.
int RunProgram(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::ostream& standardOutput,
               Services& services);

}  // namespace fmwiden
