// Response files read through /@: where they are looked for, their line format, and the
// bounds on nesting and on tokens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "settings/response_file.h"
#include "settings/response_file_tokens.h"
#include "settings/settings_fixture.h"

namespace fmwiden::testing {
namespace {

using Tokens = std::vector<std::string>;

class ResponseFileReadTest : public SettingsTest {
 protected:
  int volume() const { return settings.targets[kFm4].volume; }
};

TEST(ResponseFileTokensTest, LineFormat) {
  const std::string longLine = std::string(120, ' ') + "/V50 /E9";  // column 127 is the "E"
  struct Case {
    std::string bytes;
    Tokens tokens;
  } cases[] = {
      {"a\tb   c\t \td", {"A", "B", "C", "D"}},
      {"x\ry\r\nz\nw", {"X", "Y", "Z", "W"}},
      {"x\r\r\ny\n\rz", {"X", "Y", "Z"}},
      {";comment /V\r\n ;no comment\n\t;", {";NO", "COMMENT", ";"}},
      {"x\x1ay\r\n", {"X"}},
      {"x\r\n\x1a", {"X"}},
      {longLine + "\r\n/D1", {"/V50", "/E", "/D1"}},
      {longLine + "0 /D2 /D3\n/D4", {"/V50", "/E", "/D4"}},
      {"\r\n   \r\n\t\n", {}},
      {"\xc3\xa9z.kiv", {"\xc3\xa9Z.KIV"}},
      {"\xef\xbb\xbf/e9 x", {"/E9", "X"}},  // the byte-order mark of an editor goes
      {"\xef\xbb\xbf;comment\r\nx", {"X"}},
      {"\xef\xbbx \xef\xbb\xbf", {"\xef\xbbX", "\xef\xbb\xbf"}},  // only a whole mark at the start
      {"\xef", {"\xef"}},
      // UTF-8, "あa"; beside a character that is no UTF-8, Shift-JIS: 'a' is a trail byte there.
      {"\xe3\x81\x82\x61", {"\xe3\x81\x82\x41"}},
      {"\xe3\x81\x82\x61 \x83\x5c", {"\xe3\x81\x82\x61", "\x83\x5c"}},
      // Shift-JIS cut after the first byte of a character at the 127th: none of it is left.
      {std::string(126, 'a') + "\x83\x5c", {std::string(126, 'A')}},
      // A file Shift-JIS throughout: "\xd5\x8d" would be a UTF-8 character, but here it is a
      // half-width kana and the lead byte of a character whose trail byte is 'e'.
      {"\x89\x40 \xd5\x8d"
       "es1",
       {"\x89\x40",
        "\xd5\x8d"
        "eS1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResponseFileTokens(c.bytes, Charset::kUtf8), c.tokens) << c.bytes;
  }
}

// The bytes of text in UTF-16 with its byte-order mark, as Notepad's "Unicode" and PowerShell's
// ">" write it; the text's characters below U+10000 and the pair D83C DFB5 stand as given.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

TEST(ResponseFileTokensTest, Utf16ByItsByteOrderMark) {
  struct Case {
    std::u16string text;
    Tokens tokens;
  } cases[] = {
      {u"/e10,20 demo\r\n;comment\r\n/v50\r\n", {"/E10,20", "DEMO", "/V50"}},
      {u"\u00e9t\u00e9 \u540d\u66f2.kiv\x1a/X",
       {"\xc3\xa9T\xc3\xa9", "\xe5\x90\x8d\xe6\x9b\xb2.KIV"}},
      {u"a\xd83c\xdfb5 b\xd83c c\xdfb5", {"A\xf0\x9f\x8e\xb5", "B\xef\xbf\xbd", "C\xef\xbf\xbd"}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    for (bool bigEndian : {false, true}) {
      EXPECT_EQ(ResponseFileTokens(Utf16(c.text, bigEndian), Charset::kUtf8), c.tokens)
          << (bigEndian ? "big endian " : "little endian ") << c.tokens.size();
    }
  }
  // Only the mark makes a file UTF-16: without it, the bytes are the text.
  EXPECT_EQ(ResponseFileTokens(std::string("/\0e\0", 4), Charset::kUtf8),
            (Tokens{std::string("/\0E\0", 4)}));
  // On a Shift-JIS system the names come in Shift-JIS; a character it lacks becomes "?".
  EXPECT_EQ(ResponseFileTokens(Utf16(u"\u540d\u66f2 \u00e9", false), Charset::kShiftJis),
            (Tokens{"\x96\xbc\x8b\xc8", "?"}));
}

TEST(ResponseFileTokensTest, Utf16InPiecesOfAnyLength) {
  const std::string bytes = Utf16(u"/d1 a\xd83c\xdfb5\r\n/v2", false);
  for (size_t piece = 1; piece <= 3; ++piece) {
    ResponseFileTokenizer tokenizer(Charset::kUtf8);
    for (size_t at = 0; at < bytes.size(); at += piece) tokenizer.Feed(bytes.substr(at, piece));
    tokenizer.Finish();
    EXPECT_EQ(tokenizer.tokens(), (Tokens{"/D1", "A\xf0\x9f\x8e\xb5", "/V2"})) << piece;
  }
}

TEST(ResponseFileTokensTest, SecondByteOfAShiftJisCharacterIsNoLetter) {
  EXPECT_EQ(ResponseFileTokens("\x83\x61z", Charset::kShiftJis), (Tokens{"\x83\x61Z"}));
}

TEST(ResponseFileTokensTest, LineEndAcrossTwoPiecesOfTheFile) {
  ResponseFileTokenizer tokenizer(Charset::kUtf8);
  EXPECT_TRUE(tokenizer.Feed("x\r"));
  EXPECT_TRUE(tokenizer.Feed("\ny"));
  EXPECT_FALSE(tokenizer.Feed("\x1a"));
  tokenizer.Finish();
  EXPECT_EQ(tokenizer.tokens(), (Tokens{"X", "Y"}));

  ResponseFileTokenizer marked(Charset::kUtf8);
  for (std::string_view piece : {"\xef", "\xbb", "\xbf/e", "9"}) EXPECT_TRUE(marked.Feed(piece));
  marked.Finish();
  EXPECT_EQ(marked.tokens(), (Tokens{"/E9"}));
}

TEST_F(ResponseFileReadTest, LinesAsWrittenOnAnySystem) {
  files.AddFile("sub/Foo.res",
                ";/X\r\n"
                "/v10\r/E20\n/d5\r\n"
                "  /C\t\t/p\r\n"
                " ;/Q song\n"
                "\x1a/A\r\n");
  ASSERT_EQ(Apply({"/@SUB\\FOO"}), OptionOutcome::kApplied);

  ConversionSettings expected;
  for (TargetSettings& target : expected.targets) {
    target.volume = 10;
    target.delay = 20;
    target.detune = 5;
  }
  expected.changeExtension = true;
  expected.keyWait = false;
  expected.fileSpec = "SONG";
  expected.fileSpecs = {";/Q", "SONG"};
  expected.responseFileRead = true;
  expected.responseFileName = "sub/Foo.res";
  EXPECT_EQ(settings, expected);
  EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(ResponseFileReadTest, TokensApplyAtThePositionOfTheOption) {
  files.AddFile("FOO.RES", "/V50 /E20 /@BAR /D1 OTHER");
  files.AddFile("BAR.RES", "/V60 /D2 INNER");
  ASSERT_EQ(Apply({"/V10", "/E3", "SONG", "/@foo", "/E30"}), OptionOutcome::kApplied);
  EXPECT_EQ(volume(), 60);
  EXPECT_EQ(settings.targets[kFm4].delay, 30);
  EXPECT_EQ(settings.targets[kFm4].detune, 1);
  EXPECT_EQ(settings.fileSpec, "OTHER");
  EXPECT_EQ(settings.responseFileName, "BAR.RES");
}

TEST_F(ResponseFileReadTest, NamesDerivedFromTheArgumentOrTheSongFileName) {
  files.AddFile("sub/Song.res", "/V11");
  files.AddFile(".RES", "/V12");
  files.AddFile("FOO.RES", "/V13");
  files.AddFile("FOO.TXT", "/V14");
  files.AddFile("BARE", "/V15");
  struct Case {
    std::initializer_list<std::string_view> tokens;
    int volume;  // 100: nothing read
    std::string responseFileName;
  } cases[] = {
      {{"sub/song.kiv", "/@"}, 11, "sub/Song.res"},
      {{"SUB/SONG", "/@"}, 11, "sub/Song.res"},
      {{"/@", "sub/song.kiv"}, 12, ".RES"},
      {{"/@FOO"}, 13, "FOO.RES"},
      {{"/@bare."}, 15, "BARE"},
      {{"/@FOO.TXT"}, 14, "FOO.TXT"},
      {{"/@BARE"}, 100, "BARE.RES"},
      {{"/@sub/../FOO"}, 13, "sub/../FOO.RES"},
  };
  for (const Case& c : cases) {
    settings = ConversionSettings{};
    ASSERT_EQ(Apply(c.tokens), OptionOutcome::kApplied) << *c.tokens.begin();
    EXPECT_EQ(volume(), c.volume) << *c.tokens.begin();
    EXPECT_EQ(settings.responseFileRead, c.volume != 100) << *c.tokens.begin();
    EXPECT_EQ(settings.responseFileName, c.responseFileName) << *c.tokens.begin();
  }
  EXPECT_EQ(diagnostics.str(),
            "fmwiden: response file BARE.RES not found (looked for BARE.RES); /@ ignored\n");
}

TEST_F(ResponseFileReadTest, AbsolutePathsOfAFileSurviveUpperCasing) {
  files.AddDirectory("out");
  files.AddFile("song.kiv", "x");
  files.AddFile("FOO.RES", "/o" + At("out") + " " + At("song.kiv"));
  ASSERT_EQ(Apply({"/@FOO"}), OptionOutcome::kApplied);
  EXPECT_EQ(settings.outputDirectory, At("out") + "/");
  std::string upper = At("song.kiv");
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_EQ(settings.fileSpec, upper);
}

TEST_F(ResponseFileReadTest, ResponseDirectoryIsTriedForNamesWithoutADirectory) {
  files.AddFile("res/FOO.RES", "/V21");
  files.AddFile("other/BAR.RES", "/V22");
  files.AddFile("HERE.RES", "/V23");
  files.AddFile("res/HERE.RES", "/V24");
  const std::string res = At("res") + ";" + At("other");
  struct Case {
    std::string token;
    int volume;
    std::string responseFileName;
    std::string responseDirectory;  // afterwards
  } cases[] = {
      {"/@FOO", 21, At("res/FOO.RES"), At("res") + "/"},
      {"/@BAR", 100, At("res/BAR.RES"), At("res") + "/"},
      {"/@HERE", 23, "HERE.RES", res},
      {"/@sub/FOO", 100, "sub/FOO.RES", At("res") + "/"},
  };
  for (const Case& c : cases) {
    settings = ConversionSettings{};
    settings.responseDirectory = res;
    ASSERT_EQ(Apply({c.token}), OptionOutcome::kApplied) << c.token;
    EXPECT_EQ(volume(), c.volume) << c.token;
    EXPECT_EQ(settings.responseFileName, c.responseFileName) << c.token;
    EXPECT_EQ(settings.responseDirectory, c.responseDirectory) << c.token;
  }
}

TEST_F(ResponseFileReadTest, FoundButUnreadableNamesGiveNoTokens) {
  files.AddDirectory("FOLDER.RES");
  files.AddFile("A.RES", "/V50");
  for (auto tokens : {std::initializer_list<std::string_view>{"/@folder"},
                      std::initializer_list<std::string_view>{"*.KIV", "/@"}}) {
    settings = ConversionSettings{};
    ASSERT_EQ(Apply(tokens), OptionOutcome::kApplied) << *tokens.begin();
    EXPECT_TRUE(settings.responseFileRead) << *tokens.begin();
    EXPECT_EQ(volume(), 100) << *tokens.begin();
  }
}

TEST_F(ResponseFileReadTest, NestingIsBoundedWithAWarning) {
  for (int level = 1; level <= 9; ++level) {
    files.AddFile("L" + std::to_string(level) + ".RES",
                  "/V" + std::to_string(level) + " /@L" + std::to_string(level + 1));
  }
  ASSERT_EQ(Apply({"/@L1"}), OptionOutcome::kApplied);
  EXPECT_EQ(volume(), 8);
  EXPECT_EQ(diagnostics.str(), "fmwiden: L9.RES not read: response files nest deeper than 8\n");

  // A file that names itself ends too.
  diagnostics.str("");
  files.AddFile("SELF.RES", "/@SELF /E1");
  ASSERT_EQ(Apply({"/@SELF"}), OptionOutcome::kApplied);
  EXPECT_EQ(diagnostics.str(), "fmwiden: SELF.RES not read: response files nest deeper than 8\n");
}

// Eight levels deep, a file that names itself twice would be read 255 times, and one that names
// itself 31 times more often than anyone could wait for. Each bound is told once, and every /@
// of the command line starts afresh.
TEST_F(ResponseFileReadTest, FilesReadForOneResponseFileAreBoundedWithOneWarningEach) {
  files.AddFile("TWICE.RES", "/@TWICE /@TWICE /V7");
  ASSERT_EQ(Apply({"/@TWICE", "/V1", "/@TWICE"}), OptionOutcome::kApplied);
  EXPECT_EQ(volume(), 7);
  const std::string twice =
      "fmwiden: TWICE.RES not read: response files nest deeper than 8\n"
      "fmwiden: TWICE.RES not read: more than 64 response files for one /@\n";
  EXPECT_EQ(diagnostics.str(), twice + twice);
}

TEST_F(ResponseFileReadTest, TokensPastTheThirtySecondAreIgnoredWithAWarning) {
  std::string tokens;
  for (int n = 1; n <= 40; ++n) tokens += "/V" + std::to_string(n) + (n % 5 == 0 ? "\r\n" : " ");
  files.AddFile("MANY.RES", tokens);
  ASSERT_EQ(Apply({"/@MANY"}), OptionOutcome::kApplied);
  EXPECT_EQ(volume(), 32);
  EXPECT_EQ(diagnostics.str(),
            "fmwiden: MANY.RES: only the first 32 tokens are used; the rest is ignored\n");

  diagnostics.str("");
  files.AddFile("FULL.RES", std::string(tokens, 0, tokens.find("/V33")) + "\x1a/V40");
  ASSERT_EQ(Apply({"/@FULL"}), OptionOutcome::kApplied);
  EXPECT_EQ(volume(), 32);
  EXPECT_EQ(diagnostics.str(), "");
}

}  // namespace
}  // namespace fmwiden::testing
