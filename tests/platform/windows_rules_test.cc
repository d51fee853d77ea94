// The text rules of the Windows console and paths: key events to keys, option tokens and the path
// forms of the wide calls. They hold no Windows call, so they run on every system.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/console_keys.h"
#include "platform/windows/paths.h"

namespace fmwiden {
namespace {

constexpr uint32_t kShift = console_control::kShift;
constexpr uint32_t kCtrl = console_control::kLeftCtrl;
constexpr uint32_t kRightCtrl = console_control::kRightCtrl;
constexpr uint32_t kNumLock = 0x0020;  // a state bit that must not count as a modifier

// Cursor keys carry Shift and Ctrl over, either Ctrl key counting alike. PageUp and PageDown
// become Ctrl with up or down, plus Shift if it is held. Keys that type a character lose their
// modifiers: Shift+Y is 'Y' with shift state 0, and Ctrl+Return is a plain Return. "+" and "-" go
// by the character, so Shift held for "+" adds no Shift to the Ctrl+Right it becomes.
TEST(ConsoleKeys, EventsBecomeTheKeysOfATerminal) {
  struct Case {
    ConsoleKeyEvent event;
    Key key;
  };
  const Case cases[] = {
      {{0x26, 0, 0}, {scan::kUp, 0, 0}},
      {{0x28, 0, kShift}, {scan::kDown, 0, shift::kShift}},
      {{0x25, 0, kCtrl}, {scan::kLeft, 0, shift::kCtrl}},
      {{0x27, 0, kRightCtrl | kShift | kNumLock}, {scan::kRight, 0, shift::kCtrl | shift::kShift}},
      {{0x21, 0, 0}, {scan::kUp, 0, shift::kCtrl}},                         // PageUp
      {{0x22, 0, kShift}, {scan::kDown, 0, shift::kCtrl | shift::kShift}},  // PageDown
      {{0x0D, u'\r', kCtrl}, {scan::kReturn, '\r', 0}},
      {{0x1B, 0x1B, 0}, {scan::kEsc, 0x1B, 0}},
      {{0x59, u'y', 0}, {scan::kY, 'y', 0}},
      {{0x59, u'Y', kShift}, {scan::kY, 'Y', 0}},
      {{0x4E, u'n', 0}, {scan::kN, 'n', 0}},
      {{0xBB, u'+', kShift}, {scan::kRight, 0, shift::kCtrl}},
      {{0x6D, u'-', 0}, {scan::kLeft, 0, shift::kCtrl}},  // the keypad's minus
      {{0x43, 0x03, kCtrl}, {scan::kBreak, 0x03, 0}},
      {{0x41, u'a', 0}, {scan::kOther, 'a', 0}},
      {{0x70, 0, 0}, {scan::kOther, 0, 0}},          // F1
      {{0x41, u'\u3042', 0}, {scan::kOther, 0, 0}},  // a character from an input method
  };
  for (const Case& c : cases) {
    std::optional<Key> key = KeyForConsoleEvent(c.event);
    // Stops here if no key came back, since the next line dereferences the optional.
    ASSERT_TRUE(key) << "virtual key " << c.event.virtualKey;
    EXPECT_EQ(*key, c.key) << "virtual key " << c.event.virtualKey;
  }
}

// A modifier pressed alone gives an empty optional and not a kOther key, so a caller can tell "no
// key" from "a key without a meaning".
TEST(ConsoleKeys, ModifierKeysAloneAreNoKeys) {
  for (uint16_t virtualKey : {0x10, 0x11, 0x12, 0x14, 0x5B, 0x90, 0xA0, 0xA3, 0xA5}) {
    EXPECT_FALSE(KeyForConsoleEvent({virtualKey, 0, kShift})) << virtualKey;
  }
}

// One leading "/" or "-" makes an option. Two leading separators name a share, in either slash and
// even mixed, as in "/\server". A path that starts with a drive letter and the empty token are no
// options.
TEST(WindowsPaths, SlashTokensAreOptionsUnlessTheyNameAShare) {
  EXPECT_TRUE(IsWindowsOptionToken("/P"));
  EXPECT_TRUE(IsWindowsOptionToken("/OC:\\OUT"));
  EXPECT_TRUE(IsWindowsOptionToken("/Windows/System32"));  // a directory there or not
  EXPECT_TRUE(IsWindowsOptionToken("-x"));
  EXPECT_FALSE(IsWindowsOptionToken("//server/share/SONG.KIV"));
  EXPECT_FALSE(IsWindowsOptionToken("/\\server\\share"));
  EXPECT_FALSE(IsWindowsOptionToken("\\\\server\\share\\SONG.KIV"));
  EXPECT_FALSE(IsWindowsOptionToken("C:/MUSIC/SONG.KIV"));
  EXPECT_FALSE(IsWindowsOptionToken(""));
}

// The colon must follow a letter and no separator may come after it. "D:" alone counts, "D:/" is
// absolute, and in "1:SONG" the digit names no drive.
TEST(WindowsPaths, ADriveWithoutSeparatorIsRelativeToThatDrive) {
  EXPECT_TRUE(IsDriveRelative("D:"));
  EXPECT_TRUE(IsDriveRelative("d:SONG.KIV"));
  EXPECT_FALSE(IsDriveRelative("D:\\SONG.KIV"));
  EXPECT_FALSE(IsDriveRelative("D:/"));
  EXPECT_FALSE(IsDriveRelative("SONG.KIV"));
  EXPECT_FALSE(IsDriveRelative("1:SONG"));
}

// The length takes in the separator that ends the root, if there is one: "//server/share/" is 15
// characters, but "\\server\share" ends without one and gives 14. A leading separator without a
// drive is a root of length 1, and a relative path has none.
TEST(WindowsPaths, TheRootOfAPathIsKeptAsTyped) {
  struct Case {
    const char* path;
    size_t rootLength;
  };
  const Case cases[] = {
      {"C:/MUSIC/SONG.KIV", 3},  {"c:\\", 3},     {"//server/share/SONG.KIV", 15},
      {"\\\\server\\share", 14}, {"//server", 8}, {"\\MUSIC\\SONG.KIV", 1},
      {"MUSIC/SONG.KIV", 0},     {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PathRootLength(c.path), c.rootLength) << c.path;
}

// The result has forward slashes, keeps the drive letter's case and keeps a separator at the end.
// ".." stops at the root, so "C:/../X" is "C:/X", and a share's name is part of that root. A path
// with a leading separator but no drive takes the root of the current folder: "/TOP" under
// "//server/share/music" gives "//server/share/TOP".
TEST(WindowsPaths, AbsoluteFormsAgainstTheCurrentFolder) {
  struct Case {
    const char* path;
    const char* cwd;
    const char* absolute;
  };
  const Case cases[] = {
      {"SONG.KIV", "C:/MUSIC", "C:/MUSIC/SONG.KIV"},
      {"..\\OUT\\", "C:/MUSIC", "C:/OUT/"},
      {"C:\\A\\B\\..\\C", "D:/X", "C:/A/C"},
      {"C:/../X", "D:/", "C:/X"},
      {"c:\\A\\.\\B", "D:/", "c:/A/B"},
      {"\\TOP\\SONG.KIV", "D:/MUSIC", "D:/TOP/SONG.KIV"},
      {"/TOP", "//server/share/music", "//server/share/TOP"},
      {"\\\\server\\share\\..\\..\\X", "C:/", "//server/share/X"},
      {"", "C:/MUSIC", "C:/MUSIC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsAbsolutePath(c.path, c.cwd), std::optional<std::string>(c.absolute)) << c.path;
  }
  // The given folder lies on C: and says nothing of the current folder on D:, so there is no
  // answer to give.
  EXPECT_EQ(WindowsAbsolutePath("D:SONG.KIV", "C:/"), std::nullopt);
}

// Windows does not turn "/" into "\" behind the "\\?\" prefix, so the separators have to be
// changed as the prefix goes on. For a share, "\\?\UNC\" replaces the two leading separators. A
// path that already has the prefix comes back as it was, so a second pass does no harm.
TEST(WindowsPaths, LongFormsForTheWideCalls) {
  struct Case {
    const char* path;
    const char* longForm;
  };
  const Case cases[] = {
      {"C:/MUSIC/SONG.KIV", "\\\\?\\C:\\MUSIC\\SONG.KIV"},
      {"c:\\", "\\\\?\\c:\\"},
      {"//server/share/SONG.KIV", "\\\\?\\UNC\\server\\share\\SONG.KIV"},
      {"\\\\?\\C:\\already", "\\\\?\\C:\\already"},
      {"//./COM1", "\\\\.\\COM1"},            // a device stays as it is
      {"MUSIC/SONG.KIV", "MUSIC\\SONG.KIV"},  // no absolute path: no prefix
  };
  for (const Case& c : cases) EXPECT_EQ(LongPathForm(c.path), c.longForm) << c.path;
}

// The way back from the long form: the prefix goes, a share gets its two leading separators again,
// and every "\" turns into "/". A path without the prefix only has its separators turned, and one
// at its end stays.
TEST(WindowsPaths, SystemPathsComeBackInProgramForm) {
  EXPECT_EQ(ProgramPathForm("\\\\?\\C:\\MUSIC\\SONG.KIV"), "C:/MUSIC/SONG.KIV");
  EXPECT_EQ(ProgramPathForm("\\\\?\\UNC\\server\\share\\x"), "//server/share/x");
  EXPECT_EQ(ProgramPathForm("C:\\MUSIC\\"), "C:/MUSIC/");
  EXPECT_EQ(ProgramPathForm("\\\\server\\share"), "//server/share");
}

}  // namespace
}  // namespace fmwiden
