// One character between Shift-JIS and UTF-8, as this system's conversion tables give it. Each
// platform folder has its own (iconv, or the code page 932 of Windows); both give the same
// characters, so a message or a file name shows alike everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fmwiden {

// One Shift-JIS character (one byte, or a lead and a trail byte) to UTF-8; 8160h is U+301C.
// Nothing when the bytes have no character.
std::optional<std::string> SjisCharacterToUtf8(std::string_view character);

// One UTF-8 character (not ASCII) to Shift-JIS. Nothing when it has no double-byte or katakana
// code: the yen sign and the overline, which the tables put on 5Ch and 7Eh, have none here,
// since those bytes show as "\" and "~".
std::optional<std::string> Utf8CharacterToSjis(std::string_view character);

}  // namespace fmwiden
