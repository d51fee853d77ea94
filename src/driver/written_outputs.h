// The output files a run has written, so that a later song whose output name is the same (X1.KIV
// and Y1.KIV both give _1.KIV; song.kiv and SONG.KIV are one name to the file look-up) does not
// replace what an earlier song of the run made.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/charset.h"

namespace fmwiden {

class WrittenOutputs {
 public:
  explicit WrittenOutputs(Charset nameEncoding) : nameEncoding_(nameEncoding) {}

  // The input whose conversion wrote this output earlier in the run, the case of ASCII letters
  // aside; nothing when none did.
  std::optional<std::string> WrittenFrom(std::string_view output) const;
  void Record(std::string_view output, std::string_view input);

 private:
  Charset nameEncoding_;
  // The output upper-cased (UpperCasedName), and the input of the first one: kept by that, a
  // batch looks each output up at once instead of comparing it with every output before it.
  std::map<std::string, std::string> written_;
};

}  // namespace fmwiden
