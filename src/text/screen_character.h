// Characters on their way to the cells and to the terminal: what a cell holds for a character
// (Shift-JIS bytes) and what the terminal is sent to show it (bytes in the terminal's charset).
// The console model and the text-screen writers of this room share these rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/charset.h"

namespace fmwiden {

struct ScreenCharacter {
  // Shift-JIS bytes for the cells: one or two bytes, one cell each byte ("??" for a wide
  // character without a Shift-JIS code, which keeps its two columns).
  std::string cells;
  // The bytes that show the character in the terminal's charset.
  std::string shown;
  bool operator==(const ScreenCharacter&) const = default;
};

// Splits a name or message from this system, encoded in `names`, into characters. A character
// without a Shift-JIS code keeps its own bytes for the terminal and shows "?" in the cells;
// control and format characters, zero-width marks and bytes that form no character become "?"
// in both, so that a file name can never inject a terminal sequence.
std::vector<ScreenCharacter> SystemCharacters(std::string_view bytes, Charset nameEncoding);

// The bytes that show one Shift-JIS character (one byte, or a lead byte and its trail byte) in
// `charset`: "?" when it has no character there.
std::string ShownSjis(std::string_view sjisCharacter, Charset charset);

// True for a trail byte that can follow a lead byte in a real double-byte character.
bool IsTrailByte(unsigned char byte);

}  // namespace fmwiden
