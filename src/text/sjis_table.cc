/*
 * Answers lookups in both directions between Shift-JIS codes and characters by binary search over
 * constant arrays. The included list is in code order, and a second array with the same entries in
 * character order is worked out from it while compiling. Both searches depend on their array's
 * order.
 */
#include "text/sjis_table.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace fmwiden {
namespace {

constexpr SjisTableEntry kByCode[] = {
#include "sjis_table.inc"  // beside this file: made by tests/tools/sjis_table.cc
};

constexpr auto kByCharacter = [] {
  std::array<SjisTableEntry, std::size(kByCode)> entries{};
  std::copy(std::begin(kByCode), std::end(kByCode), entries.begin());
  std::sort(entries.begin(), entries.end(),
            [](const SjisTableEntry& a, const SjisTableEntry& b) { return a.unicode < b.unicode; });
  return entries;
}();

static_assert(std::is_sorted(std::begin(kByCode), std::end(kByCode),
                             [](const SjisTableEntry& a, const SjisTableEntry& b) {
                               return a.sjis < b.sjis;
                             }),
              "sjis_table.inc lists the codes in order");

}  // namespace

std::span<const SjisTableEntry> SjisTable() {
  return kByCode;
}

std::optional<char16_t> TableCharacterOf(uint16_t sjis) {
  const auto found = std::lower_bound(
      std::begin(kByCode), std::end(kByCode), sjis,
      [](const SjisTableEntry& entry, uint16_t code) { return entry.sjis < code; });
  // lower_bound stops at the first code not below the one asked for, which may be a later one, so
  // the entry has to be compared as well.
  if (found == std::end(kByCode) || found->sjis != sjis) return std::nullopt;
  return found->unicode;
}

// The wide parameter matters: U+1F600 is compared whole and finds nothing, where cut to 16 bits it
// would be looked up as U+F600.
std::optional<uint16_t> TableCodeOf(char32_t unicode) {
  const auto found = std::lower_bound(
      kByCharacter.begin(), kByCharacter.end(), unicode,
      [](const SjisTableEntry& entry, char32_t character) { return entry.unicode < character; });
  if (found == kByCharacter.end() || found->unicode != unicode) return std::nullopt;
  return found->sjis;
}

}  // namespace fmwiden
