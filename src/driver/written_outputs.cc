#include "driver/written_outputs.h"

#include "console/path_characters.h"

namespace fmwiden {

// Two names are one without regard to case exactly when their foldings are equal: only ASCII
// letters that stand as characters of their own change. Kept by folding, a batch looks each
// output up at once instead of comparing it with every output before it.
std::string WrittenOutputs::Folded(std::string_view name) const {
  std::string folded(name);
  for (size_t pos = 0; pos < folded.size();) {
    const size_t length = CharacterLength(folded, pos, nameEncoding_);
    if (length == 1 && folded[pos] >= 'a' && folded[pos] <= 'z') folded[pos] -= 'a' - 'A';
    pos += length;
  }
  return folded;
}

std::optional<std::string> WrittenOutputs::WrittenFrom(std::string_view output) const {
  const auto found = written_.find(Folded(output));
  if (found == written_.end()) return std::nullopt;
  return found->second;
}

void WrittenOutputs::Record(std::string_view output, std::string_view input) {
  written_.emplace(Folded(output), input);
}

}  // namespace fmwiden
