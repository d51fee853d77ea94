/*
 * Walks paths and names by whole characters, so that a byte inside a double-byte character is not
 * taken for a letter or a separator. On a UTF-8 system each name between "/" is judged by itself:
 * if it is not UTF-8 but fits Shift-JIS, it is read as Shift-JIS. PathCharacters keeps that
 * decision for the name it is in, and comparing, upper-casing and splitting all step with its
 * LengthAt. The functions that make names readable go name by name and decode or escape what the
 * terminal should not get raw.
 */
#include "text/path_characters.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "text/paths.h"
#include "text/screen_character.h"
#include "text/sjis_characters.h"

namespace fmwiden {
namespace {

bool IsUtf8Continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

bool IsShiftJisTrailByte(uint8_t byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// Only a to z change, whatever the locale. It must be given single-byte characters only, as a
// trail byte can have the code of a letter.
char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Tests the form only, not whether each pair has a character. 80h, A0h and FDh to FFh are neither
// single bytes nor lead bytes here and make the answer false.
bool IsShiftJis(std::string_view text) {
  for (size_t pos = 0; pos < text.size(); ++pos) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) continue;
    if (!IsLeadByte(byte) || pos + 1 == text.size() ||
        !IsShiftJisTrailByte(static_cast<uint8_t>(text[pos + 1]))) {
      return false;
    }
    ++pos;
  }
  return true;
}

// The byte count of the character at text[pos] in the encoding decided for its name.
size_t LengthIn(std::string_view text, size_t pos, Charset encoding) {
  const auto first = static_cast<uint8_t>(text[pos]);
  const size_t rest = text.size() - pos - 1;
  // A lead byte at the very end counts as one byte, so the length does not reach beyond the text.
  if (encoding == Charset::kShiftJis) return IsLeadByte(first) && rest > 0 ? 2 : 1;
  if (first < 0xC0) return 1;
  size_t length = 1;
  // Counts up to three continuation bytes without checking that they suit the lead byte. `length
  // <= rest` keeps the index inside the text. A stray continuation byte has already returned 1
  // above.
  while (length <= 3 && length <= rest &&
         IsUtf8Continuation(static_cast<uint8_t>(text[pos + length]))) {
    ++length;
  }
  return length;
}

}  // namespace

// UTF-8 has precedence: plain ASCII fits both and gives false, as does an empty name. 83h 65h
// gives true, since 83h cannot begin a UTF-8 character but is a Shift-JIS lead byte.
bool IsShiftJisOnly(std::string_view bytes) {
  return !IsUtf8(bytes) && IsShiftJis(bytes);
}

// Judges the name anew at each call. A loop over a path does better to keep one PathCharacters,
// which remembers the name it is in.
Charset EncodingOfNameAt(std::string_view text, size_t pos, Charset nameEncoding) {
  return PathCharacters(text, nameEncoding).EncodingAt(pos);
}

size_t CombiningMarksLength(std::string_view text, size_t pos) {
  size_t length = 0;
  while (pos + length < text.size()) {
    const size_t mark = Utf8CharacterLength(text, pos + length);
    // Ends the run at an ASCII character (1), at bytes that are no character (0) and at the end of
    // the text.
    if (mark < 2) break;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[pos + length + i]); };
    // The code is put together by hand from bytes already known to be valid: E3h 82h 99h gives
    // 3000h + 80h + 19h, U+3099. Four-byte characters get 0, which lies in none of the ranges
    // below.
    char32_t code = mark == 2 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
                    : mark == 3
                        ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)
                        : 0;
    const bool combining =
        (code >= 0x0300 && code <= 0x036F) || (code >= 0x1AB0 && code <= 0x1AFF) ||
        (code >= 0x1DC0 && code <= 0x1DFF) || (code >= 0x20D0 && code <= 0x20FF) ||
        (code >= 0x3099 && code <= 0x309A) || (code >= 0xFE20 && code <= 0xFE2F);
    if (!combining) break;
    length += mark;
  }
  return length;
}

size_t CharacterLength(std::string_view text, size_t pos, Charset nameEncoding) {
  return PathCharacters(text, nameEncoding).LengthAt(pos);
}

Charset PathCharacters::EncodingAt(size_t pos) {
  if (nameEncoding_ == Charset::kShiftJis) return nameEncoding_;
  // The bounds of the last name are kept, so a walk along a path examines each name once and not
  // again at every character.
  if (pos < nameStart_ || pos >= nameEnd_) {
    // "/" is never part of a character in either encoding; "\" may be a Shift-JIS trail byte.
    const size_t before = text_.rfind('/', pos);
    nameStart_ = before == std::string_view::npos ? 0 : before + 1;
    nameEnd_ = std::min(text_.find('/', pos), text_.size());
    encoding_ = IsShiftJisOnly(text_.substr(nameStart_, nameEnd_ - nameStart_)) ? Charset::kShiftJis
                                                                                : nameEncoding_;
  }
  return encoding_;
}

