// The argument grammars of the list options: what follows the letter of /D, /E, /V, /T and /S.
// Each reads one argument and changes only the fields it names; malformed entries change nothing
// unless their list passes a value on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/conversion_settings.h"

namespace fmwiden {

// The characters of option text: ASCII digits, and letters read in upper case.
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline char UpperCaseLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// Whether text begins with letters (upper case), written in either case.
inline bool StartsWithLetters(std::string_view text, std::string_view letters) {
  if (text.size() < letters.size()) return false;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (UpperCaseLetter(text[i]) != letters[i]) return false;
  }
  return true;
}

// A value that its field could not hold as written, and what the field took instead: a number
// wrapped into a byte, or a delay cut to its first two digits.
struct ValueChange {
  std::string written;  // as the option gives it: "200", "-200", "100"
  int taken = 0;
  int lowest = 0;
  int highest = 0;
  bool operator==(const ValueChange&) const = default;
};
using ValueChanges = std::vector<ValueChange>;

// Numbers n1,n2,n3 for FM4, FM5 and FM6. An entry passes its value on to the targets after it.
// Each returns the values it changed on their way into the settings.
ValueChanges ApplyDetuneList(std::string_view argument, ConversionSettings& settings);
ValueChanges ApplyDelayList(std::string_view argument, ConversionSettings& settings);
ValueChanges ApplyVolumeList(std::string_view argument, ConversionSettings& settings);

// Sources c1,c2,c3 for FM4, FM5 and FM6: digits 1..6, or A..C for an SSG part in its kill form.
void ApplyChannelList(std::string_view argument, ConversionSettings& settings);

// Pairs s-f: SSG voice s is played with FM voice f. Returns the voice numbers it wrapped.
ValueChanges ApplyVoicePairs(std::string_view argument, ConversionSettings& settings);

}  // namespace fmwiden
