#include "text/charset.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "text/screen_character.h"

namespace fmwiden {
namespace {

TEST(CharsetTest, ShiftJisToUtf8) {
  struct Case {
    std::string sjis, utf8;
  } cases[] = {
      {"\x81\x60", "〜"},                   // the wave dash of the usage text
      {"\xB1\xDF\xA5", "ｱﾟ･"},              // half-width katakana are single bytes
      {"\\~$ ok\r\n", "\\~$ ok\r\n"},       // ASCII as it is: no yen sign, no overline
      {"\x87\x40", "①"},                    // only CP932 knows the NEC row
      {"\x81\x61\x81\x7C\x81\x91", "‖−¢"},  // JIS characters, not CP932's ∥－￠
      {"\xFA\x40", "ⅰ"},                    // an IBM extension
      {"\x95\xCF\x8A\xB7", "変換"},
      {"\x80\xA0\xFD", "???"},  // bytes that are no character
      {"A\x95", "A?"},          // a lead byte at the end
      {"\x95\nB", "?\nB"},      // a lead byte before a byte that cannot follow it
  };
  for (const Case& c : cases) EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.utf8;
}

TEST(CharsetTest, Utf8ToShiftJis) {
  struct Case {
    std::string utf8;
    bool converts;
    std::string sjis;
  } cases[] = {
      {"〜", true, "\x81\x60"},
      {"～", true, "\x81\x60"},  // U+FF5E, which only CP932 maps
      {"ｱ", true, "\xB1"},
      {"a\\b~", true, "a\\b~"},
      {"変換", true, "\x95\xCF\x8A\xB7"},
      {"‖∥", true, "\x81\x61\x81\x61"},  // both forms of one code
      {"—―", true, "\x81\x5C\x81\x5C"},  // the em dash and the horizontal bar
      {"\xC2\x80", false, ""},           // U+0080: no character of Shift-JIS
      {"¥", false, ""},                  // would come back as a backslash
      {"é", false, ""},
      {"\xC3", false, ""},  // cut off UTF-8
  };
  for (const Case& c : cases) {
    std::string sjis = "unchanged";
    EXPECT_EQ(Utf8ToSjis(c.utf8, sjis), c.converts) << c.utf8;
    EXPECT_EQ(sjis, c.converts ? c.sjis : "unchanged") << c.utf8;
  }
}

TEST(CharsetTest, Utf8OnlyInItsShortestFormsAndWithinUnicode) {
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"SONG.KIV", true},
      {"\xC2\x80\xDF\xBF", true},                  // U+0080, U+07FF
      {"\xE0\xA0\x80\xED\x9F\xBF", true},          // U+0800, U+D7FF
      {"\xEE\x80\x80\xEF\xBF\xBF", true},          // U+E000, U+FFFF
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},  // U+10000, U+10FFFF
      {"\xC0\x80", false},                         // overlong forms
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xED\xA0\x80", false},  // surrogates
      {"\xED\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},              // a continuation byte alone
      {"A\xE6\x9B", false},         // cut off
      {"\xE6\x41\xB2", false},      // an ASCII byte inside
      {"\x8B\xC8\x83\x66", false},  // Shift-JIS
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

// Every code of Shift-JIS and every character of the BMP, folded into one number: the tables of
// each system (iconv, code page 932) must give the same characters, so that a song's file name or
// a message shows alike everywhere.
TEST(CharsetTest, EveryCodeConvertsAsOnEverySystem) {
  auto fold = [](uint64_t& hash, std::string_view bytes) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211u;
    hash = hash * 1099511628211u;
  };
  uint64_t toUtf8 = 1469598103934665603u;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail != 0x7F)
        fold(toUtf8, SjisToUtf8(std::string{static_cast<char>(lead), static_cast<char>(trail)}));
    }
  }
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    fold(toUtf8, SjisToUtf8(std::string(1, static_cast<char>(byte))));
  EXPECT_EQ(toUtf8, 0x072dfb682e75235cu);

  uint64_t toSjis = 1469598103934665603u;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string utf8 = c < 0x800 ? std::string{static_cast<char>(0xC0 | (c >> 6)),
                                               static_cast<char>(0x80 | (c & 0x3F))}
                                 : std::string{static_cast<char>(0xE0 | (c >> 12)),
                                               static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                               static_cast<char>(0x80 | (c & 0x3F))};
    std::string sjis;
    fold(toSjis, Utf8ToSjis(utf8, sjis) ? sjis : "");
  }
  EXPECT_EQ(toSjis, 0xadcf69b03f42685bu);
}

TEST(CharsetTest, ProgramTextsWithoutShiftJisCodeAreAFault) {
  EXPECT_EQ(Sjis("\x1b[33m注意\x1b[m\r\n").Bytes(), "\x1b[33m\x92\x8D\x88\xD3\x1b[m\r\n");
  EXPECT_TRUE(Sjis("").empty());
  EXPECT_THROW(Sjis("café"), std::logic_error);
}

