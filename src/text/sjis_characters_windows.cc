#include "text/sjis_characters.h"

#include <windows.h>

#include <iterator>

#include "text/charset.h"

namespace fmwiden {
namespace {

constexpr UINT kCodePage932 = 932;

// Where code page 932 and the JIS tables of other systems give a double-byte code different
// characters, the JIS one is shown, as elsewhere: 8160h is the wave dash U+301C, not the
// fullwidth tilde. Both characters go back to the same code.
struct JisCharacter {
  unsigned char lead, trail;
  wchar_t jis, cp932;
};
constexpr JisCharacter kJisCharacters[] = {
    {0x81, 0x60, 0x301C, 0xFF5E},  // wave dash
    {0x81, 0x61, 0x2016, 0x2225},  // double vertical line
    {0x81, 0x7C, 0x2212, 0xFF0D},  // minus sign
    {0x81, 0x91, 0x00A2, 0xFFE0},  // cent sign
    {0x81, 0x92, 0x00A3, 0xFFE1},  // pound sign
    {0x81, 0xCA, 0x00AC, 0xFFE2},  // not sign
};

// Characters that code page 932 has no code for but the other systems' tables take as well: the em
// dash, for which 815Ch shows the horizontal bar.
struct ExtraCharacter {
  wchar_t character;
  unsigned char lead, trail;
};
constexpr ExtraCharacter kExtraCharacters[] = {
    {0x2014, 0x81, 0x5C},
};

// Single bytes that code page 932 gives a character of its own but Shift-JIS has none for.
bool IsUnassignedSingleByte(unsigned char byte) {
  return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

std::optional<std::string> WideToUtf8(const wchar_t* wide, int length) {
  char utf8[8];
  int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, utf8,
                                    static_cast<int>(sizeof utf8), nullptr, nullptr);
  if (written <= 0) return std::nullopt;
  return std::string(utf8, static_cast<size_t>(written));
}

}  // namespace

std::optional<std::string> SjisCharacterToUtf8(std::string_view character) {
  if (character.empty() || character.size() > 2) return std::nullopt;
  auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && (IsLeadByte(lead) || IsUnassignedSingleByte(lead)))
    return std::nullopt;
  if (character.size() == 2) {
    auto trail = static_cast<unsigned char>(character[1]);
    for (const JisCharacter& c : kJisCharacters) {
      if (c.lead == lead && c.trail == trail) return WideToUtf8(&c.jis, 1);
    }
  }
  wchar_t wide[2];
  int length = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, character.data(),
                                   static_cast<int>(character.size()), wide,
                                   static_cast<int>(std::size(wide)));
  if (length != 1) return std::nullopt;
  return WideToUtf8(wide, length);
}

std::optional<std::string> Utf8CharacterToSjis(std::string_view character) {
  wchar_t wide[2];
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(),
                                   static_cast<int>(character.size()), wide,
                                   static_cast<int>(std::size(wide)));
  if (length != 1) return std::nullopt;
  for (const JisCharacter& c : kJisCharacters) {
    if (c.jis == wide[0] || c.cp932 == wide[0]) {
      return std::string{static_cast<char>(c.lead), static_cast<char>(c.trail)};
    }
  }
  for (const ExtraCharacter& c : kExtraCharacters) {
    if (c.character == wide[0]) {
      return std::string{static_cast<char>(c.lead), static_cast<char>(c.trail)};
    }
  }
  char sjis[4];
  BOOL usedDefault = FALSE;
  int written = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide, length, sjis,
                                    static_cast<int>(sizeof sjis), nullptr, &usedDefault);
  if (written <= 0 || usedDefault) return std::nullopt;
  // The yen sign and the overline would come back as "\" and "~"; the bytes that Shift-JIS leaves
  // unassigned are no characters.
  if (written == 1 && (static_cast<unsigned char>(sjis[0]) < 0x80 ||
                       IsUnassignedSingleByte(static_cast<unsigned char>(sjis[0])))) {
    return std::nullopt;
  }
  return std::string(sjis, static_cast<size_t>(written));
}

}  // namespace fmwiden
