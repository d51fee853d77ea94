#include "console/path_characters.h"

#include <cstdint>

#include "console/paths.h"

namespace fmwiden {
namespace {

// The same test as the text screen's IsLeadByte; kept here so that the file services do not
// depend on the screen.
bool IsShiftJisLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsUtf8Continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

size_t CharacterLength(std::string_view text, size_t pos, Charset nameEncoding) {
  auto first = static_cast<uint8_t>(text[pos]);
  size_t rest = text.size() - pos - 1;
  if (nameEncoding == Charset::kShiftJis) return IsShiftJisLeadByte(first) && rest > 0 ? 2 : 1;
  if (first < 0xC0) return 1;
  size_t length = 1;
  while (length <= 3 && length <= rest &&
         IsUtf8Continuation(static_cast<uint8_t>(text[pos + length]))) {
    ++length;
  }
  return length;
}

bool SameCharacterIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() == 1) return FoldAscii(a[0]) == FoldAscii(b[0]);
  return a == b;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b, Charset nameEncoding) {
  if (a.size() != b.size()) return false;
  size_t pos = 0;
  while (pos < a.size()) {
    size_t length = CharacterLength(a, pos, nameEncoding);
    if (!SameCharacterIgnoringCase(a.substr(pos, length), b.substr(pos, length))) {
      return false;
    }
    pos += length;
  }
  return true;
}

std::vector<std::string_view> PathComponents(std::string_view path, Charset nameEncoding) {
  std::vector<std::string_view> components;
  size_t start = 0;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t length = CharacterLength(path, pos, nameEncoding);
    if (length == 1 && IsSeparator(path[pos])) {
      if (pos > start) components.push_back(path.substr(start, pos - start));
      start = pos + 1;
    }
    pos += length;
  }
  if (pos > start) components.push_back(path.substr(start, pos - start));
  return components;
}

bool EndsWithSeparator(std::string_view path, Charset nameEncoding) {
  bool last = false;
  for (size_t pos = 0; pos < path.size();) {
    size_t length = CharacterLength(path, pos, nameEncoding);
    last = length == 1 && IsSeparator(path[pos]);
    pos += length;
  }
  return last;
}

}  // namespace fmwiden
