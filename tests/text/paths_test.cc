#include "text/paths.h"

#include "text/path_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace fmwiden {
namespace {

constexpr Charset kUtf8 = Charset::kUtf8;
constexpr Charset kSjis = Charset::kShiftJis;

// "ソ" in Shift-JIS: its trail byte is the byte of "\".
const std::string kSo = "\x83\x5c";

TEST(PathCharactersTest, CombiningMarksAfterACharacter) {
  struct Case {
    std::string text;
    size_t at;
    size_t length;
  } cases[] = {
      {"e\u0301te.KIV", 1, 2},        // the accent of a decomposed é
      {"e\u0301\u0323x", 1, 4},       // two marks
      {"\u304B\u3099.KIV", 3, 3},     // the voicing mark of a decomposed が
      {"\u00E9te.KIV", 2, 0},         // a composed é has none after it
      {"ete", 1, 0},
      {"e", 1, 0},
      {"e\xCC", 1, 0},                // a mark cut off is none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombiningMarksLength(c.text, c.at), c.length) << c.text;
  }
}

TEST(PathCharactersTest, ANameIsShiftJisWhenItIsNoUtf8ButShiftJis) {
  struct Case {
    std::string name;
    bool shiftJisOnly;
  } cases[] = {
      {"\x8B\xC8\x83\x66.KIV", true},  // 曲デ
      {"A" + kSo, true},
      {"\xB1\xB2", true},       // half-width katakana
      {"曲デ.KIV", false},      // UTF-8
      {"SONG.KIV", false},      // both: nothing to decide
      {"\x83", false},          // a lead byte without its trail byte
      {"\xFF\xFE.KIV", false},  // neither
      {"\xE3\x81\x82", false},  // UTF-8 "あ" first, though Shift-JIS could read it too
  };
  for (const Case& c : cases) EXPECT_EQ(IsShiftJisOnly(c.name), c.shiftJisOnly) << c.name;
}

TEST(SplitPathTest, SplitsAtLastSeparatorAndLastDot) {
  struct Case {
    std::string path;
    Charset names;
    SplitParts parts;
  } cases[] = {
      {"C:\\DIR\\VERYLONGNAME.KIVX", kUtf8, {"C:\\DIR\\", "VERYLONGNAME", ".KIVX"}},
      {"music/my.song.kiv", kUtf8, {"music/", "my.song", ".kiv"}},
      {"a\\b/c.d/SONG", kUtf8, {"a\\b/c.d/", "SONG", ""}},
      {"SONG.", kUtf8, {"", "SONG", "."}},
      {".RES", kUtf8, {"", "", ".RES"}},
      {"/", kUtf8, {"/", "", ""}},
      {"", kUtf8, {"", "", ""}},
      {"A:SONG.KIV", kUtf8, {"", "A:SONG", ".KIV"}},
      // The trail byte 5Ch belongs to its character in Shift-JIS, also on a UTF-8 system when
      // the name is no UTF-8 but Shift-JIS; in a name that is neither it is a separator.
      {"DIR\\" + kSo + ".KIV", kSjis, {"DIR\\", kSo, ".KIV"}},
      {"DIR\\" + kSo + ".KIV", kUtf8, {"DIR\\", kSo, ".KIV"}},
      {"DIR\\\x80\\" + kSo + ".KIV", kUtf8, {"DIR\\\x80\\\x83\\", "", ".KIV"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitPath(c.path, c.names), c.parts) << c.path;
  }
}

TEST(AbsolutePathTest, TypedPathsMadeNativeAndAbsoluteWithTheirDotsResolved) {
  struct Case {
    std::string path;
    std::string cwd;
    Charset names;
    std::string expanded;
  } cases[] = {
      {"song.kiv", "/music", kUtf8, "/music/song.kiv"},
      {"\\A\\B\\..\\C", "/music", kUtf8, "/A/C"},
      {"/../X", "/music", kUtf8, "/X"},
      {"/a/./b", "/music", kUtf8, "/a/b"},
      {"../../../up", "/a/b", kUtf8, "/up"},
      {"x//y\\\\z", "/", kUtf8, "/x/y/z"},
      {"", "/music", kUtf8, "/music/"},
      {"", "/", kUtf8, "/"},
      {"out/", "/music", kUtf8, "/music/out/"},
      {"out/.", "/music", kUtf8, "/music/out"},
      {"out/..", "/music", kUtf8, "/music"},
      {"A:song.kiv", "/Music", kUtf8, "/Music/A:song.kiv"},
      {"/" + kSo + "\\..\\b", "/", kSjis, "/b"},
      {"/" + kSo + "/", "/", kSjis, "/" + kSo + "/"},
      {"/" + kSo + "/", "/", kUtf8, "/" + kSo + "/"},
      {"/\xff" + kSo + "/", "/", kUtf8, "/\xff\x83/"},
      // Each name is read in its own encoding: Shift-JIS, neither, Shift-JIS again, UTF-8.
      {kSo + "/\x80" + kSo + "/" + kSo + "/\xC3\xA9\\x", "/", kUtf8,
       "/" + kSo + "/\x80\x83/" + kSo + "/\xC3\xA9/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AbsolutePath(NativePath(c.path, c.names), c.cwd), c.expanded)
        << c.path << " in " << c.cwd;
  }
}

TEST(BackslashTest, StripAndAddOneTrailingSeparator) {
  struct Case {
    std::string path;
    std::string stripped;
    std::string added;
  } cases[] = {
      {"/music/", "/music", "/music/"},
      {"A:\\MUSIC\\", "A:\\MUSIC", "A:\\MUSIC\\"},
      {"/", "", "/"},
      {"\\", "", "\\"},
      {"MUSIC", "MUSIC", "MUSIC/"},
      {"", "", "/"},
      {"A:", "A:", "A:/"},
      {"out//", "out/", "out//"},
  };
  for (const auto& c : cases) {
    std::string stripped = c.path;
    StripBackslash(stripped);
    EXPECT_EQ(stripped, c.stripped) << c.path;
    std::string added = c.path;
    AddBackslash(added);
    EXPECT_EQ(added, c.added) << c.path;
  }
}

TEST(MatchesPatternTest, NameAndExtensionApart) {
  struct Case {
    std::string name;
    std::string pattern;
    bool matches;
  } cases[] = {
      {"SONG.KIV", "*.KIV", true},      {"battle.theme.kiv", "*.KIV", true},
      {"song.kiv.bak", "*.KIV", false}, {"SONG", "*.KIV", false},
      {"song.kiv", "SONG.KIV", true},   {"SONG", "SONG.", true},
      {"SONG.KIV", "SONG.", false},     {"SONG", "*", true},
      {"SONG.KIV", "*", true},          {"SONG", "*.*", true},
      {"SONG.KIV", "S?NG.K?V", true},   {"SNG.KIV", "S?NG.KIV", false},
      {"SONGS.KIV", "SONG?.KIV", true}, {"SONG.KIV", "SONG?.KIV", false},
      {"abcab.kiv", "*ab.kiv", true},   {"abcab.kiv", "a*c*.kiv", true},
      {"abcab.kiv", "*d*.kiv", false},  {".res", "*.RES", true},
      {"x.RES", ".RES", false},         {"_SONG.KIV", "dir\\_*.kiv", true},
      {"\xc3\xa9.kiv", "?.KIV", true},  // é: one character of two bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern, kUtf8), c.matches)
        << c.name << " against " << c.pattern;
  }
}

TEST(MatchesPatternTest, ShiftJisCharactersAreWholeAndKeepTheirCase) {
  // "ア" is 83h 41h: its trail byte is an "A", which must not match an "a".
  EXPECT_TRUE(MatchesPattern("\x83\x41.KIV", "?.KIV", kSjis));
  EXPECT_TRUE(MatchesPattern("\x83\x41.KIV", "\x83\x41.kiv", kSjis));
  EXPECT_FALSE(MatchesPattern("\x83\x41.KIV", "\x83\x61.KIV", kSjis));
  EXPECT_TRUE(MatchesPattern(kSo + ".KIV", "?.KIV", kSjis));
}

// A "*" that failed to reach a match moves on by a character, never into one: a trail byte is
// no character of its own.
TEST(MatchesPatternTest, AStarMovesOnByWholeCharacters) {
  struct Case {
    std::string name;
    std::string pattern;
    Charset encoding;
    bool matches;
  } cases[] = {
      {"\x83\x41.KIV", "*A.KIV", kSjis, false},     // "ア"
      {"\x83\x41\x41.KIV", "*a.KIV", kSjis, true},  // "アA"
      {"\x83\x41\x83\x41.KIV", "*\x83\x41.KIV", kSjis, true},
      {"\xc3\xa9.kiv", "*\xa9.KIV", kUtf8, false},  // "é"
      {"\xc3\xa9\xc3\xa9.kiv", "*\xc3\xa9.KIV", kUtf8, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern, c.encoding), c.matches)
        << c.name << " against " << c.pattern;
  }
}

}  // namespace
}  // namespace fmwiden
