// What a run passes over or cannot do, said on standard error: an option that means nothing, a
// response file or a file name that finds nothing, arguments and files beyond the limits, the
// summary of a batch. The lines are held while the run shows its screens and written once it has
// given the terminal back, so that they stand below the last screen; each line is told once.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "text/charset.h"

namespace fmwiden {

// The stream behind Services::diagnostics in the real program.
class WarningLog final : public std::ostream {
 public:
  WarningLog() : std::ostream(&buffer_) {}
  // Every complete line written, each once, in the order of its first writing; a last line
  // without its line end gets one.
  std::string HeldLines() const;

 private:
  std::stringbuf buffer_;
};

// "fmwiden: " + what, as one line of the diagnostic stream, its control characters escaped.
void Warn(std::ostream& diagnostics, Charset nameEncoding, std::string_view what);
void Warn(Services& services, std::string_view what);

}  // namespace fmwiden
