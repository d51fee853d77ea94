// The JSON reader of the report tests: they rely on it to refuse what is not JSON.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/json.h"

namespace fmwiden::testing {
namespace {

TEST(JsonReader, ReadsValuesAndEscapes) {
  const Json value = ParseJson(
      R"( {"a":[1,-20,true,false,null],"s":"q\"\\\/\n\u00e9\ud83c\udfb5","o":{},"e":[],"f":1.5e3} )");
  EXPECT_EQ(value["a"][1].Int(), -20);
  EXPECT_TRUE(value["a"][2].Boolean());
  EXPECT_TRUE(value["a"][4].IsNull());
  EXPECT_EQ(value["s"].String(), "q\"\\/\n\xC3\xA9\xF0\x9F\x8E\xB5");
  EXPECT_TRUE(value["o"].Members().empty());
  EXPECT_EQ(value["f"].type(), Json::Type::kNumber);
  // 1.5e3 equals the whole number 1500, yet Int() throws instead of converting it.
  EXPECT_THROW(value["f"].Int(), std::runtime_error);
  // An absent key throws, so it cannot pass for a null value.
  EXPECT_THROW(value["missing"], std::runtime_error);
}

TEST(JsonReader, RefusesWhatIsNotJson) {
  for (const char* text : {"", "{", "{\"a\":1,}", "[1,]", "{\"a\":1 \"b\":2}", "{a:1}", "'a'",
                           "\"tab\there\"", "\"\\x41\"", "\"\\ud800\"", "01", "1.", "-", "tru",
                           "{\"a\":1}{}", "{\"a\":1,\"a\":2}", "\"open"}) {
    EXPECT_THROW(ParseJson(text), std::runtime_error) << text;
  }
}

}  // namespace
}  // namespace fmwiden::testing
