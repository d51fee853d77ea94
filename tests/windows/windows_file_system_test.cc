// The Windows file services on real files in a temporary folder: names without regard to case,
// both separators, drive forms, the folder search, atomic output, the same-file test and paths
// longer than the old limit of 260 characters.
#include "console/windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fmwiden {
namespace {

namespace fs = std::filesystem;
using testing::PathText;
using testing::TempDir;

using Names = std::vector<std::string>;

std::string ReadAll(FileSystem& files, const std::string& path) {
  auto input = files.OpenForReading(path);
  std::vector<uint8_t> buffer(4096);
  size_t got = input->ReadAt(0, buffer);
  return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
}

void Write(OutputFile& output, std::string_view bytes) {
  output.Write({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  std::string At(std::string_view name) const { return dir.str() + "/" + std::string(name); }

  TempDir dir;
  WindowsFileSystem files;
};

TEST_F(WindowsFileSystemTest, NamesAreFoundWithoutRegardToCaseAndSpelledAsOnDisk) {
  dir.Write("Music/Song.kiv", "song");
  const std::string root = dir.str();
  EXPECT_EQ(files.ResolvePath(root + "/MUSIC/SONG.KIV"), root + "/Music/Song.kiv");
  EXPECT_EQ(files.ResolvePath(root + "\\music\\song.KIV"), root + "/Music/Song.kiv");
  EXPECT_EQ(files.ResolvePath(root + "/MUSIC/NEW.KIV"), root + "/Music/NEW.KIV");
  EXPECT_EQ(files.ResolvePath(root + "/MUSIC/"), root + "/Music/");
  EXPECT_EQ(ReadAll(files, root + "\\MUSIC/SONG.KIV"), "song");
  EXPECT_TRUE(files.IsDirectory(root + "\\music"));
  EXPECT_FALSE(files.IsDirectory(root + "/music/song.kiv"));
}

TEST_F(WindowsFileSystemTest, RelativePathsStayRelative) {
  dir.Write("Music/Song.kiv", "song");
  const fs::path former = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(files.ResolvePath("music\\SONG.KIV"), "Music/Song.kiv");
  EXPECT_EQ(files.AbsolutePath("music\\..\\music\\.\\SONG.KIV", Charset::kUtf8),
            dir.str() + "/music/SONG.KIV");
  EXPECT_EQ(files.CurrentDirectory(), dir.str());
  EXPECT_EQ(ReadAll(files, "MUSIC/SONG.KIV"), "song");
  fs::current_path(former);
}

TEST_F(WindowsFileSystemTest, DriveAndRootForms) {
  const std::string drive = dir.str().substr(0, 2);  // "C:"
  EXPECT_EQ(files.AbsolutePath(drive + "\\A\\B\\..\\C", Charset::kUtf8), drive + "/A/C");
  EXPECT_EQ(files.AbsolutePath(drive + "/../X", Charset::kUtf8), drive + "/X");
  EXPECT_TRUE(files.IsDirectory(drive + "\\"));
  // A drive without a separator names a directory only a command shell knows: refused.
  EXPECT_THROW(files.FindFiles(drive + "*.KIV", SearchMask::kFiles), FileError);
  EXPECT_THROW(files.AbsolutePath(drive + "SONG.KIV", Charset::kUtf8), FileError);
  EXPECT_FALSE(files.IsDirectory(drive));
}

TEST_F(WindowsFileSystemTest, TheSearchMatchesAsOnEverySystemAndSorts) {
  for (const char* name : {"b.kiv", "A.KIV", "song", "song.k86", ".hidden.kiv", "曲.KIV"}) {
    dir.Write(name, "x");
  }
  fs::create_directory(dir / "dir.kiv");
  EXPECT_EQ(files.FindFiles(At("*.KIV"), SearchMask::kFiles),
            (Names{"A.KIV", "b.kiv", "曲.KIV"}));
  EXPECT_EQ(files.FindFiles(At("SONG."), SearchMask::kFiles), (Names{"song"}));
  EXPECT_EQ(files.FindFiles(At("*.kiv"), SearchMask::kEverything),
            (Names{".hidden.kiv", "A.KIV", "b.kiv", "dir.kiv", "曲.KIV"}));
  EXPECT_EQ(files.FindFiles(At("missing/*.KIV"), SearchMask::kFiles), Names{});
}

TEST_F(WindowsFileSystemTest, OutputAppearsOnlyWhenCommittedAndReplacesTheOlderFile) {
  dir.Write("OUT.KIV", "older");
  {
    auto output = files.CreateAtomically(At("out.kiv"));
    Write(*output, "newer");
    EXPECT_EQ(dir.Read("OUT.KIV"), "older");
    EXPECT_EQ(dir.List().size(), 2u) << "the temporary file beside it";
    output->Commit();
  }
  EXPECT_EQ(dir.List(), (Names{"OUT.KIV"}));
  EXPECT_EQ(dir.Read("OUT.KIV"), "newer");

  {
    auto abandoned = files.CreateAtomically(At("NEW.KIV"));
    Write(*abandoned, "never");
  }
  EXPECT_EQ(dir.List(), (Names{"OUT.KIV"})) << "nothing left behind";
}

TEST_F(WindowsFileSystemTest, AReadOnlyOrFolderTargetIsRefusedBeforeAnythingIsWritten) {
  dir.Write("LOCKED.KIV", "kept");
  fs::permissions(dir / "LOCKED.KIV", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir / "FOLDER.KIV");
  EXPECT_THROW(files.CreateAtomically(At("LOCKED.KIV")), FileError);
  EXPECT_THROW(files.CreateAtomically(At("FOLDER.KIV")), FileError);
  EXPECT_THROW(files.CreateAtomically(At("missing/NEW.KIV")), FileError);
  EXPECT_EQ(dir.Read("LOCKED.KIV"), "kept");
  fs::permissions(dir / "LOCKED.KIV", fs::perms::owner_all);
  EXPECT_EQ(dir.List(), (Names{"FOLDER.KIV", "LOCKED.KIV"}));
}

TEST_F(WindowsFileSystemTest, OneFileUnderTwoSpellingsIsTheSameFile) {
  dir.Write("SONG.KIV", "a");
  dir.Write("OTHER.KIV", "b");
  EXPECT_TRUE(files.SameFile(At("SONG.KIV"), dir.str() + "\\song.kiv"));
  EXPECT_FALSE(files.SameFile(At("SONG.KIV"), At("OTHER.KIV")));
  EXPECT_FALSE(files.SameFile(At("SONG.KIV"), At("MISSING.KIV")));
}

TEST_F(WindowsFileSystemTest, PathsLongerThanTheOldLimitWork) {
  std::string path = dir.str();
  for (int i = 0; i < 12; ++i) path += "/" + std::string(24, static_cast<char>('a' + i));
  ASSERT_GT(path.size(), 300u);
  fs::create_directories(
      fs::path(LR"(\\?\)" + testing::Utf8Path(path).make_preferred().wstring()));
  const std::string song = path + "/SONG.KIV";
  auto output = files.CreateAtomically(song);
  Write(*output, "deep");
  output->Commit();
  EXPECT_EQ(ReadAll(files, song), "deep");
  EXPECT_EQ(files.FindFiles(path + "/*.KIV", SearchMask::kFiles), (Names{"SONG.KIV"}));
  EXPECT_EQ(files.ResolvePath(path + "/song.kiv"), song);
  EXPECT_TRUE(files.SameFile(song, path + "\\song.kiv"));
  // Too deep for the removal of the temporary folder: taken apart from the bottom up.
  for (std::string left = song; left.size() > dir.str().size(); left.resize(left.rfind('/'))) {
    fs::remove(fs::path(LR"(\\?\)" + testing::Utf8Path(left).make_preferred().wstring()));
  }
}

}  // namespace
}  // namespace fmwiden
