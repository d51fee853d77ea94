#include "settings/option_check.h"

#include <gtest/gtest.h>

namespace fmwiden {
namespace {

TEST(OptionCheckTest, TellsTokensThatDoNotReadAsWritten) {
  struct Case {
    const char* token;
    OptionFault fault;
  } cases[] = {
      // What the response-file writer writes, and what the usage text shows.
      {"/D-4,-4,-4", OptionFault::kNone},
      {"/D-128", OptionFault::kNone},
      {"/E4,4,4", OptionFault::kNone},
      {"/V100,100,100", OptionFault::kNone},
      {"/V80,,60", OptionFault::kNone},
      {"/T1,2,3", OptionFault::kNone},
      {"/T", OptionFault::kNone},
      {"/tB", OptionFault::kNone},
      {"/S0-183,1-19,21-102", OptionFault::kNone},
      {"/Oanything", OptionFault::kNone},
      {"/@", OptionFault::kNone},
      {"-nm", OptionFault::kNone},
      {"/R", OptionFault::kNone},
      // No option.
      {"/Z", OptionFault::kNoOption},
      {"--frobnicate", OptionFault::kNoOption},
      {"/", OptionFault::kNoOption},
      {"/NX", OptionFault::kNoOption},
      // Malformed: a character the list does not take, too many digits or entries, a pair
      // without its "-", a tail after a flag.
      {"/E1O", OptionFault::kMalformed},
      {"/E1000", OptionFault::kMalformed},
      {"/V1,2,3,4", OptionFault::kMalformed},
      {"/D1234", OptionFault::kMalformed},
      {"/V+5", OptionFault::kMalformed},
      {"/T9", OptionFault::kMalformed},
      {"/T1234", OptionFault::kMalformed},
      {"/S5", OptionFault::kMalformed},
      {"/S1-2,", OptionFault::kMalformed},
      {"/PX", OptionFault::kMalformed},
      {"/NMX", OptionFault::kMalformed},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.token), c.fault) << c.token;
}

}  // namespace
}  // namespace fmwiden
