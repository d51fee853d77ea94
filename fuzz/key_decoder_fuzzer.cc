// Keyboard bytes of any kind decoded into keys: escape sequences, UTF-8 and Shift-JIS characters,
// sequences cut off. Every input gives keys (at most one a byte, a break for every 03h byte) and
// leaves nothing waiting once it has ended; the same bytes arriving in several reads give the
// same keys as in one, also with a quiet pause between two reads where no ESC waits. Where one
// waits, the pause ends what waits as the end of the input would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "screen/key_decoder.h"
#include "screen/keyboard.h"

namespace fmwiden::fuzz {
namespace {

std::vector<Key> TakeKeys(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.TakeKey()) keys.push_back(*key);
  return keys;
}

std::vector<Key> DecodeWhole(std::span<const uint8_t> bytes, KeySource source) {
  KeyDecoder decoder(source);
  for (uint8_t byte : bytes) decoder.Feed(byte);
  decoder.InputEnded();
  FUZZ_CHECK(!decoder.WaitingForMore());
  return TakeKeys(decoder);
}

// The reads' lengths (1 to 8 bytes) and whether the input was quiet after each, from a seed.
struct Reads {
  explicit Reads(uint8_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 16;
  }
  uint32_t state_;
};

}  // namespace

void FuzzOneInput(FuzzInput& in) {
  const uint8_t choices = in.Byte();
  const KeySource source = choices & 1 ? KeySource::kPipe : KeySource::kTerminal;
  // Bit 1: quiet pauses between reads, where the reader calls NothingInTime.
  const bool pauses = choices & 2;
  Reads reads(in.Byte());
  const std::span<const uint8_t> bytes = in.Rest();

  const std::vector<Key> whole = DecodeWhole(bytes, source);
  FUZZ_CHECK(whole.size() <= bytes.size());
  size_t breakBytes = 0;
  for (uint8_t byte : bytes) breakBytes += byte == 0x03;
  size_t breakKeys = 0;
  for (const Key& key : whole) breakKeys += key.scan == scan::kBreak;
  FUZZ_CHECK(breakKeys == breakBytes);

  // The same bytes in reads. A pause where nothing waits changes nothing; one where an ESC or a
  // sequence waits is looked at apart: the keys up to it are those of the bytes so far ended.
  KeyDecoder decoder(source);
  std::vector<Key> keys;
  size_t at = 0;
  bool waitedOut = false;
  while (at < bytes.size()) {
    const size_t length = std::min<size_t>(1 + reads.Next() % 8, bytes.size() - at);
    for (uint8_t byte : bytes.subspan(at, length)) decoder.Feed(byte);
    at += length;
    if (!pauses || reads.Next() % 2 == 0 || at == bytes.size()) continue;
    const bool waiting = decoder.WaitingForMore();
    decoder.NothingInTime();
    FUZZ_CHECK(!decoder.WaitingForMore());
    if (!waiting || waitedOut) continue;
    // The first pause that ends a waiting ESC: up to it the keys are those of the input ended
    // there; after it the whole is no longer what the bytes give at once.
    std::vector<Key> sofar = keys;
    for (const Key& key : TakeKeys(decoder)) sofar.push_back(key);
    FUZZ_CHECK(sofar == DecodeWhole(bytes.first(at), source));
    keys = sofar;
    waitedOut = true;
  }
  decoder.InputEnded();
  FUZZ_CHECK(!decoder.WaitingForMore());
  for (const Key& key : TakeKeys(decoder)) keys.push_back(key);
  if (!waitedOut) FUZZ_CHECK(keys == whole);
  FUZZ_CHECK(keys.size() <= bytes.size());
}

}  // namespace fmwiden::fuzz
