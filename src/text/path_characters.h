// Walking names and paths character by character in the encoding of this system's names. In a
// Shift-JIS charset a lead byte takes the byte after it along untested, so a second byte that
// looks like "\" or an ASCII letter is neither a separator nor a letter; in UTF-8 a character is
// its first byte and the continuation bytes after it (UTF-8 never puts ASCII bytes inside one).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/charset.h"

namespace fmwiden {

// True for bytes that are not UTF-8 but are Shift-JIS throughout: a name (a file named on a PC-98
// and copied from its disk) or a whole text written there, "/" and line ends included.
bool IsShiftJisOnly(std::string_view bytes);

// The encoding in which the characters of the name that holds text[pos] (the bytes between the
// "/" before and after it) are read: Shift-JIS for a Shift-JIS-only name on a UTF-8 system, else
// the system's.
Charset EncodingOfNameAt(std::string_view text, size_t pos, Charset nameEncoding);

// The byte count of the character that begins at text[pos] (pos < text.size()), in the encoding
// of its name (EncodingOfNameAt); a lead byte at the very end stands alone. For one character: a
// loop over the characters of a text measures them with PathCharacters.
size_t CharacterLength(std::string_view text, size_t pos, Charset nameEncoding);

// The characters of one text measured one after another: the encoding of each name in it is
// decided once, when a character of it first needs it, rather than again for every character.
class PathCharacters {
 public:
  PathCharacters(std::string_view text, Charset nameEncoding)
      : text_(text), nameEncoding_(nameEncoding) {}
  // As EncodingOfNameAt and CharacterLength.
  Charset EncodingAt(size_t pos);
  size_t LengthAt(size_t pos);

 private:
  std::string_view text_;
  Charset nameEncoding_;
  size_t nameStart_ = 0;  // the name decided last, and its encoding
  size_t nameEnd_ = 0;
  Charset encoding_ = Charset::kUtf8;
};

// The byte count of the combining marks of UTF-8 text that stand at pos (the accent of a
// decomposed é, the voicing mark of a decomposed が): 0 where none does.
size_t CombiningMarksLength(std::string_view text, size_t pos);

// True when a and b are one character each and the same, ASCII letters without regard to case.
bool SameCharacterIgnoringCase(std::string_view a, std::string_view b);

bool SameNameIgnoringCase(std::string_view a, std::string_view b, Charset nameEncoding);

// The name with its ASCII letters upper-cased where they stand as characters of their own: the
// second byte of a double-byte character may look like a letter, but it is none. Two names are one
// without regard to case exactly when these are equal.
std::string UpperCasedName(std::string_view name, Charset nameEncoding);

// The non-empty components between the separators of path.
std::vector<std::string_view> PathComponents(std::string_view path, Charset nameEncoding);

// The non-empty components between the "/" of a native path (paths.h).
std::vector<std::string_view> NativeComponents(std::string_view path);

// Whether the UTF-8 character is a bidirectional control (U+202A to U+202E, U+2066 to U+2069),
// which shows the text after it in another order.
bool IsBidiControl(std::string_view character);

// The bytes as text for the terminal and logs of this system, as the screen shows them: every
// control character (C0, DEL and C1) and, in UTF-8, every bidirectional control written as an
// escape ("\e", "\x07", "\u009b", "\u202e"), so that a name can only ever show as text, in its
// own order. On a UTF-8 system a Shift-JIS-only name between "/" is decoded, and a byte that is
// still no character is escaped ("\x9b"): the text is UTF-8 throughout.
std::string EscapedControls(std::string_view bytes, Charset nameEncoding);

// The path with each Shift-JIS-only name between "/" decoded to UTF-8, a character without a
// UTF-8 form becoming undecodable; the other names as they are.
std::string DecodedShiftJisNames(std::string_view path, std::string_view undecodable);

// How a UTF-8 system spells a path typed in Shift-JIS (in a response file written on a PC-98):
// its Shift-JIS-only names decoded. None on a Shift-JIS system, for a path without such a name,
// or when a character of one has no UTF-8 form.
std::optional<std::string> Utf8SpellingOfShiftJisNames(std::string_view path, Charset nameEncoding);

// True when the last character of path is a separator.
bool EndsWithSeparator(std::string_view path, Charset nameEncoding);

}  // namespace fmwiden
