/*
 * Pins the exact column output of three number formatters, comparing each finished string with a
 * literal, so padding blanks count too.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

namespace fmwiden {
namespace {

TEST(NumberTextTest, FixedWidthTexts) {
  // Numbers too wide lose their leading digits: 1234 in 3 columns gives "234". FormatWithSign
  // keeps the first column for the sign, blank for 0, so 1000 in 4 gives "+000".
  struct Case {
    std::string text, expected;
  } cases[] = {
      {FormatUnsigned(0, 3), "  0"},     {FormatUnsigned(990, 3), "990"},
      {FormatUnsigned(1234, 3), "234"},  {FormatUnsigned(65535, 6), " 65535"},
      {FormatSigned(-5, 3), " -5"},      {FormatSigned(100, 3), "100"},
      {FormatSigned(-128, 4), "-128"},   {FormatSigned(7, 1), "7"},
      {FormatSigned(0, 2), " 0"},        {FormatSigned(-32768, 6), "-32768"},
      {FormatWithSign(5, 4), "+  5"},    {FormatWithSign(-12, 4), "- 12"},
      {FormatWithSign(-4, 4), "-  4"},   {FormatWithSign(0, 4), "   0"},
      {FormatWithSign(127, 4), "+127"},  {FormatWithSign(-128, 4), "-128"},
      {FormatWithSign(1000, 4), "+000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace fmwiden
