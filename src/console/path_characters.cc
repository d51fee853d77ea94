/*
 * Walks path texts one character at a time, so that a Shift-JIS trail byte 5Ch is not taken for a
 * separator or folded as a letter. CharacterLength is the step that the comparing, splitting and
 * escaping loops share. It settles the encoding per path component, so one path can mix UTF-8
 * names with Shift-JIS ones.
 */
#include "console/path_characters.h"

#include <algorithm>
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

bool IsShiftJisTrailByte(uint8_t byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Empty and plain ASCII text pass too. A1h to DFh are characters of one byte; a lead byte needs a
// valid trail byte, so 83 5C passes and a final 83 fails.
bool IsShiftJis(std::string_view text) {
  for (size_t pos = 0; pos < text.size(); ++pos) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) continue;
    if (!IsShiftJisLeadByte(byte) || pos + 1 == text.size() ||
        !IsShiftJisTrailByte(static_cast<uint8_t>(text[pos + 1]))) {
      return false;
    }
    ++pos;
  }
  return true;
}

}  // namespace

// UTF-8 is ruled out first because its bytes can pass as Shift-JIS as well: C3 A9 would also read
// as two single-byte characters.
bool IsShiftJisOnlyName(std::string_view name) {
  return !IsUtf8(name) && IsShiftJis(name);
}

// pos must lie inside a name, not on "/", or end would fall before start. In "a/" 83 5C "/b" with
// pos 2 the component is bytes 2 to 3, which is no UTF-8, so the answer is Shift-JIS.
Charset EncodingOfNameAt(std::string_view text, size_t pos, Charset nameEncoding) {
  if (nameEncoding == Charset::kShiftJis) return nameEncoding;
  // "/" is never part of a character in either encoding; "\" may be a Shift-JIS trail byte.
  const size_t before = text.rfind('/', pos);
  const size_t start = before == std::string_view::npos ? 0 : before + 1;
  const size_t end = std::min(text.find('/', pos), text.size());
  return IsShiftJisOnlyName(text.substr(start, end - start)) ? Charset::kShiftJis : nameEncoding;
}

// Needs pos < text.size(), or rest wraps around. The result is at least 1, which is what lets the
// callers' loops end.
size_t CharacterLength(std::string_view text, size_t pos, Charset nameEncoding) {
  auto first = static_cast<uint8_t>(text[pos]);
  size_t rest = text.size() - pos - 1;
  // ASCII at a character's start has length 1 in both encodings, so the component is searched only
  // for higher bytes.
  if (first >= 0x80) nameEncoding = EncodingOfNameAt(text, pos, nameEncoding);
  if (nameEncoding == Charset::kShiftJis) return IsShiftJisLeadByte(first) && rest > 0 ? 2 : 1;
  if (first < 0xC0) return 1;
  size_t length = 1;
  // Takes the continuation bytes that are there, three at most, without asking how many the first
  // byte announces: a cut-off E3 81 counts as 2.
  while (length <= 3 && length <= rest &&
         IsUtf8Continuation(static_cast<uint8_t>(text[pos + length]))) {
    ++length;
  }
  return length;
}

bool SameCharacterIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only single bytes are folded. 83 61 and 83 41 stay different, although their second bytes look
  // like "a" and "A".
  if (a.size() == 1) return FoldAscii(a[0]) == FoldAscii(b[0]);
  return a == b;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b, Charset nameEncoding) {
  if (a.size() != b.size()) return false;
  size_t pos = 0;
  while (pos < a.size()) {
    // The character borders come from a alone; the equal sizes keep the same ranges valid in b.
    size_t length = CharacterLength(a, pos, nameEncoding);
    if (!SameCharacterIgnoringCase(a.substr(pos, length), b.substr(pos, length))) {
      return false;
    }
    pos += length;
  }
  return true;
}

// Empty components are dropped, so "//a/" gives just "a". The views point into path and must not
// outlive it.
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

std::vector<std::string_view> NativeComponents(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  // After the last component start becomes size + 1, which ends the loop.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) components.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return components;
}

std::string EscapedControls(std::string_view bytes, Charset nameEncoding) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(bytes.size());
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t length = CharacterLength(bytes, pos, nameEncoding);
    const auto first = static_cast<uint8_t>(bytes[pos]);
    const auto second = length > 1 ? static_cast<uint8_t>(bytes[pos + 1]) : 0;
    if (first == 0x1B) {
      shown += "\\e";
    } else if (first < 0x20 || first == 0x7F || (length == 1 && first >= 0x80 && first < 0xA0)) {
      // A byte that stands alone: in UTF-8 no character, in Shift-JIS a lead byte left over.
      shown += "\\x";
      shown += kHex[first >> 4];
      shown += kHex[first & 0xF];
    } else if (nameEncoding == Charset::kUtf8 && length == 2 && first == 0xC2 && second < 0xA0) {
      shown += "\\u00";
      shown += kHex[second >> 4];
      shown += kHex[second & 0xF];
    } else {
      shown.append(bytes.substr(pos, length));
    }
    pos += length;
  }
  return shown;
}

// Goes from the front, since a final 5Ch alone does not tell whether it is a trail byte: 83 5C
// gives false, "a\" true, an empty path false.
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
