// Fixed-width number texts for the editor and the response file.
#pragma once

#include <cstdint>
#include <string>

namespace fmwiden {

std::string FormatUnsigned(uint16_t value, int width);
std::string FormatSigned(int16_t value, int width);
std::string FormatWithSign(int16_t value, int width);

}  // namespace fmwiden