size_t PathCharacters::LengthAt(size_t pos) {
  // An ASCII byte is a character of its own in either encoding, whatever its name is read in.
  const bool ascii = static_cast<uint8_t>(text_[pos]) < 0x80;
  // LengthIn gives 1 for an ASCII byte with either encoding, so its name need not be searched and
  // judged for it.
  return LengthIn(text_, pos, ascii ? nameEncoding_ : EncodingAt(pos));
}

bool SameCharacterIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Longer characters must match byte for byte. 83h 41h and 83h 61h are two different katakana,
  // though their second bytes are "A" and "a".
  if (a.size() == 1) return FoldAscii(a[0]) == FoldAscii(b[0]);
  return a == b;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b, Charset nameEncoding) {
  // Folding does not change a length, so names of different sizes cannot be equal. It also lets
  // the loop cut `b` at the positions found in `a`.
  if (a.size() != b.size()) return false;
  PathCharacters characters(a, nameEncoding);
  size_t pos = 0;
  while (pos < a.size()) {
    size_t length = characters.LengthAt(pos);
    if (!SameCharacterIgnoringCase(a.substr(pos, length), b.substr(pos, length))) {
      return false;
    }
    pos += length;
  }
  return true;
}

std::string UpperCasedName(std::string_view name, Charset nameEncoding) {
  std::string upper(name);
  // Reads `name` and not the copy, so the changes made below have no influence on where characters
  // begin.
  PathCharacters characters(name, nameEncoding);
  for (size_t pos = 0; pos < upper.size();) {
    const size_t length = characters.LengthAt(pos);
    // Trail bytes are left alone: raising the 61h of 83h 61h would make another character of it.
    if (length == 1) upper[pos] = FoldAscii(upper[pos]);
    pos += length;
  }
  return upper;
}

std::vector<std::string_view> PathComponents(std::string_view path, Charset nameEncoding) {
  std::vector<std::string_view> components;
  PathCharacters characters(path, nameEncoding);
  size_t start = 0;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t length = characters.LengthAt(pos);
    // A separator counts only as a character of its own. In the Shift-JIS pair 83h 5Ch the second
    // byte has the code of a backslash but does not split the name.
    if (length == 1 && IsSeparator(path[pos])) {
      // Nothing is added between two separators in a row or before a leading one, so no component
      // is empty. The components are views into `path` and need its bytes to stay.
      if (pos > start) components.push_back(path.substr(start, pos - start));
      start = pos + 1;
    }
    pos += length;
  }
  if (pos > start) components.push_back(path.substr(start, pos - start));
  return components;
}

// Splits at "/" alone and needs no encoding, since 2Fh occurs inside no character of either one.
// Empty parts are dropped.
std::vector<std::string_view> NativeComponents(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) components.push_back(path.substr(start, slash - start));
    // After the last part this is size + 1, which ends the loop.
    start = slash + 1;
  }
  return components;
}

// Compares the UTF-8 bytes directly: E2h 80h AAh to AEh are U+202A to U+202E, and E2h 81h A6h to
// A9h are U+2066 to U+2069.
bool IsBidiControl(std::string_view character) {
  if (character.size() != 3 || static_cast<uint8_t>(character[0]) != 0xE2) return false;
  const auto second = static_cast<uint8_t>(character[1]);
  const auto third = static_cast<uint8_t>(character[2]);
  return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Two digits in every case, so 0Dh becomes \x0d.
void AppendByteEscape(std::string& shown, uint8_t byte) {
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 0xF];
}

// An ASCII byte, a control among them written as an escape.
void AppendAscii(std::string& shown, char c) {
  if (c == 0x1B) {
    shown += "\\e";
  } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
    AppendByteEscape(shown, static_cast<uint8_t>(c));
  } else {
    shown += c;
  }
}

// The characters of a Shift-JIS name one by one: an ASCII byte alone, else a lead byte with its
// trail byte or a byte of its own (katakana, or one that begins nothing: a lead byte before what
// is no trail byte, a control among them, stands alone).
template <typename Visit>
void ForEachShiftJisCharacter(std::string_view name, Visit visit) {
  for (size_t pos = 0; pos < name.size();) {
    const auto byte = static_cast<uint8_t>(name[pos]);
    // In 81h 1Bh the lead byte is passed on alone and the escape control comes as the next
    // character, where the visitor can see it. Taken as a pair, it would slip through unescaped.
    const size_t length = IsLeadByte(byte) && pos + 1 < name.size() &&
                                  IsTrailByte(static_cast<uint8_t>(name[pos + 1]))
                              ? 2
                              : 1;
    visit(name.substr(pos, length));
    pos += length;
  }
}

