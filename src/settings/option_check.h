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

}  // namespace fmwiden
