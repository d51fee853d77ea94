// Placeholder until response files land: every entry point fails loudly.
#include "settings/response_file.h"

#include <stdexcept>

namespace fmwiden {

void ReadResponseFile(std::string_view, ConversionSettings&, Services&, int) {
  throw std::logic_error("response files are not built yet");
}

std::string ResponseFileText(std::string_view, std::string_view, const ConversionSettings&) {
  throw std::logic_error("response files are not built yet");
}

void WriteResponseFile(std::string_view, std::string_view, std::string_view,
                       const ConversionSettings&, Services&) {
  throw std::logic_error("response files are not built yet");
}

}  // namespace fmwiden
