/*
 * Converts text character by character between UTF-8 and Shift-JIS and judges which encoding and
 * locale the system uses. UTF-8 goes through DecodeUtf8, so the checks and the conversions agree
 * on what a character is. Program texts take the strict way, where Sjis throws on a character it
 * cannot convert. Names from the system take the lenient way through SystemCharacters, which puts
 * "?" in place of what cannot be shown and keeps two forms of each character, one for the cells
 * and one for the terminal.
 */
#include "text/charset.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>

#include "text/path_characters.h"
#include "text/screen_character.h"
#include "text/sjis_characters.h"

namespace fmwiden {
namespace {

// The defaults are the answer for bytes that are no character: not valid, and one byte long, so
// that a caller that goes on past the fault moves by one byte and tries again.
struct Utf8Character {
  char32_t codePoint = 0;
  size_t length = 1;
  bool valid = false;
};

// The lead byte gives the length and the top bits, and each following byte adds six more. E3h 81h
// 82h starts with 3, becomes C1h and ends as U+3042. `pos` must lie inside the text.
Utf8Character DecodeUtf8(std::string_view text, size_t pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};
  size_t length;
  char32_t codePoint;
  char32_t smallest;
  // C0h and C1h are left out because they could only begin overlong forms of ASCII. 80h to BFh are
  // continuation bytes, and from F5h on the code would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return {};
  }
  // Comes before the loop, which reads the following bytes without a check of its own.
  if (pos + length > text.size()) return {};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return {};
    codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
  }
  // Catches what the lead byte alone does not: E0h 80h 80h gives 0, below the 800h that needs
  // three bytes, and F4h 90h 80h 80h gives 110000h.
  if (codePoint < smallest || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return {};
  }
  return {codePoint, length, true};
}

struct Range {
  char32_t first, last;
};

bool InRanges(char32_t c, std::initializer_list<Range> ranges) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// Characters a terminal would not show as a glyph of its own, or that change how the rest of
// the line is shown: C1 controls, bidirectional and other format characters, combining marks,
// variation selectors.
bool IsInvisible(char32_t c) {
  return InRanges(c, {{0x80, 0x9F},
                      {0x0300, 0x036F},
                      {0x1AB0, 0x1AFF},
                      {0x1DC0, 0x1DFF},
                      {0x200B, 0x200F},
                      {0x2028, 0x202E},
                      {0x2060, 0x206F},
                      {0x20D0, 0x20FF},
                      {0xFE00, 0xFE0F},
                      {0xFE20, 0xFE2F},
                      {0xFEFF, 0xFEFF},
                      {0xFFF9, 0xFFFB},
                      {0xE0000, 0xE0FFF}});
}

// East Asian wide and fullwidth characters: two columns in a terminal.
bool IsWide(char32_t c) {
  // Consulted only for characters without a Shift-JIS code, to choose between one and two question
  // marks.
  return InRanges(c, {{0x1100, 0x115F},
                      {0x2E80, 0x303E},
                      {0x3041, 0x33FF},
                      {0x3400, 0x4DBF},
                      {0x4E00, 0x9FFF},
                      {0xA000, 0xA4CF},
                      {0xAC00, 0xD7A3},
                      {0xF900, 0xFAFF},
                      {0xFE30, 0xFE4F},
                      {0xFF00, 0xFF60},
                      {0xFFE0, 0xFFE6},
                      {0x1F300, 0x1F64F},
                      {0x1F900, 0x1F9FF},
                      {0x20000, 0x2FFFD},
                      {0x30000, 0x3FFFD}});
}

const ScreenCharacter kUnshowable{"?", "?"};

