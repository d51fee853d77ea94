// Placeholder until the option grammar lands: every entry point fails loudly.
#include "settings/option_parser.h"

#include <stdexcept>

namespace fmwiden {

bool IsOptionToken(std::string_view token, FileSystem&) {
  return !token.empty() && (token[0] == '/' || token[0] == '-');
}

void ParseOption(std::string_view, ConversionSettings&, Services&, int) {
  throw std::logic_error("options are not built yet");
}

}  // namespace fmwiden
