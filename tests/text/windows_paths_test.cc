// The path texts of Windows: option tokens and the path forms of the wide calls. They hold no
// Windows call, so they run on every system.
#include "text/windows_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace fmwiden {
namespace {

// A leading slash is ambiguous on Windows, so the second character decides: another separator of
// either kind, even mixed as in "/\", makes the token a share path. The text alone is judged, and
// an empty token is no option.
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

TEST(WindowsPaths, ADriveWithoutSeparatorIsRelativeToThatDrive) {
  EXPECT_TRUE(IsDriveRelative("D:"));
  EXPECT_TRUE(IsDriveRelative("d:SONG.KIV"));
  EXPECT_FALSE(IsDriveRelative("D:\\SONG.KIV"));
  EXPECT_FALSE(IsDriveRelative("D:/"));
  EXPECT_FALSE(IsDriveRelative("SONG.KIV"));
  // A digit is no drive letter, so the colon alone does not make a path drive-relative.
  EXPECT_FALSE(IsDriveRelative("1:SONG"));
}

TEST(WindowsPaths, TheRootOfAPathIsKeptAsTyped) {
  struct Case {
    const char* path;
    size_t rootLength;
  };
  // The root includes the separator after it where one is typed: "//server/share/" counts 2 + 6 +
  // 1 + 5 + 1 = 15, and without the last separator 14. A server without a share is all root, and a
  // single leading separator counts 1.
  const Case cases[] = {
      {"C:/MUSIC/SONG.KIV", 3},  {"c:\\", 3},     {"//server/share/SONG.KIV", 15},
      {"\\\\server\\share", 14}, {"//server", 8}, {"\\MUSIC\\SONG.KIV", 1},
      {"MUSIC/SONG.KIV", 0},     {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PathRootLength(c.path), c.rootLength) << c.path;
}

TEST(WindowsPaths, AbsoluteFormsAgainstTheCurrentFolder) {
  struct Case {
    const char* path;
    const char* cwd;
    const char* absolute;
  };
  // ".." stops at the root, which for a share includes the share's name. A path with a leading
  // separator takes only the drive or share of cwd, and a trailing separator stays.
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
  // The current folder given is on C:, which cannot tell the one of D:, so there is no answer.
  EXPECT_EQ(WindowsAbsolutePath("D:SONG.KIV", "C:/"), std::nullopt);
}

TEST(WindowsPaths, LongFormsForTheWideCalls) {
  struct Case {
    const char* path;
    const char* longForm;
  };
  // Windows does not turn slashes into backslashes behind "\\?\", so the form must hold
  // backslashes already. For a share, "UNC\" takes the place of the two leading separators.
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

// Undoes the long form: the prefix goes, "UNC\" becomes the two leading slashes again, and a path
// without prefix only has its separators turned.
TEST(WindowsPaths, SystemPathsComeBackInProgramForm) {
  EXPECT_EQ(ProgramPathForm("\\\\?\\C:\\MUSIC\\SONG.KIV"), "C:/MUSIC/SONG.KIV");
  EXPECT_EQ(ProgramPathForm("\\\\?\\UNC\\server\\share\\x"), "//server/share/x");
  EXPECT_EQ(ProgramPathForm("C:\\MUSIC\\"), "C:/MUSIC/");
  EXPECT_EQ(ProgramPathForm("\\\\server\\share"), "//server/share");
}

}  // namespace
}  // namespace fmwiden
