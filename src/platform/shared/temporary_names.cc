/*
 * Makes, recognises and sweeps up temporary file names. Next hashes a running count under the
 * run's key and prints it as fixed-width hex between prefix and suffix; IsTemporaryName tests for
 * that same shape, so the two must change together. The sweep offers the folder just the names of
 * the written kind.
 */
#include "platform/shared/temporary_names.h"

#include <algorithm>
#include <cstdio>

namespace fmwiden {
namespace {

constexpr std::string_view kPrefix = ".fmwiden-";

// bits must lie between 1 and 63: 0 or 64 would shift by the full width, which is undefined.
uint64_t RotateLeft(uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

// SipHash-2-4 of one word: names that another process cannot foretell from the ones it saw.
uint64_t KeyedHash(const uint64_t key[2], uint64_t word) {
  uint64_t v0 = 0x736f6d6570736575ULL ^ key[0], v1 = 0x646f72616e646f6dULL ^ key[1];
  uint64_t v2 = 0x6c7967656e657261ULL ^ key[0], v3 = 0x7465646279746573ULL ^ key[1];
  const auto round = [&] {
    v0 += v1, v1 = RotateLeft(v1, 13), v1 ^= v0, v0 = RotateLeft(v0, 32);
    v2 += v3, v3 = RotateLeft(v3, 16), v3 ^= v2;
    v0 += v3, v3 = RotateLeft(v3, 21), v3 ^= v0;
    v2 += v1, v1 = RotateLeft(v1, 17), v1 ^= v2, v2 = RotateLeft(v2, 32);
  };
  const auto compress = [&](uint64_t m) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  };
  compress(word);
  // The closing block carries the message length in its top byte: 8 bytes, with none left over.
  compress(uint64_t{8} << 56);
  v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

std::string_view Suffix(TemporaryKind kind) {
  return kind == TemporaryKind::kWritten ? ".tmp" : ".swp";
}

}  // namespace

std::string TemporaryNames::Next(TemporaryKind kind) {
  const std::string_view suffix = Suffix(kind);
  char name[48];
  // 9 + 16 + 4 characters and the terminator take 30 of the 48 bytes.
  std::snprintf(name, sizeof name, "%.*s%016llx%.*s", static_cast<int>(kPrefix.size()),
                kPrefix.data(), static_cast<unsigned long long>(KeyedHash(key_, sequence_++)),
                static_cast<int>(suffix.size()), suffix.data());
  return name;
}

bool IsTemporaryName(std::string_view name, TemporaryKind kind) {
  const std::string_view suffix = Suffix(kind);
  if (!name.starts_with(kPrefix) || !name.ends_with(suffix)) return false;
  // The prefix ends in '-', which neither suffix holds, so the two cannot overlap and both cuts
  // stay inside name.
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(suffix.size());
  return name.size() == 16 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void RemoveDeadTemporaries(TemporaryFolder& folder) {
  folder.ForEachName([&](const std::string& name) {
    if (IsTemporaryName(name, TemporaryKind::kWritten)) folder.RemoveIfUnheld(name);
  });
}

}  // namespace fmwiden
