// The entry point libFuzzer calls for every input, the same for every target.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fmwiden::fuzz::FuzzInput in(data, size);
  fmwiden::fuzz::FuzzOneInput(in);
  return 0;
}
