#include "messages/warnings.h"

#include <set>

#include "text/path_characters.h"

namespace fmwiden {

std::string WarningLog::HeldLines() const {
  const std::string held = buffer_.str();
  std::set<std::string_view> told;
  std::string lines;
  for (size_t start = 0; start < held.size();) {
    size_t end = held.find('\n', start);
    if (end == std::string::npos) end = held.size();
    const std::string_view line = std::string_view(held).substr(start, end - start);
    if (told.insert(line).second) {
      lines += line;
      lines += '\n';
    }
    start = end + 1;
  }
  return lines;
}

// The names in a warning are this system's and may hold anything: no byte of them may drive the
// terminal.
void Warn(std::ostream& diagnostics, Charset nameEncoding, std::string_view what) {
  diagnostics << "fmwiden: " << EscapedControls(what, nameEncoding) << "\n";
}

void Warn(Services& services, std::string_view what) {
  Warn(services.diagnostics, services.nameEncoding, what);
}

}  // namespace fmwiden
