// Every option letter, once: its grammar, whether its argument is a path, what it sets and its
// line in --help. The parser (option_parser.h), the checker (option_check.h), the file system's
// rule of what is a path (FileSystem::IsSlashPath), --help and the tests read it; a new letter is
// a row here, its setter in option_table.cc and its entries in the documents.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/conversion_settings.h"
#include "settings/option_parser.h"

namespace fmwiden {

enum class OptionGrammar : uint8_t {
  kNumbers,        // n1,n2,n3: at most three entries of at most three digits; entries may be empty
  kSignedNumbers,  // the same, with signs
  kChannels,       // at most three of 1-6, A-C (either case), commas between
  kVoicePairs,     // s-f,s-f,...: voice numbers of at most three digits
  kPath,           // the rest of the token, a path
  kFlag,           // nothing after the letter but its tail
};

// What a setter is given: the whole token and what follows its letter.
struct OptionApplying {
  std::string_view token;
  std::string_view argument;
  ConversionSettings& settings;
  const SettingsServices& services;
  ResponseFileReading& reading;
};

struct OptionLetter {
  char letter;            // in upper case; typed in either
  std::string_view tail;  // what a flag is written with after its letter: the "M" of /NM
  OptionGrammar grammar;
  // Applies the token. A flag's setter runs when the token begins with the flag's letter and tail,
  // whatever follows (the checker tells of the rest).
  OptionOutcome (*apply)(const OptionApplying& option);
  // Its line in the English part of --help, "\n" before each further line; empty where the
  // original usage text lists the option.
  std::string_view help = {};

  // As the user writes it: "/D", "/NM".
  std::string Name() const {
    std::string name{'/', letter};
    name += tail;
    return name;
  }
  bool TakesPath() const { return grammar == OptionGrammar::kPath; }
};

// In the order of the original usage text, then the others.
std::span<const OptionLetter> OptionLetters();
// The row of a letter typed in either case; nullptr where it names no option.
const OptionLetter* FindOptionLetter(char letter);

}  // namespace fmwiden
