// Placeholder until the editor lands: it fails loudly.
#include "editor/editor.h"

#include <stdexcept>

namespace fmwiden {

void EditSettings(ConversionSettings&, Services&) {
  throw std::logic_error("the editor is not built yet");
}

}  // namespace fmwiden
