/*
 * Checks what the editor draws by comparing text and attribute at given cells. EditorRun runs a
 * whole edit: its settings and files are set up before Edit, and LastSeen then gives the screen to
 * compare. The test of value texts instead calls DrawField on a new TextScreen, and the label and
 * path tests work on Shift-JIS bytes without a screen. Positions count cells and not characters,
 * so Width measures an expected text before it is read back.
 */
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_harness.h"
#include "support/expected_texts.h"
#include "text/charset.h"
#include "text/text.h"

namespace fmwiden::testing {
namespace {

// Cells that a UTF-8 text takes on the screen: ASCII, half-width katakana and the frame's lines
// one each, every other character two.
int Width(std::string_view utf8) {
  int cells = 0;
  for (size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "─", E2 94 80, this leaves 2, and the loop below makes it 0x94 and then
    // 0x2500, a frame line of one cell.
    char32_t code = lead < 0x80 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    bool narrow =
        code < 0x80 || (code >= 0x2500 && code <= 0x257F) || (code >= 0xFF61 && code <= 0xFF9F);
    cells += narrow ? 1 : 2;
    i += length;
  }
  return cells;
}

// x and y count from 0: the frame's right edge is x 79 and its bottom row y 24.
struct Shown {
  int x;
  int y;
  std::string text;
  uint8_t attribute;
};

void ExpectShown(const TextScreen& screen, const Shown& item) {
  // Only as many cells as the expected text fills are read back, so blanks that matter must be
  // written into the text, as the 78 spaces of row 1 are.
  int width = Width(item.text);
  EXPECT_EQ(ShownAt(screen, item.x, item.y, width), item.text) << item.x << "," << item.y;
  EXPECT_TRUE(HasAttribute(screen, item.x, item.y, width, item.attribute)) << item.text;
}

// In Shift-JIS these labels take one byte per cell, so equal byte counts mean that a new label
// leaves no rest of the old one. The 10 bytes for no channel reach the 12 of the channel names
// through the blank shown on either side.
TEST(EditorScreenTest, EveryLabelCoversTheOneBeforeItExactly) {
  EXPECT_EQ(Sjis(kNoChannelLabel).Bytes().size(), 10u);
  for (std::string_view label : ChannelNames) EXPECT_EQ(Sjis(label).Bytes().size(), 12u) << label;
  EXPECT_EQ(Sjis(kNoLabel).Bytes().size(), 6u);
  EXPECT_EQ(Sjis(kYesLabel).Bytes().size(), 6u);
}

TEST(EditorScreenTest, OpensWithTheDefaultsInTheirPlacesAndLooks) {
  EditorRun run;
  run.Edit();
  // A second entry would mean that LastSeen is no longer the opening screen.
  ASSERT_EQ(run.keyboard.seen.size(), 1u);
  const TextScreen& screen = run.LastSeen();

  // The three targets' fields lie 15 cells apart. Voice n stands at x 26 + 13 * (n % 4) and y 13 +
  // n / 4, so voice 21 is at 39, 18.
  const Shown expected[] = {
      {0, 0, "╭──────", attribute::kCyan},
      {7, 0, std::string(kProgramTitle) + " ", attribute::kWhite},
      {65, 0, "──────────────╮", attribute::kCyan},
      {0, 1, "│", attribute::kCyan},
      {1, 1, std::string(78, ' '), attribute::kWhite},
      {79, 12, "│", attribute::kCyan},
      {7, 2, "フ ァ イ ル 名", attribute::kWhite},
      {27, 2, "/home/user/music/SONG.KIV", attribute::kYellow},
      {7, 5, "変換チャンネル", attribute::kWhite},
      {31, 5, "  Ｆ Ｍ １  ", attribute::kYellowReverse},
      {46, 5, "  Ｆ Ｍ ２  ", attribute::kWhite},
      {61, 5, "  Ｆ Ｍ ３  ", attribute::kWhite},
      {7, 7, "ディレイタイム", attribute::kWhite},
      {34, 7, " 40 ms", attribute::kWhite},
      {49, 7, " 40 ms", attribute::kWhite},
      {64, 7, " 40 ms", attribute::kWhite},
      {7, 9, "デチューン変化", attribute::kWhite},
      {34, 9, " -  4 ", attribute::kWhite},
      {49, 9, " -  4 ", attribute::kWhite},
      {64, 9, " -  4 ", attribute::kWhite},
      {7, 11, "ボリューム変化", attribute::kWhite},
      {34, 11, "100 %", attribute::kWhite},
      {49, 11, "100 %", attribute::kWhite},
      {64, 11, "100 %", attribute::kWhite},
      {6, 13, "SSG→FM 音色変化", attribute::kWhite},
      {26, 13, "  0 → 183", attribute::kWhite},
      {39, 13, "  1 →  19", attribute::kWhite},
      {65, 14, "  7 → 220", attribute::kWhite},
      {39, 18, " 21 → 102", attribute::kWhite},
      {7, 20, "拡 張 子 変 換", attribute::kWhite},
      {32, 20, " す  る ", attribute::kWhite},
      {52, 20, "[しない]", attribute::kGreen},
      {7, 22, "ﾚｽﾎﾟﾝｽﾌｧｲﾙ作成", attribute::kWhite},
      {32, 22, " す  る ", attribute::kWhite},
      {52, 22, "[しない]", attribute::kGreen},
      {5, 23, "（ﾚｽﾎﾟﾝｽﾌｧｲﾙ名", attribute::kWhite},
      {27, 23, "/home/user/music/SONG.RES  ）", attribute::kWhite},
      {0, 24, "╰───────", attribute::kCyan},
      {8, 24, " [Ctrl]+[←][→] : 数値の変更  ,  [Ret] : 確定  ,  [ESC] : 中止 ", attribute::kYellow},
      {72, 24, "───────╯", attribute::kCyan},
  };
  for (const Shown& item : expected) ExpectShown(screen, item);
  // Only the fields are drawn: the rows between them stay blank inside the frame.
  EXPECT_EQ(RowText(screen, 19), "│" + std::string(78, ' ') + "│");
}

// A detune of 0 has no sign, while 127 and -128 show theirs. The delay is kept in units of 10 ms,
// so 99 reads 990 ms. Voices are numbered from 0 but columns from 1, so voice 21 is column 22.
TEST(EditorScreenTest, ValueTextsAtTheirBounds) {
  struct Case {
    const char* what;
    void (*set)(ConversionSettings&);
    EditorField field;
    int column;
    Shown shown;
  } cases[] = {
      {"detune 0",
       [](ConversionSettings& s) { s.targets[kFm4].detune = 0; },
       kDetuneField,
       1,
       {34, 9, "    0 ", attribute::kWhite}},
      {"detune 127",
       [](ConversionSettings& s) { s.targets[kFm5].detune = 127; },
       kDetuneField,
       2,
       {49, 9, " +127 ", attribute::kWhite}},
      {"detune -128",
       [](ConversionSettings& s) { s.targets[kFm6].detune = -128; },
       kDetuneField,
       3,
       {64, 9, " -128 ", attribute::kWhite}},
      {"delay 0",
       [](ConversionSettings& s) { s.targets[kFm4].delay = 0; },
       kDelayField,
       1,
       {34, 7, "  0 ms", attribute::kWhite}},
      {"delay 99",
       [](ConversionSettings& s) { s.targets[kFm6].delay = 99; },
       kDelayField,
       3,
       {64, 7, "990 ms", attribute::kWhite}},
      {"volume 200",
       [](ConversionSettings& s) { s.targets[kFm4].volume = 200; },
       kVolumeField,
       1,
       {34, 11, "200 %", attribute::kWhite}},
      {"volume 0",
       [](ConversionSettings& s) { s.targets[kFm5].volume = 0; },
       kVolumeField,
       2,
       {49, 11, "  0 %", attribute::kWhite}},
      {"voice 21 at 253",
       [](ConversionSettings& s) { s.voiceMap[21] = 253; },
       kVoiceMapField,
       22,
       {39, 18, " 21 → 253", attribute::kWhite}},
      {"voice 10 at 0",
       [](ConversionSettings& s) { s.voiceMap[10] = 0; },
       kVoiceMapField,
       11,
       {52, 15, " 10 →   0", attribute::kWhite}},
      {"SSG2 kill",
       [](ConversionSettings& s) { s.targets[kFm5] = {.source = 5, .extendedFm = true}; },
       kChannelField,
       2,
       {46, 5, " SSG2(kill) ", attribute::kWhite}},
      {"none",
       [](ConversionSettings& s) { s.targets[kFm6].source = 0; },
       kChannelField,
       3,
       {61, 5, " 変換しない ", attribute::kWhite}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConversionSettings settings;
    c.set(settings);
    TextScreen screen;
    DrawField(screen, settings, c.field, c.column, FieldLook::kNormal, OriginalTexts());
    ExpectShown(screen, c.shown);
    // Drawn over the first look on the same screen: selecting may change the attribute but not the
    // text or its place.
    DrawField(screen, settings, c.field, c.column, FieldLook::kSelected, OriginalTexts());
    ExpectShown(screen, {c.shown.x, c.shown.y, c.shown.text, attribute::kYellowReverse});
  }
}

// The frame line takes up the cells the help text gives back. With ESC the text fills 64 cells
// between 8 and 8 of frame; without it the text needs 47, and the 33 left over split into 16 and
// 17.
TEST(EditorScreenTest, WithoutEscapeTheHelpLineOffersNoCancel) {
  EditorRun run;
  run.settings.escapeCancels = false;
  run.Edit();
  const TextScreen& screen = run.LastSeen();
  ExpectShown(screen, {0, 24, "╰───────────────", attribute::kCyan});
  ExpectShown(screen,
              {16, 24, " [Ctrl]+[←][→] : 数値の変更  ,  [Ret] : 確定 ", attribute::kYellow});
  ExpectShown(screen, {63, 24, "────────────────╯", attribute::kCyan});
}

// The file name keeps what the user typed, wildcards included, made absolute; a character from
// this system without a PC-98 code shows "?" in its cell.
TEST(EditorScreenTest, ShowsTheFileNameAsTypedMadeAbsolute) {
  EditorRun run;
  run.files = CurrentDirectoryOnly("/home/user/música/roughs");
  run.settings.fileSpec = "../battle\\BATTLE*.KIV";
  run.settings.outputDirectory = "/home/user/out/";
  run.Edit();
  const TextScreen& screen = run.LastSeen();
  // The edit writes the absolute path back into the settings: ".." has removed "roughs" and the
  // backslash has become a slash. The stored path keeps its "ú"; only the screen shows "?".
  EXPECT_EQ(run.settings.fileSpec, "/home/user/música/battle/BATTLE*.KIV");
  ExpectShown(screen, {27, 2, "/home/user/m?sica/battle/BATTLE*.KIV", attribute::kYellow});
  ExpectShown(screen, {27, 23, "/home/user/out/BATTLE*.RES  ）", attribute::kWhite});
}

// Paths on this system are long: each stays within its row, up to the frame, with the middle of
// its directory given up so that the file name stays whole.
TEST(EditorScreenTest, LongPathsStayWithinTheirRowsAndKeepTheirNames) {
  EditorRun run;
  run.settings.fileSpec = "/home/user/music/" + std::string(40, 'd') + "/BATTLE.KIV";
  run.settings.outputDirectory = "/out/" + std::string(50, 'o') + "/";
  run.Edit();
  const TextScreen& screen = run.LastSeen();
  // From x 27 to the frame 52 cells are free. The name takes 10 and "…" 2, so the directory keeps
  // 40: its first 20 and its last 20, the closing slash among them. In row 23 the closing "  ）"
  // takes 4 more, which leaves 18 at each end.
  ExpectShown(screen, {27, 2, "/home/user/music/ddd…" + std::string(19, 'd') + "/BATTLE.KIV",
                       attribute::kYellow});
  ExpectShown(
      screen,
      {27, 23, "/out/" + std::string(13, 'o') + "…" + std::string(17, 'o') + "/BATTLE.RES  ）",
       attribute::kWhite});
  for (int row : {2, 3, 23}) ExpectShown(screen, {79, row, "│", attribute::kCyan});
  EXPECT_EQ(RowText(screen, 3), "│" + std::string(78, ' ') + "│");
  ExpectShown(screen, {0, 24, "╰───────", attribute::kCyan});
}

// The width is a limit that a result may fall short of. For "/ああああ/SONG.KIV" in 15 cells the
// directory gets 3 in front and 2 behind; the slash behind leaves one cell, too narrow for "あ", so
// 14 are used. When the name alone is too long, the directory goes and the end of the name stays.
TEST(EditorScreenTest, FittingAPathCutsNoCharacterInTwo) {
  struct Case {
    std::string path;  // UTF-8, as the cells show it
    size_t width;
    std::string fitted;
  } cases[] = {
      {"/a/b/NAME.KIV", 13, "/a/b/NAME.KIV"},
      {"/aaaaaaaaaa/bbbbbbbbbb/S.KIV", 15, "/aaa…bbb/S.KIV"},
      {"/ああああ/SONG.KIV", 15, "/あ…/SONG.KIV"},
      {"/d/VERYLONGNAME.KIV", 10, "…NAME.KIV"},
      {"/d/日本語の名前.KIV", 9, "…前.KIV"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SjisToUtf8(FitPathToCells(Sjis(c.path).Bytes(), c.width)), c.fitted) << c.path;
  }
}

}  // namespace
}  // namespace fmwiden::testing
