// Whether an option token reads as its option's grammar says: the parser applies what it can of
// any token, and this tells the user which tokens did not read as they were written.
#pragma once

#include <string>
#include <string_view>

namespace fmwiden {

enum class OptionFault {
  kNone,
  kNoOption,   // no letter, or a letter that names no option
  kMalformed,  // the letter's argument does not follow its grammar, or a flag has a tail
};

OptionFault FaultOf(std::string_view token);

// The warning for a token with a fault; empty for kNone.
std::string OptionFaultWarning(std::string_view token, OptionFault fault);

// PowerShell passes an unquoted /E10,20 as the two words /E10 and 20, and /D-4,-4,-4 as three:
// the values after the first become a file name or an option that names nothing. SplitLists
// follows the words of a command line and tells each such piece, with the option as it was meant.
class SplitLists {
 public:
  // The warning for token when it is a lone value (digits, with "-" and "," among them) right
  // after a value list option (/D, /E, /V, /T, /S) or after another such piece; empty otherwise.
  std::string Next(std::string_view token);

 private:
  std::string list_;  // the value list option so far, its pieces joined again
};

}  // namespace fmwiden
