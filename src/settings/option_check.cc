/*
 * Judges how option tokens are written, without touching any settings. FaultOf finds the option by
 * its letter and tests the argument against that option's grammar, and OptionFaultWarning puts the
 * result into words. SplitLists works apart from them and remembers the list option before a word,
 * so it has to see the words one by one in their order.
 */
#include "settings/option_check.h"

#include <algorithm>
#include <vector>

#include "settings/option_lists.h"
#include "settings/option_table.h"

namespace fmwiden {
namespace {

constexpr size_t kListEntries = 3;

// Empty parts are kept: "10,,20" gives "10", "" and "20", and an empty text gives one empty part.
// The parts are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

size_t Digits(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), IsDigit));
}

// n1,n2,n3: at most three entries of digits (and, for the detune, signs); an entry may be empty.
bool ReadsAsNumberList(std::string_view argument, size_t maxDigits, bool signs) {
  const std::vector<std::string_view> entries = Split(argument, ',');
  if (entries.size() > kListEntries) return false;
  for (std::string_view entry : entries) {
    for (char c : entry) {
      // Signs may stand anywhere in an entry and more than once, since the detune list takes the
      // last one.
      if (!IsDigit(c) && !(signs && (c == '+' || c == '-'))) return false;
    }
    // Signs do not count towards the limit: "-100" has four characters but three digits.
    if (Digits(entry) > maxDigits) return false;
  }
  return true;
}

// Commas are skipped, not needed, just as when the list is applied: "12A" reads like "1,2,A",
// while "1234" fails at its fourth source.
bool ReadsAsChannelList(std::string_view argument) {
  size_t entries = 0;
  for (char c : argument) {
    if (c == ',') continue;
    const bool source = (c >= '1' && c <= '6') || (c >= 'A' && c <= 'C') || (c >= 'a' && c <= 'c');
    if (!source || ++entries > kListEntries) return false;
  }
  return true;
}

// Only the form is tested: 999 passes here, and its wrapping is reported when the pairs are
// applied.
bool ReadsAsVoiceNumber(std::string_view text) {
  return !text.empty() && text.size() <= 3 && Digits(text) == text.size();
}

bool ReadsAsVoicePairs(std::string_view argument) {
  // Split would turn an empty argument into one empty pair, which has no "-" and would fail.
  if (argument.empty()) return true;
  for (std::string_view pair : Split(argument, ',')) {
    const size_t dash = pair.find('-');
    if (dash == std::string_view::npos) return false;
    // The split is at the first "-", so in "1-2-3" the second half is "2-3" and fails as a number.
    if (!ReadsAsVoiceNumber(pair.substr(0, dash)) || !ReadsAsVoiceNumber(pair.substr(dash + 1))) {
      return false;
    }
  }
  return true;
}

}  // namespace

OptionFault FaultOf(std::string_view token) {
  if (token.size() < 2) return OptionFault::kNoOption;
  const OptionLetter* option = FindOptionLetter(token[1]);
  if (option == nullptr) return OptionFault::kNoOption;
  const std::string_view argument = token.substr(2);
  bool fine = true;
  switch (option->grammar) {
    case OptionGrammar::kNumbers:
      // A third digit of /E is cut, which its own warning says.
      fine = ReadsAsNumberList(argument, 3, false);
      break;
    case OptionGrammar::kSignedNumbers:
      fine = ReadsAsNumberList(argument, 3, true);
      break;
    case OptionGrammar::kChannels:
      fine = ReadsAsChannelList(argument);
      break;
    case OptionGrammar::kVoicePairs:
      fine = ReadsAsVoicePairs(argument);
      break;
    case OptionGrammar::kPath:
      break;
    case OptionGrammar::kFlag:
      // A letter without the rest of its flag's name is no option: /N is not /NM.
      if (!StartsWithLetters(argument, option->tail)) return OptionFault::kNoOption;
      // Surplus characters make a flag malformed, not unknown: "/NMX" still starts with its whole
      // name and is applied.
      fine = argument.size() == option->tail.size();
      break;
  }
  return fine ? OptionFault::kNone : OptionFault::kMalformed;
}

std::string SplitLists::Next(std::string_view token) {
  // At least one digit is required, so a lone "-" or "," is no piece.
  const bool piece = !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
    return IsDigit(c) || c == '-' || c == ',';
  }) && Digits(token) > 0;
  if (!list_.empty() && piece) {
    // Joined before the message is built, because the message quotes the whole list: after /D-4,
    // the word -4 makes it "/D-4,-4", and a further -4 extends that.
    list_ += ",";
    list_ += token;
    return std::string(token) + " is no value of " + list_.substr(0, list_.rfind(',')) +
           ": PowerShell splits an unquoted " + list_ + " at its commas; write '" + list_ + "'";
  }
  const OptionLetter* option = token.size() >= 2 && (token[0] == '/' || token[0] == '-')
                                   ? FindOptionLetter(token[1])
                                   : nullptr;
  const bool listOption = option != nullptr && option->grammar != OptionGrammar::kPath &&
                          option->grammar != OptionGrammar::kFlag;
  // Any word that is no list option ends the list, so a number after a file name draws no warning.
  list_ = listOption ? std::string(token) : std::string();
  return {};
}

std::string OptionFaultWarning(std::string_view token, OptionFault fault) {
  const std::string shown(token);
  switch (fault) {
    case OptionFault::kNone:
      return {};
    case OptionFault::kNoOption:
      return shown + " is no option; ignored";
    case OptionFault::kMalformed:
      return shown + " is malformed; what does not fit the option is ignored";
  }
  return {};
}

}  // namespace fmwiden
