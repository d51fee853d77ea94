// Placeholder until the conversion run lands: it fails loudly.
#include "song/conversion_run.h"

#include <stdexcept>

namespace fmwiden {

FileOutcome ConvertSongFile(std::string_view, const ConversionSettings&, ConverterState&,
                            Services&) {
  throw std::logic_error("the conversion run is not built yet");
}

}  // namespace fmwiden