std::vector<ScreenCharacter> Utf8SystemCharacters(std::string_view bytes) {
  std::vector<ScreenCharacter> characters;
  for (size_t pos = 0; pos < bytes.size();) {
    Utf8Character c = DecodeUtf8(bytes, pos);
    std::string raw(bytes.substr(pos, c.length));
    pos += c.length;
    // Comes before the conversions, so that a control or an invisible character gets into neither
    // form. An invalid byte costs one "?" and the next byte is tried afresh.
    if (!c.valid || c.codePoint < 0x20 || c.codePoint == 0x7F || IsInvisible(c.codePoint)) {
      characters.push_back(kUnshowable);
    } else if (c.codePoint < 0x80) {
      characters.push_back({raw, raw});
    } else if (auto sjis = Utf8CharacterToSjis(raw)) {
      characters.push_back({*sjis, raw});
    } else {
      // The cells get as many question marks as the terminal shows columns, so both forms keep the
      // same width; the terminal still gets the real character.
      characters.push_back({IsWide(c.codePoint) ? "??" : "?", raw});
    }
  }
  return characters;
}

std::vector<ScreenCharacter> SjisSystemCharacters(std::string_view bytes) {
  std::vector<ScreenCharacter> characters;
  for (size_t pos = 0; pos < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[pos]);
    size_t length = 1;
    if (IsLeadByte(byte)) {
      if (pos + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[pos + 1]))) {
        length = 2;
      } else {
        // Only the lead byte is replaced. The byte after it is looked at in its own turn, so a
        // control there becomes a "?" of its own.
        characters.push_back(kUnshowable);
        ++pos;
        continue;
      }
    }
    // A lead byte is 81h or higher, so this can apply only to single bytes.
    if (byte < 0x20 || byte == 0x7F) {
      characters.push_back(kUnshowable);
    } else {
      std::string raw(bytes.substr(pos, length));
      characters.push_back({raw, raw});
    }
    pos += length;
  }
  return characters;
}

}  // namespace

// 7Fh is the one gap in the range. Many trail bytes are ASCII codes, 5Ch for the backslash among
// them, so a byte's meaning depends on the one before it.
bool IsTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

Charset CharsetForCodeset(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    // Case, hyphens and underscores do not count: "Shift_JIS" and "shift-jis" both compare as
    // SHIFTJIS. The cast to unsigned char is needed because toupper is undefined for other
    // negative values.
    if (c != '-' && c != '_')
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const char* sjisName :
       {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI", "CSSHIFTJIS", "PCK"}) {
    if (name == sjisName) return Charset::kShiftJis;
  }
  return Charset::kUtf8;
}

namespace {

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// The locale of one category as setlocale(category, "") reads it: the first of LC_ALL, the
// category's own variable and LANG that is set and not empty.
std::string_view CategoryLocale(const LocaleVariables& variables, const char* category) {
  for (const char* value : {variables.lcAll, category, variables.lang}) {
    if (IsSet(value)) return value;
  }
  return {};
}

// The empty name stands for a category for which no variable is set, as CategoryLocale returns it.
bool ShowsAsTheCLocale(std::string_view locale) {
  for (std::string_view plain : {"", "C", "POSIX", "C.UTF-8", "C.utf8"}) {
    if (locale == plain) return true;
  }
  return false;
}

}  // namespace

bool LocaleMayMatter(const LocaleVariables& variables) {
  if (IsSet(variables.language) || IsSet(variables.locpath)) return true;
  // Each category is resolved by itself: LC_ALL=C hides a LANG of ja_JP.UTF-8 for both, while
  // LC_CTYPE=C hides it for LC_CTYPE only and the answer is still true.
  return !ShowsAsTheCLocale(CategoryLocale(variables, variables.lcCtype)) ||
         !ShowsAsTheCLocale(CategoryLocale(variables, variables.lcMessages));
}

