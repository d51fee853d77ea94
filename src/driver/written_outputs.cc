/*
 * Remembers which input wrote each output, in a map whose ordering decides when two spellings are
 * one name.
 */
#include "driver/written_outputs.h"

#include "text/path_characters.h"

namespace fmwiden {

bool WrittenOutputs::NameOrder::operator()(const std::string& a, const std::string& b) const {
  if (files != nullptr) return files->CompareNames(a, b, nameEncoding) < 0;
  return UpperCasedName(a, nameEncoding) < UpperCasedName(b, nameEncoding);
}

std::optional<std::string> WrittenOutputs::WrittenFrom(std::string_view output) const {
  const auto found = written_.find(std::string(output));
  if (found == written_.end()) return std::nullopt;
  return found->second;
}

// emplace leaves an existing entry alone, so the first input recorded for an output stays the one
// reported.
void WrittenOutputs::Record(std::string_view output, std::string_view input) {
  written_.emplace(output, input);
}

}  // namespace fmwiden
