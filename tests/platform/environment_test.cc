/*
 * Checks two lookups in a list of NAME=value entries, one ignoring the case of the name and
 * upper-casing the value, the other taking both exactly as spelled. In both the first match wins,
 * an entry without "=" is passed over, and the value runs from the first "=" to the end.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

namespace fmwiden {
namespace {

TEST(UpperCasedEnvValueTest, FirstEntryWithTheWholeNameGivesItsValueUpperCased) {
  struct Case {
    std::vector<std::string> environment;
    // An empty string stands both for an empty value and for no entry.
    std::string value;
  } cases[] = {
      {{"PATH=A:\\BIN", "RES=a:\\songs"}, "A:\\SONGS"},
      {{"RESULT=x", "RESTIC_REPOSITORY=/r", "RES=/home/u/res"}, "/HOME/U/RES"},
      {{"RES", "RES=later"}, "LATER"},
      {{"Res=/first", "RES=/second"}, "/FIRST"},
      {{"res=a=b"}, "A=B"},
      {{"RES="}, ""},
      {{"PATH=/bin", "RESULT=x"}, ""},
      {{"XRES=/x"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCasedEnvValue(c.environment, "res"), c.value)
        << ::testing::PrintToString(c.environment);
  }
}

TEST(ExactEnvValueTest, FirstEntryWithExactlyTheNameGivesItsValueAsItStands) {
  struct Case {
    std::vector<std::string> environment;
    // Here nullopt means no entry, which stays distinct from an empty value.
    std::optional<std::string> value;
  } cases[] = {
      {{"TERMINAL=dumb", "TERM=xterm"}, "xterm"},
      {{"TERM", "TERM=later"}, "later"},
      {{"term=vt100", "Term=vt100"}, std::nullopt},
      {{"TERM=", "TERM=second"}, ""},
      {{"TERM=a=b"}, "a=b"},
      {{"XTERM=x", "TERMX=x"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = ExactEnvValue(c.environment, "TERM");
    EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.value)
        << ::testing::PrintToString(c.environment);
  }
}

}  // namespace
}  // namespace fmwiden
