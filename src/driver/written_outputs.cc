#include "driver/written_outputs.h"

#include "text/path_characters.h"

namespace fmwiden {

std::optional<std::string> WrittenOutputs::WrittenFrom(std::string_view output) const {
  const auto found = written_.find(UpperCasedName(output, nameEncoding_));
  if (found == written_.end()) return std::nullopt;
  return found->second;
}

void WrittenOutputs::Record(std::string_view output, std::string_view input) {
  written_.emplace(UpperCasedName(output, nameEncoding_), input);
}

}  // namespace fmwiden
