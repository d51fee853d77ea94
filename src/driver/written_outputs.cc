#include "driver/written_outputs.h"

#include "console/path_characters.h"

namespace fmwiden {

std::optional<std::string> WrittenOutputs::WrittenFrom(std::string_view output) const {
  for (const auto& [written, input] : written_) {
    if (SameNameIgnoringCase(written, output, nameEncoding_)) return input;
  }
  return std::nullopt;
}

void WrittenOutputs::Record(std::string_view output, std::string_view input) {
  written_.emplace_back(output, input);
}

}  // namespace fmwiden
