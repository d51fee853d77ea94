// What every fuzz target shares: the input taken apart from the front, the check of a property
// that must hold for every input, and the entry point (fuzz_entry.cc) that hands each input to the
// target's FuzzOneInput.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "text/charset.h"

namespace fmwiden::fuzz {

// The choices a target makes are the input's first bytes, one byte each (0 once the input is used
// up); the rest is the data under test.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : bytes_(data, size) {}

  uint8_t Byte() {
    if (bytes_.empty()) return 0;
    uint8_t byte = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return byte;
  }
  std::span<const uint8_t> Rest() {
    std::span<const uint8_t> rest = bytes_;
    bytes_ = {};
    return rest;
  }
  std::string_view RestAsText() {
    std::span<const uint8_t> rest = Rest();
    return {reinterpret_cast<const char*>(rest.data()), rest.size()};
  }

 private:
  std::span<const uint8_t> bytes_;
};

// A choice byte's bit 0: the names of the system under test in Shift-JIS or in UTF-8.
inline Charset NameEncodingOf(uint8_t choices) {
  return choices & 1 ? Charset::kShiftJis : Charset::kUtf8;
}

// Defined by each target: checks its properties on one input.
void FuzzOneInput(FuzzInput& in);

[[noreturn]] inline void PropertyFailed(const char* property, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
  std::abort();
}

}  // namespace fmwiden::fuzz

// Stops the fuzzer, which then saves the input that broke the property.
#define FUZZ_CHECK(property) \
  ((property) ? (void)0 : ::fmwiden::fuzz::PropertyFailed(#property, __FILE__, __LINE__))
