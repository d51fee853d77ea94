// The Shift-JIS characters the program itself shows, held in the program: every character of its
// texts (the translations' msgids are all of them, and the translations themselves), and with them
// the whole of the JIS rows 1 to 8 (symbols, digits and Latin letters, kana, Greek, Cyrillic, box
// drawing) and the half-width katakana. A message is then shown without a conversion module of the
// system loaded; every other character goes to the system's tables. Each entry is what those
// tables give both ways (sjis_table.inc is made by tests/tools/sjis_table.cc from iconv and
// po/*.po; the tests hold it to that).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace fmwiden {

struct SjisTableEntry {
  uint16_t sjis;     // a single byte (A1h to DFh), or the lead byte times 256 and the trail byte
  char16_t unicode;  // the character it stands for, and whose code it is
};

// The entries, in the order of their codes.
std::span<const SjisTableEntry> SjisTable();

// The character of a code, and the code of a character; nothing where the table has no entry.
std::optional<char16_t> TableCharacterOf(uint16_t sjis);
std::optional<uint16_t> TableCodeOf(char32_t unicode);

}  // namespace fmwiden
