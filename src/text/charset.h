// Conversions between the program's Shift-JIS texts, the PC-98 cell codes of the text screen and
// the encoding of this system (its locale: UTF-8, or a Shift-JIS codeset). Each character is
// converted by this platform's tables (sjis_characters.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace fmwiden {

// The encoding of the terminal and of file names: UTF-8 unless the locale's codeset is a
// Shift-JIS one.
enum class Charset : unsigned char { kUtf8, kShiftJis };

// Charset for a codeset name as nl_langinfo(CODESET) reports it.
Charset CharsetForCodeset(std::string_view codeset);

// The environment variables that choose the system's locale (nothing for one that is not set).
struct LocaleVariables {
  const char* lcAll = nullptr;
  const char* lcCtype = nullptr;
  const char* lcMessages = nullptr;
  const char* lang = nullptr;
  const char* language = nullptr;  // gettext's list of languages for the system's error texts
  const char* locpath = nullptr;   // a folder of locales of one's own
};

// Whether loading the locale these variables name could change anything the program takes from
// it (the encoding of names and texts, the language of the system's error texts). It cannot when
// both LC_CTYPE and LC_MESSAGES come out as the C locale (nothing set, "C", "POSIX") or as
// C.UTF-8: texts in UTF-8 and the system's error texts in English either way, so that a run
// spares reading the locale's files. LANGUAGE and LOCPATH, which could bring translations or a
// C.UTF-8 of their own, make it worth loading.
bool LocaleMayMatter(const LocaleVariables& variables);

// Shift-JIS to UTF-8. ASCII passes unchanged (so "\" stays a backslash and "~" a tilde);
// 8160h becomes U+301C. A byte sequence without a character becomes "?".
std::string SjisToUtf8(std::string_view sjis);

// True for a byte that begins a double-byte Shift-JIS character.
bool IsLeadByte(uint8_t byte);

// True when the bytes are UTF-8 throughout: no overlong form, surrogate or code beyond U+10FFFF,
// nothing cut off.
bool IsUtf8(std::string_view bytes);

// The length in bytes of the UTF-8 character at pos (1 for ASCII), or 0 where the bytes there
// are no character by the rule of IsUtf8.
size_t Utf8CharacterLength(std::string_view text, size_t pos);

// UTF-8 to Shift-JIS; nothing when a character has no Shift-JIS code.
bool Utf8ToSjis(std::string_view utf8, std::string& sjis);

// A program text written in UTF-8 in the source, held as Shift-JIS. ASCII bytes (escape
// sequences, CR, LF) pass unchanged. A character without a Shift-JIS code is a fault of the
// program and throws std::logic_error.
Text Sjis(std::string_view utf8);

// Shift-JIS bytes for the cells of the text screen: Shift-JIS pieces as they are, pieces from
// this system converted from nameEncoding, a character without a PC-98 code becoming "?" and
// control characters "?" as well.
std::string SjisForCells(const Text& text, Charset nameEncoding);

}  // namespace fmwiden
