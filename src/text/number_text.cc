#include "text/number_text.h"

#include <cstdlib>

namespace fmwiden {
namespace {

// Width characters, the digits of value right-aligned (its lowest width digits when it has more);
// returns the index of the leftmost digit.
int PlaceDigits(std::string& text, unsigned value, int width) {
  text.assign(static_cast<size_t>(width), ' ');
  int pos = width;
  do {
    text[static_cast<size_t>(--pos)] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && pos > 0);
  return pos;
}

unsigned Magnitude(int16_t value) {
  return static_cast<unsigned>(std::abs(static_cast<int>(value)));
}

}  // namespace

std::string FormatUnsigned(uint16_t value, int width) {
  std::string text;
  PlaceDigits(text, value, width);
  return text;
}

std::string FormatSigned(int16_t value, int width) {
  std::string text;
  int first = PlaceDigits(text, Magnitude(value), width);
  if (value < 0 && first > 0) text[static_cast<size_t>(first - 1)] = '-';
  return text;
}

std::string FormatWithSign(int16_t value, int width) {
  std::string text;
  PlaceDigits(text, Magnitude(value), width);
  if (value > 0) text[0] = '+';
  if (value < 0) text[0] = '-';
  return text;
}

}  // namespace fmwiden
