/*
 * Feeds scripted key bytes to the settings editor and checks what comes out: the changed settings,
 * an exit code, the screens shown between keys and the text left on the console. Each EditorRun is
 * one session: a test adjusts its settings, console or keyboard first, then calls Edit with the
 * typed bytes. The keyboard's record of screens shows what the user saw before each key was read,
 * while the console shows what remains afterwards. An exit code of nullopt means the edit was
 * confirmed, kExitNotConverted that the file was left.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_harness.h"
#include "messages/messages.h"

namespace fmwiden::testing {
namespace {

constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kRight = "\x1b[C";
// In these terminal sequences the number after the semicolon is the modifier: 5 stands for Ctrl,
// while the tests below use 2 for Shift and 6 for Ctrl+Shift.
constexpr std::string_view kCtrlUp = "\x1b[1;5A";
constexpr std::string_view kCtrlDown = "\x1b[1;5B";
constexpr std::string_view kCtrlRight = "\x1b[1;5C";
constexpr std::string_view kCtrlLeft = "\x1b[1;5D";

// Joins the keys into one unbroken byte string, so the editor itself has to find where each escape
// sequence ends.
std::string Typed(std::initializer_list<std::string_view> keys) {
  std::string bytes;
  for (std::string_view key : keys) bytes += key;
  return bytes;
}

TEST(EditSettingsTest, TypedKeysChangeTheSettingsAndReturnConfirms) {
  struct Case {
    const char* what;
    // Up from the first row wraps to the bottom: one Up reaches the response file row, two the
    // extension, three the voice map and four the volume.
    std::string typed;
    // Changes a copy of the starting settings into the expected ones; a lambda without captures
    // converts to this plain function pointer.
    void (*expect)(ConversionSettings&);
  } cases[] = {
      {"Ctrl+Right on FM4", Typed({kCtrlRight, "\r"}),
       [](ConversionSettings& s) { s.targets[kFm4].source = 2; }},
      {"the fallback + for Ctrl+Right", "+\r",
       [](ConversionSettings& s) { s.targets[kFm4].source = 2; }},
      {"delay of FM4 up twice", Typed({kDown, kCtrlRight, kCtrlRight, "\r"}),
       [](ConversionSettings& s) { s.targets[kFm4].delay = 6; }},
      {"application cursor keys and PageUp for detune of FM5",
       Typed({"\x1bOB", "\x1bOB", "\x1bOC", "\x1b[5~", "\r"}),
       [](ConversionSettings& s) { s.targets[kFm5].detune = -14; }},
      {"volume of FM6", Typed({kUp, kUp, kUp, kUp, kRight, kRight, kCtrlDown, "\r"}),
       [](ConversionSettings& s) { s.targets[kFm6].volume = 110; }},
      {"voice map entry 21", Typed({kUp, kUp, kUp, "\x1b[D", kCtrlUp, "\r"}),
       [](ConversionSettings& s) { s.voiceMap[21] = 92; }},
      {"both yes/no fields", Typed({kUp, kRight, kUp, "\x1b[D", "\r"}),
       [](ConversionSettings& s) { s.changeExtension = s.writeResponseFile = true; }},
      {"Shift with the cursor keys does nothing",
       Typed({"\x1b[1;2C", "\x1b[1;6D", "\x1b[1;2B", "\r"}), [](ConversionSettings&) {}},
      {"FM4 to SSG3(kill) silences SSG3", Typed({kCtrlLeft, kCtrlLeft, "\r"}),
       [](ConversionSettings& s) {
         // Ctrl+Left takes FM4 from source 1 to 0 and then around to 6. Passing through 0 also
         // clears the sources of FM5 and FM6, and they stay 0 when FM4 gets a source again.
         // Sources 4 to 6 map to ssgKilled[source - 4], so 6 sets the last mark.
         s.targets[kFm4] = {.source = 6, .extendedFm = true};
         s.targets[kFm5].source = s.targets[kFm6].source = 0;
         s.ssgKilled = {false, false, true};
       }},
      {"SSG2 stays silenced while one target still kills it",
       Typed({kCtrlLeft, kCtrlLeft, kCtrlLeft, kRight, kCtrlLeft, kCtrlLeft, kCtrlRight, kCtrlRight,
              kCtrlRight, kCtrlRight, "\r"}),
       [](ConversionSettings& s) {
         // Three steps left take FM4 through 0 and 6 to 5. FM5, cleared on the way, reaches 5 in
         // two steps, then four steps right take it through 6, 0 and 1 to 2. FM4 still holds 5, so
         // the mark at index 1 must survive FM5 letting go of it.
         s.targets[kFm4] = {.source = 5, .extendedFm = true};
         s.targets[kFm5].source = 2;
         s.targets[kFm6].source = 0;
         s.ssgKilled = {false, true, false};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorRun run;
    // Copied before the edit, so a field the case does not mention must come out unchanged.
    ConversionSettings expected = run.settings;
    expected.fileSpec = "/home/user/music/SONG.KIV";
    c.expect(expected);
    run.Edit(c.typed);
    EXPECT_EQ(run.exitCode, std::nullopt);
    // A key left over would mean that the editor ended before the closing Return.
    EXPECT_TRUE(run.keyboard.keys.exhausted());
    EXPECT_EQ(run.settings, expected);
    // The messages that follow stand on a clean screen.
    for (int row = 0; row < kScreenRows; ++row) EXPECT_EQ(run.console.RowText(row), "") << row;
  }
}

TEST(EditSettingsTest, TheSelectionIsRedrawnAfterEveryKey) {
  EditorRun run;
  run.Edit(Typed({kDown, kCtrlLeft, kUp, kRight, kRight, kCtrlLeft, kUp, kRight, "\x1b[1;2C"}));
  // A screen is recorded each time the editor asks for a key, so seen[0] is the first drawing and
  // seen[n] the state after n keys. Nine keys give ten screens, the last one taken when the input
  // has run out.
  const std::vector<TextScreen>& seen = run.keyboard.seen;
  // Stops the test here on a wrong count, since the checks below index up to seen[9].
  ASSERT_EQ(seen.size(), 10u);

  // Down: the channel of FM4 goes back to white, the delay of FM4 is selected.
  EXPECT_TRUE(HasAttribute(seen[1], 31, 5, 12, attribute::kWhite));
  EXPECT_TRUE(HasAttribute(seen[1], 34, 7, 6, attribute::kYellowReverse));
  EXPECT_EQ(ShownAt(seen[2], 34, 7, 6), " 30 ms");
  // Up, right, right: FM6's channel is selected; Ctrl+Left makes it FM2.
  EXPECT_TRUE(HasAttribute(seen[5], 61, 5, 12, attribute::kYellowReverse));
  // Positions are column, row and width in screen cells. A full-width character fills two cells,
  // so this text of nine characters is 12 cells wide.
  EXPECT_EQ(ShownAt(seen[6], 61, 5, 12), "  Ｆ Ｍ ２  ");
  EXPECT_TRUE(HasAttribute(seen[6], 31, 5, 12, attribute::kWhite));

  // Up wraps to the response file row; Right turns it to yes: the plain yes in reverse, while
  // the marked no stays until the field is drawn normal again.
  EXPECT_EQ(ShownAt(seen[8], 32, 22, 8), " す  る ");
  EXPECT_TRUE(HasAttribute(seen[8], 32, 22, 8, attribute::kYellowReverse));
  EXPECT_EQ(ShownAt(seen[8], 52, 22, 8), "[しない]");
  EXPECT_TRUE(HasAttribute(seen[8], 52, 22, 8, attribute::kGreen));
  // Shift+Right changes nothing, yet the field is drawn again: normal, then selected.
  EXPECT_EQ(ShownAt(seen[9], 52, 22, 8), " しない ");
  EXPECT_TRUE(HasAttribute(seen[9], 52, 22, 8, attribute::kWhite));
  EXPECT_TRUE(HasAttribute(seen[9], 32, 22, 8, attribute::kYellowReverse));
}

TEST(EditSettingsTest, ATargetLeftWithoutSourceShowsTheOnesAfterItUnused) {
  EditorRun run;
  run.Edit(Typed({kCtrlLeft}));
  const TextScreen& screen = run.LastSeen();
  EXPECT_EQ(ShownAt(screen, 31, 5, 12), " 変換しない ");
  EXPECT_TRUE(HasAttribute(screen, 31, 5, 12, attribute::kYellowReverse));
  // The channel fields of FM5 and FM6, each 15 columns right of the one before; they change
  // although only FM4 was touched.
  for (int x : {46, 61}) {
    EXPECT_EQ(ShownAt(screen, x, 5, 12), " 変換しない ");
    EXPECT_TRUE(HasAttribute(screen, x, 5, 12, attribute::kWhite));
  }
}

// Expects the banner, the file name and the refusal on a fresh message screen, as both ESC and the
// end of the input leave it.
void ExpectNotConvertedMessage(const EditorRun& run) {
  EXPECT_EQ(run.exitCode, kExitNotConverted);
  EXPECT_EQ(run.console.RowText(0).substr(0, 27), " OPN to OPNA Data converter");
  EXPECT_EQ(run.console.RowText(4), "   Filename : /home/user/music/SONG.KIV");
  EXPECT_EQ(run.console.RowText(6), "   このファイルは変換しませんでした。");
  EXPECT_EQ(run.console.RowText(24), "");
  // RowText gives only the characters, so the colours are checked in the raw output: label in
  // white, name in yellow, then a reset before the message.
  EXPECT_NE(run.console.transcript().find("\x1b[37m   Filename : \x1b[33m/home/user/music/SONG.KIV"
                                          "\r\n\r\n\x1b[m   "),
            std::string::npos);
}

TEST(EditSettingsTest, EscapeAbandonsTheFileWithExitCode2) {
  EditorRun run;
  // ESC also begins every cursor key sequence; followed by Return it must count as a key of its
  // own, and Return must stay unread.
  run.Edit(Typed({kCtrlRight, "\x1b", "\r"}));
  ExpectNotConvertedMessage(run);
  EXPECT_FALSE(run.keyboard.keys.exhausted()) << "a key after ESC was read";
}

TEST(EditSettingsTest, TheEndOfTheInputActsAsEscape) {
  EditorRun cancelled;
  cancelled.Edit(Typed({kCtrlRight}));
  ExpectNotConvertedMessage(cancelled);

  EditorRun confirmed;
  confirmed.settings.escapeCancels = false;
  // Source 4 maps to ssgKilled[0]. The keys only change FM4, so the mark expected below has to
  // come from FM5's untouched target.
  confirmed.settings.targets[kFm5] = {.source = 4, .extendedFm = true};
  confirmed.Edit(Typed({kCtrlRight}));
  EXPECT_EQ(confirmed.exitCode, std::nullopt);
  EXPECT_EQ(confirmed.settings.targets[kFm4].source, 2);
  EXPECT_EQ(confirmed.settings.ssgKilled, (std::array<bool, 3>{true, false, false}));
}

TEST(EditSettingsTest, EscapeWithoutCancelConfirmsLikeReturn) {
  EditorRun run;
  run.settings.escapeCancels = false;
  run.Edit(Typed({kCtrlLeft, kCtrlLeft, "\x1b", "\r"}));
  EXPECT_EQ(run.exitCode, std::nullopt);
  // The two steps left bring FM4 to source 6, hence the third mark, just as when Return confirms.
  EXPECT_EQ(run.settings.ssgKilled, (std::array<bool, 3>{false, false, true}));
  EXPECT_FALSE(run.keyboard.keys.exhausted()) << "the editor went on after ESC";
  EXPECT_EQ(run.console.RowText(0), "");
}

// A terminal too small for the screen, or keys typed at a terminal with no screen to show them
// on: the file is left, with the reason, before any key is read.
TEST(EditSettingsTest, NoScreenToEditOnGetsAMessageInstead) {
  struct Case {
    // Each case turns off just one of fits and keepsScreen, so the reason shown belongs to that
    // one alone.
    bool fits, keepsScreen, fromScript;
    std::string reason;
  } cases[] = {
      {false, true, false, "   画面が小さすぎます（８０×２４文字以上が必要です）"},
      {true, false, false, "   エディタの画面を表示できる端末がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EditorRun run;
    run.console.SetFitsFullScreen(c.fits);
    run.console.SetKeepsScreen(c.keepsScreen);
    run.keyboard.keys.SetFromScript(c.fromScript);
    ConversionSettings before = run.settings;
    run.Edit(Typed({"\r"}));
    EXPECT_EQ(run.exitCode, kExitNotConverted);
    EXPECT_TRUE(run.keyboard.seen.empty()) << "the editor waited for a key";
    EXPECT_EQ(run.console.RowText(4), "   Filename : /home/user/music/SONG.KIV");
    EXPECT_EQ(run.console.RowText(6), c.reason);
    // The reason takes row 6, which pushes this message two rows below its place after a plain
    // cancel.
    EXPECT_EQ(run.console.RowText(8), "   このファイルは変換しませんでした。");
    // Takes fileSpec out of the comparison; every other setting must be as it was before the run.
    run.settings.fileSpec = before.fileSpec;
    EXPECT_EQ(run.settings, before);
  }
}

// Options leave extendedFm set after /TA followed by /T1; the editor shows what will be
// converted, and sets the silencing marks afresh.
TEST(EditSettingsTest, AKillMarkLeftByTheOptionsOnAnFmSourceIsCleared) {
  EditorRun run;
  run.settings.targets[kFm4] = {.source = 1, .extendedFm = true};
  run.settings.ssgKilled = {true, false, false};
  // Return alone changes no field, so the cleared marks come from the editor's own handling of the
  // settings it was given.
  run.Edit(Typed({"\r"}));
  EXPECT_EQ(ShownAt(run.LastSeen(), 31, 5, 12), "  Ｆ Ｍ １  ");
  EXPECT_FALSE(run.settings.targets[kFm4].extendedFm);
  EXPECT_EQ(run.settings.ssgKilled, (std::array<bool, 3>{false, false, false}));
}

// Output as plain lines cannot redraw a row: the banner the driver wrote must not come again
// with the cancel message, nor with the messages after a confirmed edit.
TEST(EditSettingsTest, OnPlainLinesTheScreenIsLeftAlone) {
  // Return takes the path of a confirmed edit, ESC that of the cancel message.
  for (std::string_view typed : {"\r", "\x1b"}) {
    EditorRun run;
    run.console.SetKeepsScreen(false);
    run.keyboard.keys.SetFromScript(true);
    ShowBanner(run.console);
    std::string banner = run.console.transcript();
    run.Edit(typed);
    ShowFreshMessageScreen(run.console);
    // Cuts off the banner written before the edit, so the search sees only later output.
    std::string after = run.console.transcript().substr(banner.size());
    EXPECT_EQ(after.find(" OPN to OPNA"), std::string::npos) << after;
    EXPECT_EQ(run.console.RowText(0).substr(0, 27), " OPN to OPNA Data converter");
  }
}

}  // namespace
}  // namespace fmwiden::testing
