// The name a converted song is written under, made from its input's real name.
#pragma once

#include <string>

#include "song/conversion_plan.h"
#include "text/charset.h"
#include "text/paths.h"

namespace fmwiden {

// The input's name (not its directory) with its first character (not byte: the name may hold
// multi-byte characters) turned into "_", or with the extension ".K86".
std::string OutputName(const SplitParts& input, OutputNaming naming, Charset nameEncoding);

}  // namespace fmwiden
