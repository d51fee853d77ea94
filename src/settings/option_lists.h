// The argument grammars of the list options: what follows the letter of /D, /E, /V, /T and /S.
// Each reads one argument and changes only the fields it names; malformed entries change nothing
// unless their list passes a value on.
#pragma once

#include <string_view>

#include "settings/conversion_settings.h"

namespace fmwiden {

// The characters of option text: ASCII digits, and letters read in upper case.
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline char UpperCaseLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Numbers n1,n2,n3 for FM4, FM5 and FM6. An entry passes its value on to the targets after it.
void ApplyDetuneList(std::string_view argument, ConversionSettings& settings);
void ApplyDelayList(std::string_view argument, ConversionSettings& settings);
void ApplyVolumeList(std::string_view argument, ConversionSettings& settings);

// Sources c1,c2,c3 for FM4, FM5 and FM6: digits 1..6, or A..C for an SSG part in its kill form.
void ApplyChannelList(std::string_view argument, ConversionSettings& settings);

// Pairs s-f: SSG voice s is played with FM voice f.
void ApplyVoicePairs(std::string_view argument, ConversionSettings& settings);

}  // namespace fmwiden