TEST(CharsetTest, CharsetOfTheLocalesCodeset) {
  for (const char* codeset : {"SHIFT_JIS", "Shift-JIS", "SJIS", "sjis", "CP932", "WINDOWS-31J"}) {
    EXPECT_EQ(CharsetForCodeset(codeset), Charset::kShiftJis) << codeset;
  }
  for (const char* codeset : {"UTF-8", "utf8", "ANSI_X3.4-1968", "EUC-JP", ""}) {
    EXPECT_EQ(CharsetForCodeset(codeset), Charset::kUtf8) << codeset;
  }
}

// The C locale and C.UTF-8 show everything alike, so the run does not load them; any other
// locale, and LANGUAGE or LOCPATH beside them, is loaded.
TEST(CharsetTest, OnlyALocaleThatMayChangeTheTextsIsLoaded) {
  struct Case {
    LocaleVariables variables;
    bool loaded;
  } cases[] = {
      {{}, false},
      {{.lang = "C.UTF-8"}, false},
      {{.lang = ""}, false},
      {{.lcAll = "POSIX", .lang = "ja_JP.SJIS"}, false},  // LC_ALL wins over LANG
      {{.lcCtype = "C.utf8", .lcMessages = "C", .lang = "de_DE.UTF-8"}, false},
      {{.lcAll = "", .lang = "C"}, false},  // an empty value counts as not set
      {{.lang = "ja_JP.SJIS"}, true},
      {{.lang = "en_US.UTF-8"}, true},
      {{.lcCtype = "C.UTF-8", .lang = "ja_JP.UTF-8"}, true},  // LC_MESSAGES comes from LANG
      {{.lcMessages = "de_DE.UTF-8", .lang = "C.UTF-8"}, true},
      {{.lcCtype = "ja_JP.SJIS"}, true},
      {{.lang = "C.UTF-8", .language = "de"}, true},
      {{.lang = "C.UTF-8", .locpath = "/home/user/locales"}, true},
      {{.lang = "c.utf8"}, true},  // not a spelling that is known to be C.UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleMayMatter(c.variables), c.loaded)
        << (c.variables.lang ? c.variables.lang : "-") << " "
        << (c.variables.lcCtype ? c.variables.lcCtype : "-");
  }
}

TEST(CharsetTest, NamesForTheCells) {
  struct Case {
    const char* name;
    Text text;
    Charset names;
    std::string cells;
  } cases[] = {
      {"program text as it is", SjisBytes("\x95\xCF!"), Charset::kUtf8, "\x95\xCF!"},
      {"UTF-8 name with a Shift-JIS code", SystemText("変.kiv"), Charset::kUtf8, "\x95\xCF.kiv"},
      {"no Shift-JIS code", SystemText("café"), Charset::kUtf8, "caf?"},
      {"wide without a code keeps two columns", SystemText("한"), Charset::kUtf8, "??"},
      {"controls cannot reach the terminal", SystemText("a\x1b[2Jb\tc"), Charset::kUtf8,
       "a?[2Jb?c"},
      {"invalid UTF-8", SystemText("a\xFF\xC3"), Charset::kUtf8, "a??"},
      {"bidirectional override", SystemText("a\u202Eb"), Charset::kUtf8, "a?b"},
      {"Shift-JIS name as it is", SystemText("\x95\xCF\xB1"), Charset::kShiftJis, "\x95\xCF\xB1"},
      {"Shift-JIS name with a control",
       SystemText("a\x1b"
                  "b"),
       Charset::kShiftJis, "a?b"},
      {"Shift-JIS lead byte cut off", SystemText("a\x95"), Charset::kShiftJis, "a?"},
      {"pieces joined", Sjis("→") + SystemText("é"), Charset::kUtf8, "\x81\xA8?"},
      {"Shift-JIS-only name on UTF-8", SystemText("/m\xC3\xBAsica/\x8B\xC8\x83\x5C.KIV"),
       Charset::kUtf8, "/m?sica/\x8B\xC8\x83\x5C.KIV"},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisForCells(c.text, c.names), c.cells) << c.name;
}

// A file named on a PC-98 shows as its characters on a UTF-8 terminal, the names around it as
// they are.
TEST(CharsetTest, AShiftJisOnlyNameIsShownDecoded) {
  std::string shown;
  for (const ScreenCharacter& c :
       SystemCharacters("/música/\x8B\xC8\x83\x66\x1B.KIV", Charset::kUtf8)) {
    shown += c.shown;
  }
  EXPECT_EQ(shown, "/música/曲デ?.KIV");
}

}  // namespace
}  // namespace fmwiden
