#include "settings/option_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The words of PowerShell's command lines for unquoted value lists: each piece after the first
// is told, with the option joined again.
TEST(OptionCheckTest, TellsTheValuesThatAShellSplitOffAList) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"DEMO", "/E10", "20"},
       {"", "",
        "20 is no value of /E10: PowerShell splits an unquoted /E10,20 at its commas; write "
        "'/E10,20'"}},
      {{"/D-4", "-4", "-4"},
       {"",
        "-4 is no value of /D-4: PowerShell splits an unquoted /D-4,-4 at its commas; write "
        "'/D-4,-4'",
        "-4 is no value of /D-4,-4: PowerShell splits an unquoted /D-4,-4,-4 at its commas; "
        "write '/D-4,-4,-4'"}},
      {{"-s1-3", "2-5"},
       {"",
        "2-5 is no value of -s1-3: PowerShell splits an unquoted -s1-3,2-5 at its commas; "
        "write '-s1-3,2-5'"}},
      // A number that follows no value list, or follows a file name, is a name.
      {{"/P", "20", "DEMO", "20", "/E1", "SONG", "2"}, {"", "", "", "", "", "", ""}},
      {{"/E1", "-", "/O", "4"}, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SplitLists lists;
    for (size_t i = 0; i < c.words.size(); ++i) {
      const std::string expected = i < c.warnings.size() ? c.warnings[i] : "";
      EXPECT_EQ(lists.Next(c.words[i]), expected) << c.words[i];
    }
  }
}

}  // namespace
}  // namespace fmwiden
