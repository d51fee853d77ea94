#include "song/output_name.h"

#include <string_view>

#include "text/path_characters.h"

namespace fmwiden {

std::string OutputName(const SplitParts& input, OutputNaming naming, Charset nameEncoding) {
  constexpr std::string_view kChangedExtension = ".K86";
  if (naming == OutputNaming::kK86Extension) return input.name + std::string(kChangedExtension);
  std::string name = input.name + input.ext;
  if (name.empty()) return "_";
  // Appended rather than "_" + rest: GCC 12 at -O3 warns falsely (-Wrestrict) about that.
  std::string output = "_";
  output.append(name, CharacterLength(name, 0, nameEncoding));
  return output;
}

}  // namespace fmwiden