// The gap from A0h to DFh holds the half-width katakana, A1h to DFh, which are single bytes.
bool IsLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string SjisToUtf8(std::string_view sjis) {
  std::string utf8;
  for (size_t pos = 0; pos < sjis.size();) {
    auto byte = static_cast<unsigned char>(sjis[pos]);
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
      ++pos;
      continue;
    }
    // A lead byte without a trail byte is looked up alone. In 81h 0Ah the line feed is therefore
    // not swallowed.
    size_t length = 1;
    if (IsLeadByte(byte) && pos + 1 < sjis.size() &&
        IsTrailByte(static_cast<unsigned char>(sjis[pos + 1]))) {
      length = 2;
    }
    utf8 += SjisCharacterToUtf8(sjis.substr(pos, length)).value_or("?");
    pos += length;
  }
  return utf8;
}

size_t Utf8CharacterLength(std::string_view text, size_t pos) {
  const Utf8Character c = DecodeUtf8(text, pos);
  return c.valid ? c.length : 0;
}

bool IsUtf8(std::string_view bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    const Utf8Character c = DecodeUtf8(bytes, pos);
    if (!c.valid) return false;
    pos += c.length;
  }
  return true;
}

// The result is built apart and moved at the end, so `sjis` keeps its old content when false is
// returned.
bool Utf8ToSjis(std::string_view utf8, std::string& sjis) {
  std::string result;
  for (size_t pos = 0; pos < utf8.size();) {
    Utf8Character c = DecodeUtf8(utf8, pos);
    if (!c.valid) return false;
    std::string_view raw = utf8.substr(pos, c.length);
    pos += c.length;
    if (c.codePoint < 0x80) {
      result += raw;
    } else if (auto converted = Utf8CharacterToSjis(raw)) {
      result += *converted;
    } else {
      return false;
    }
  }
  sjis = std::move(result);
  return true;
}

std::string SjisForCells(const Text& text, Charset nameEncoding) {
  std::string cells;
  for (const TextPiece& piece : text.pieces()) {
    if (piece.encoding == TextEncoding::kShiftJis) {
      cells += piece.bytes;
    } else {
      for (const ScreenCharacter& c : SystemCharacters(piece.bytes, nameEncoding)) cells += c.cells;
    }
  }
  return cells;
}

// On a UTF-8 system a Shift-JIS-only name between the "/" of a path is read as Shift-JIS and
// shown decoded.
std::vector<ScreenCharacter> SystemCharacters(std::string_view bytes, Charset nameEncoding) {
  if (nameEncoding == Charset::kShiftJis) return SjisSystemCharacters(bytes);
  std::vector<ScreenCharacter> characters;
  for (size_t start = 0; start < bytes.size();) {
    // Each name is judged by itself, because one path can hold names in both encodings. Without a
    // further "/" find gives npos, and the minimum makes it the end.
    const size_t end = std::min(bytes.find('/', start), bytes.size());
    const std::string_view name = bytes.substr(start, end - start);
    if (IsShiftJisOnly(name)) {
      for (ScreenCharacter& c : SjisSystemCharacters(name)) {
        // A "?" put in for a bad byte stays as it is. For the others `cells` holds the Shift-JIS
        // bytes, which a UTF-8 terminal could not show.
        if (c.shown != "?") c.shown = SjisToUtf8(c.cells);
        characters.push_back(std::move(c));
      }
    } else {
      for (ScreenCharacter& c : Utf8SystemCharacters(name)) characters.push_back(std::move(c));
    }
    // The "/" is added only where there was one, so the last name gets none and "//" keeps both.
    if (end < bytes.size()) characters.push_back({"/", "/"});
    start = end + 1;
  }
  return characters;
}

std::string ShownSjis(std::string_view sjisCharacter, Charset charset) {
  if (charset == Charset::kShiftJis) return std::string(sjisCharacter);
  return SjisToUtf8(sjisCharacter);
}

Text Sjis(std::string_view utf8) {
  std::string sjis;
  if (!Utf8ToSjis(utf8, sjis)) {
    // Thrown rather than replaced by "?", since the text is one of the program's own and not the
    // user's input.
    throw std::logic_error("program text without a Shift-JIS code: " + std::string(utf8));
  }
  return SjisBytes(std::move(sjis));
}

}  // namespace fmwiden