// A name of this UTF-8 system as UTF-8 text: a Shift-JIS-only name decoded, what is no character
// escaped byte by byte.
void AppendShownUtf8Name(std::string& shown, std::string_view name) {
  if (IsShiftJisOnly(name)) {
    ForEachShiftJisCharacter(name, [&](std::string_view character) {
      // ASCII skips the table so that controls in a Shift-JIS name are escaped as in any other
      // name.
      if (character.size() == 1 && static_cast<uint8_t>(character[0]) < 0x80) {
        AppendAscii(shown, character[0]);
      } else if (std::optional<std::string> decoded = SjisCharacterToUtf8(character)) {
        shown += *decoded;
      } else {
        // A pair that has no character shows as two escapes, one for each byte.
        for (char c : character) AppendByteEscape(shown, static_cast<uint8_t>(c));
      }
    });
    return;
  }
  for (size_t pos = 0; pos < name.size();) {
    const auto first = static_cast<uint8_t>(name[pos]);
    if (first < 0x80) {
      AppendAscii(shown, name[pos++]);
      continue;
    }
    const size_t length = Utf8CharacterLength(name, pos);
    // At least one byte even where the length is 0, because the loop moves on by the size of this
    // view and would otherwise stand still.
    const std::string_view character = name.substr(pos, std::max<size_t>(length, 1));
    if (length == 0) {
      AppendByteEscape(shown, first);  // no character: a byte of another encoding
    } else if (length == 2 && first == 0xC2 && static_cast<uint8_t>(character[1]) < 0xA0) {
      shown += "\\u00";  // a C1 control, U+0080 to U+009F
      shown += kHex[static_cast<uint8_t>(character[1]) >> 4];
      shown += kHex[static_cast<uint8_t>(character[1]) & 0xF];
    } else if (IsBidiControl(character)) {
      // Would show what follows reversed: a name could pass itself off as another.
      const unsigned codePoint = 0x2000 | ((static_cast<uint8_t>(character[1]) & 0x3F) << 6) |
                                 (static_cast<uint8_t>(character[2]) & 0x3F);
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(codePoint >> shift) & 0xF];
    } else {
      shown += character;
    }
    pos += character.size();
  }
}

// The names of a path, each between its "/", one by one.
template <typename Visit>
void ForEachName(std::string_view path, Visit visit) {
  // Empty names are visited too: "a//b" gives "a", "" and "b", and "a/" ends with an empty name
  // that has no slash after it. Names and slashes put together again thus give exactly the path.
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    visit(path.substr(start, end - start), end < path.size());
    start = end + 1;
  }
}

}  // namespace

std::string EscapedControls(std::string_view bytes, Charset nameEncoding) {
  std::string shown;
  shown.reserve(bytes.size());
  // Name by name, because each can be in another encoding. Joined into one, a single UTF-8 name
  // could keep its Shift-JIS neighbours from being recognised.
  if (nameEncoding == Charset::kUtf8) {
    ForEachName(bytes, [&](std::string_view name, bool slashAfter) {
      AppendShownUtf8Name(shown, name);
      if (slashAfter) shown += '/';
    });
    return shown;
  }
  // The terminal of a Shift-JIS system shows Shift-JIS as it is.
  ForEachShiftJisCharacter(bytes, [&](std::string_view character) {
    const auto first = static_cast<uint8_t>(character[0]);
    if (first < 0x80) {
      AppendAscii(shown, character[0]);
    } else if (character.size() == 1 && first < 0xA0) {
      AppendByteEscape(shown, first);  // a lead byte left over, or no character
    } else {
      shown += character;
    }
  });
  return shown;
}

std::string DecodedShiftJisNames(std::string_view path, std::string_view undecodable) {
  std::string decoded;
  ForEachName(path, [&](std::string_view name, bool slashAfter) {
    // Other names are copied byte for byte, even those that are neither UTF-8 nor Shift-JIS.
    if (IsShiftJisOnly(name)) {
      ForEachShiftJisCharacter(name, [&](std::string_view character) {
        decoded += SjisCharacterToUtf8(character).value_or(std::string(undecodable));
      });
    } else {
      decoded += name;
    }
    if (slashAfter) decoded += '/';
  });
  return decoded;
}

std::optional<std::string> Utf8SpellingOfShiftJisNames(std::string_view path,
                                                       Charset nameEncoding) {
  if (nameEncoding != Charset::kUtf8) return std::nullopt;
  // A character without a UTF-8 form spells no name here ("?" would be a wildcard).
  constexpr std::string_view kNoCharacter = "\x01";
  std::string spelled = DecodedShiftJisNames(path, kNoCharacter);
  // An unchanged path means that no name was Shift-JIS only, so there is no second spelling to
  // try. The mark shows that some character could not be decoded; a path with a 01h of its own
  // gets nothing either.
  if (spelled == path || spelled.find(kNoCharacter) != std::string::npos) return std::nullopt;
  return spelled;
}

// The path is walked from the start because the last byte alone does not tell: the 5Ch that ends
// 83h 5Ch belongs to a character. An empty path gives false.
bool EndsWithSeparator(std::string_view path, Charset nameEncoding) {
  PathCharacters characters(path, nameEncoding);
  bool last = false;
  for (size_t pos = 0; pos < path.size();) {
    size_t length = characters.LengthAt(pos);
    last = length == 1 && IsSeparator(path[pos]);
    pos += length;
  }
  return last;
}

}  // namespace fmwiden
