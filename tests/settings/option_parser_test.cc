// Option tokens against the settings they produce.
#include "settings/option_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "settings/settings_fixture.h"

namespace fmwiden::testing {
namespace {

// The tokens of one case are applied in order to the same settings. The expectation edits a
// default object, so a case names just the fields that change, and the comparison of whole
// settings also catches a change to any other field.
struct OptionCase {
  std::vector<std::string_view> tokens;
  // Turns default settings into the expected ones.
  std::function<void(ConversionSettings&)> expect;
};

// Sets all three targets, so a case also spells out the values that carry on: "/D5,-2" expects 5,
// -2, 2. The parameters are int so that the cases can pass plain numbers.
void Detunes(ConversionSettings& s, int fm4, int fm5, int fm6) {
  s.targets[kFm4].detune = static_cast<int8_t>(fm4);
  s.targets[kFm5].detune = static_cast<int8_t>(fm5);
  s.targets[kFm6].detune = static_cast<int8_t>(fm6);
}
void Delays(ConversionSettings& s, int fm4, int fm5, int fm6) {
  s.targets[kFm4].delay = static_cast<uint8_t>(fm4);
  s.targets[kFm5].delay = static_cast<uint8_t>(fm5);
  s.targets[kFm6].delay = static_cast<uint8_t>(fm6);
}
void Volumes(ConversionSettings& s, int fm4, int fm5, int fm6) {
  s.targets[kFm4].volume = static_cast<uint8_t>(fm4);
  s.targets[kFm5].volume = static_cast<uint8_t>(fm5);
  s.targets[kFm6].volume = static_cast<uint8_t>(fm6);
}
// Source 0 stands for a target without a source. The flag extendedFm is left alone, so cases with
// a kill letter set it themselves.
void Sources(ConversionSettings& s, int fm4, int fm5, int fm6) {
  s.targets[kFm4].source = static_cast<uint8_t>(fm4);
  s.targets[kFm5].source = static_cast<uint8_t>(fm5);
  s.targets[kFm6].source = static_cast<uint8_t>(fm6);
}
// For tokens that must be accepted and still leave every default in place; ExpectCases requires
// kApplied here too.
void Unchanged(ConversionSettings&) {}

// Puts a space after each token, the last one included, so a failure message can go on directly
// behind it.
std::string Describe(const std::vector<std::string_view>& tokens) {
  std::string text;
  for (std::string_view token : tokens) text += std::string(token) + " ";
  return text;
}

class OptionParserTest : public SettingsTest {
 protected:
  void ExpectCases(const std::vector<OptionCase>& cases) {
    for (const OptionCase& c : cases) {
      // Starts each case from the defaults. Within a case the settings carry over from token to
      // token, which {"/TA", "/T1"} relies on.
      settings = ConversionSettings{};
      OptionOutcome outcome = OptionOutcome::kApplied;
      for (std::string_view token : c.tokens) {
        // Once a token gives something other than kApplied, the rest are skipped, so a later token
        // can't overwrite the outcome that is reported.
        if (outcome == OptionOutcome::kApplied) outcome = ParseOption(token, settings, services);
      }
      // Reports the case and goes on with the next one; an ASSERT would leave the remaining cases
      // untested.
      if (outcome != OptionOutcome::kApplied) {
        ADD_FAILURE() << Describe(c.tokens)
                      << "ended the run: " << ::testing::PrintToString(outcome);
        continue;
      }
      ConversionSettings expected;
      c.expect(expected);
      EXPECT_EQ(settings, expected) << Describe(c.tokens);
    }
  }
};

// A target without a value takes the one before it, and one before the first value keeps its
// default: "/V80,,60" gives 80, 80, 60 and "/D,7" gives -4, 7, 7. A detune written with a minus
// passes on its positive value, so "/D-3" gives -3, 3, 3. Numbers keep their low eight bits: 300
// becomes 300 - 256 = 44 as a volume, 200 becomes -56 as a detune. Delays take the first two
// digits, so "/E123456" is 12.
TEST_F(OptionParserTest, NumericListsCarryTheirValuesOn) {
  ExpectCases({
      {{"/D3"}, [](auto& s) { Detunes(s, 3, 3, 3); }},
      {{"/D5,-2"}, [](auto& s) { Detunes(s, 5, -2, 2); }},
      {{"/D-3"}, [](auto& s) { Detunes(s, -3, 3, 3); }},
      {{"-d-3"}, [](auto& s) { Detunes(s, -3, 3, 3); }},
      {{"/D-3,-3,-3"}, [](auto& s) { Detunes(s, -3, -3, -3); }},
      {{"/D5-"}, [](auto& s) { Detunes(s, -5, 5, 5); }},
      {{"/D+-+5"}, [](auto& s) { Detunes(s, 5, 5, 5); }},
      {{"/D200"}, [](auto& s) { Detunes(s, -56, -56, -56); }},
      {{"/D-128"}, [](auto& s) { Detunes(s, -128, -128, -128); }},
      {{"/D,7"}, [](auto& s) { Detunes(s, -4, 7, 7); }},
      // Four digits are no number: FM4 keeps -4 and, written with a minus, passes on +4.
      {{"/D-1234"}, [](auto& s) { Detunes(s, -4, 4, 4); }},
      {{"/D1,2,3,4"}, [](auto& s) { Detunes(s, 1, 2, 3); }},
      {{"/Dx5y"}, [](auto& s) { Detunes(s, 5, 5, 5); }},

      {{"/E10,20"}, [](auto& s) { Delays(s, 10, 20, 20); }},
      {{"/E7"}, [](auto& s) { Delays(s, 7, 7, 7); }},
      {{"/E123456"}, [](auto& s) { Delays(s, 12, 12, 12); }},
      {{"/E,30"}, [](auto& s) { Delays(s, 4, 30, 30); }},
      {{"/E1,,"}, [](auto& s) { Delays(s, 1, 1, 1); }},

      {{"/V50"}, [](auto& s) { Volumes(s, 50, 50, 50); }},
      {{"/V80,,60"}, [](auto& s) { Volumes(s, 80, 80, 60); }},
      {{"/V1,2,3,4"}, [](auto& s) { Volumes(s, 1, 2, 3); }},
      {{"/V300"}, [](auto& s) { Volumes(s, 44, 44, 44); }},
      {{"/V1000"}, Unchanged},
      {{"/V"}, Unchanged},
      {{"/V-5"}, [](auto& s) { Volumes(s, 5, 5, 5); }},
  });
}

// Channels go to FM4, FM5 and FM6 in turn, with or without commas, and targets left over get
// source 0: "/T3" gives 3, 0, 0. An empty entry uses up no target, so "/T,2,3" gives 2, 3, 0. A
// list without a usable channel, as in "/T9", clears nothing.
TEST_F(OptionParserTest, ChannelListFillsTheTargetsInOrder) {
  ExpectCases({
      {{"/T3"}, [](auto& s) { Sources(s, 3, 0, 0); }},
      {{"/T321"}, [](auto& s) { Sources(s, 3, 2, 1); }},
      {{"/T3214"}, [](auto& s) { Sources(s, 3, 2, 1); }},
      {{"/T,2,3"}, [](auto& s) { Sources(s, 2, 3, 0); }},
      {{"/T456"}, [](auto& s) { Sources(s, 4, 5, 6); }},
      {{"/T"}, Unchanged},
      {{"/T9"}, Unchanged},
      {{"/T1,2,B"},
       [](auto& s) {
         // "B" is the kill form of source 5. It marks the target as extended and kills the SSG
         // channel with index 5 - 4 = 1.
         Sources(s, 1, 2, 5);
         s.targets[kFm6].extendedFm = true;
         s.ssgKilled[1] = true;
       }},
      {{"/tc"},
       [](auto& s) {
         Sources(s, 6, 0, 0);
         s.targets[kFm4].extendedFm = true;
         s.ssgKilled[2] = true;
       }},
      // A later digit changes the source only: the kill form stays.
      {{"/TA", "/T1"},
       [](auto& s) {
         Sources(s, 1, 0, 0);
         s.targets[kFm4].extendedFm = true;
         s.ssgKilled[0] = true;
       }},
  });
}

// Each pair is index, "-", voice. The index is cut to eight bits before it is limited to the last
// entry: 256 becomes 0, while 30 lands in entry 21. A missing or overlong number repeats the last
// one formed, so in "/S1-2,-5" the second pair reads as 2-5, and "/S1-1000" sets entry 1 to 1. A
// third number in a pair is dropped.
TEST_F(OptionParserTest, VoicePairsSetEntriesOfTheVoiceMap) {
  ExpectCases({
      {{"/S30-7"}, [](auto& s) { s.voiceMap[21] = 7; }},
      {{"/S256-9"}, [](auto& s) { s.voiceMap[0] = 9; }},
      {{"/S3-300"}, [](auto& s) { s.voiceMap[3] = 44; }},
      {{"/S5"}, Unchanged},
      {{"/S1-"}, [](auto& s) { s.voiceMap[1] = 1; }},
      {{"/S1-2,-5"},
       [](auto& s) {
         s.voiceMap[1] = 2;
         s.voiceMap[2] = 5;
       }},
      {{"/S1-1000"}, [](auto& s) { s.voiceMap[1] = 1; }},
      {{"/S3-4-5,6-7"},
       [](auto& s) {
         s.voiceMap[3] = 4;
         s.voiceMap[6] = 7;
       }},
      // Before any number was formed a missing one stands for 0.
      {{"/S-8"}, [](auto& s) { s.voiceMap[0] = 8; }},
      // A pair without "-" is dropped, but its number was formed.
      {{"/S5,-7"}, [](auto& s) { s.voiceMap[5] = 7; }},
      {{"/S1-2", "/S4-5"},
       [](auto& s) {
         // A second list adds to the map; it doesn't reset entries set by the first.
         s.voiceMap[1] = 2;
         s.voiceMap[4] = 5;
       }},
  });
}

// Case doesn't matter, and text after a flag is ignored, as in "/RX". Letters that name no option
// still give kApplied, so they neither change a setting nor end the run.
TEST_F(OptionParserTest, FlagsAndLettersThatNameNoOption) {
  ExpectCases({
      {{"/R"}, [](auto& s) { s.writeResponseFile = true; }},
      {{"/RX"}, [](auto& s) { s.writeResponseFile = true; }},
      {{"/a"}, [](auto& s) { s.editorMode = true; }},
      {{"/C"}, [](auto& s) { s.changeExtension = true; }},
      {{"-p"}, [](auto& s) { s.keyWait = false; }},
      {{"/Q"}, [](auto& s) { s.escapeCancels = false; }},
      {{"/X"}, [](auto& s) { s.confirm86Data = false; }},
      {{"/NM"}, [](auto& s) { s.showMessages = false; }},
      {{"/nm"}, [](auto& s) { s.showMessages = false; }},
      {{"/N?"}, Unchanged},
      {{"/N"}, Unchanged},
      {{"/"}, Unchanged},
      {{"-"}, Unchanged},
      {{"/Zebra"}, Unchanged},
      {{"/1"}, Unchanged},
  });
}

// What the run then shows and the exit codes: tests/driver/run_ends_test.cc.
TEST_F(OptionParserTest, VersionAndHelpEndTheRun) {
  // The volume before "/!" counts and the one behind it doesn't, because the run ends at that
  // token.
  EXPECT_EQ(Apply({"/V50", "/!", "/V70"}), OptionOutcome::kVersion);
  // No "/NM" was given: the version option itself turns the messages off.
  EXPECT_FALSE(settings.showMessages);
  EXPECT_EQ(settings.targets[kFm6].volume, 50);

  settings = ConversionSettings{};
  EXPECT_EQ(Apply({"/NM", "/?"}), OptionOutcome::kUsage);
}

// An accepted directory is stored with "/" as separator, with one at its end, and in the spelling
// found on disk: "/Oout\deep\" becomes "Out/Deep/". An empty name, a missing directory and a plain
// file are refused.
TEST_F(OptionParserTest, OutputDirectoryMustBeAnExistingDirectory) {
  files.AddDirectory("Out/Deep");
  files.AddDirectory("D:");
  files.AddFile("plain.txt", "x");
  struct Case {
    std::string token;
    std::string expected;  // empty: refused
  } cases[] = {
      {"/O", ""},
      {"/O\\", "/"},  // a root keeps its separator
      {"/O/", "/"},
      {"/OD:\\", "D:/"},  // a drive's root on a system with drives, a folder "D:" here
      {"/Omissing", ""},
      {"/Oplain.txt", ""},
      {"/Oplain.txt/", ""},
      {"/O" + At("Out"), At("Out") + "/"},
      {"/O" + At("Out") + "/", At("Out") + "/"},
      {"/o" + At("OUT"), At("Out") + "/"},
      {"/Oout\\deep\\", "Out/Deep/"},
      {"/O.", "./"},
  };
  // Refused with messages off too; the message the run ends with: tests/driver/run_ends_test.cc.
  for (const Case& c : cases) {
    for (bool quiet : {false, true}) {
      // Without this reset, a directory accepted in an earlier pass would still be there when a
      // refused one is expected to leave the field empty.
      settings = ConversionSettings{};
      OptionOutcome outcome = quiet ? Apply({"/NM", c.token}) : Apply({c.token});
      if (c.expected.empty()) {
        EXPECT_EQ(outcome, OptionOutcome::kBadOutputDirectory) << c.token;
        EXPECT_EQ(settings.outputDirectory, "") << c.token;
      } else {
        EXPECT_EQ(outcome, OptionOutcome::kApplied) << c.token;
        EXPECT_EQ(settings.outputDirectory, c.expected) << c.token;
      }
    }
  }
}

TEST_F(OptionParserTest, AbsolutePathsAreNoOptions) {
  // Only the directory is added. The song itself doesn't exist, so a path must be recognised
  // without its file being there.
  files.AddDirectory("Music");
  std::string upper = At("Music/SONG.KIV");
  // std::toupper is defined just for EOF and the values of unsigned char, hence the lambda's
  // parameter type: a plain char can be negative for bytes above 127.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // An absolute path can start with "/" just as an option does. What follows decides: "/O" and
  // "/@" take a path as their argument, so further separators don't turn them into file names.
  struct Case {
    std::string token;
    bool option;
  } cases[] = {
      {"-x", true},
      {"/E10", true},
      {"/T1,2,B", true},
      {"/", true},
      {"/O" + At("Music"), true},
      {"/@" + At("Music/x.res"), true},
      {At("Music/SONG.KIV"), false},
      {At("SONG.KIV"), false},
      // An upper-cased path, as a response file gives it, still names the directory.
      {upper, false},
      // A further "/" after a letter other than O and @ makes a path, found or not.
      {At("Missing/SONG.KIV"), false},
      {"/tunes/typo/B.KIV", false},
      {"/Omissing/out", true},
      {"/@missing/x.res", true},
      {"SONG.KIV", false},
      {"A:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOptionToken(c.token, files), c.option) << c.token;
}

}  // namespace
}  // namespace fmwiden::testing
