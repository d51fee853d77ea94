// The Windows file services on real files in a temporary folder: names without regard to case,
// both separators, drive forms, the folder search, atomic output, the same-file test and paths
// longer than the old limit of 260 characters.
#include "platform/windows/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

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
  EXPECT_EQ(files.CurrentDirectory(), dir.str());
  EXPECT_EQ(files.MakeAbsolute("music\\..\\music\\.\\SONG.KIV", files.CurrentDirectory()),
            dir.str() + "/music/SONG.KIV");
  EXPECT_EQ(ReadAll(files, "MUSIC/SONG.KIV"), "song");
  fs::current_path(former);
}

TEST_F(WindowsFileSystemTest, ADriveWithoutSeparatorIsRefused) {
  const std::string drive = dir.str().substr(0, 2);  // "C:"
  EXPECT_TRUE(files.IsDirectory(drive + "\\"));
  // A drive without a separator names a directory only a command shell knows.
  EXPECT_THROW(files.FindFiles(drive + "*.KIV", SearchMask::kFiles), FileError);
  EXPECT_THROW(files.MakeAbsolute(drive + "SONG.KIV", dir.str()), FileError);
  EXPECT_THROW(files.ResolvePath(drive + "SONG.KIV"), FileError);
  EXPECT_FALSE(files.IsDirectory(drive));
}

TEST_F(WindowsFileSystemTest, TheSearchMatchesAsOnEverySystemAndSorts) {
  for (const char* name : {"b.kiv", "A.KIV", "song", "song.k86", ".hidden.kiv", "曲.KIV"}) {
    dir.Write(name, "x");
  }
  fs::create_directory(dir / "dir.kiv");
  EXPECT_EQ(files.FindFiles(At("*.KIV"), SearchMask::kFiles), (Names{"A.KIV", "b.kiv", "曲.KIV"}));
  EXPECT_EQ(files.FindFiles(At("SONG."), SearchMask::kFiles), (Names{"song"}));
  EXPECT_EQ(files.FindFiles(At("*.kiv"), SearchMask::kEverything),
            (Names{".hidden.kiv", "A.KIV", "b.kiv", "dir.kiv", "曲.KIV"}));
  EXPECT_EQ(files.FindFiles(At("missing/*.KIV"), SearchMask::kFiles), Names{});
}

TEST_F(WindowsFileSystemTest, OutputAppearsOnlyWhenCommittedAndReplacesTheOlderFile) {
  dir.Write("OUT.KIV", "older");
  {
    auto output = files.CreateAtomically(At("out.kiv"));
    EXPECT_EQ(output->Path(), At("OUT.KIV"));
    Write(*output, "newer");
    EXPECT_EQ(dir.Read("OUT.KIV"), "older");
    output->Commit();
  }
  EXPECT_EQ(dir.List(), (Names{"OUT.KIV"}));
  EXPECT_EQ(dir.Read("OUT.KIV"), "newer");

  {
    auto abandoned = files.CreateAtomically(At("NEW.KIV"));
    Write(*abandoned, std::string(100000, 'x'));  // more than is held back before writing
    EXPECT_EQ(dir.List().size(), 2u) << "the temporary file beside it";
  }
  EXPECT_EQ(dir.List(), (Names{"OUT.KIV"})) << "nothing left behind";
}

TEST_F(WindowsFileSystemTest, WhatCannotBeReplacedIsRefusedAtTheFirstWrite) {
  dir.Write("LOCKED.KIV", "kept");
  fs::permissions(dir / "LOCKED.KIV", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir / "FOLDER.KIV");
  for (const char* name : {"LOCKED.KIV", "FOLDER.KIV", "missing/NEW.KIV"}) {
    auto output = files.CreateAtomically(At(name));
    EXPECT_THROW(Write(*output, "new"), FileError) << name;
  }
  EXPECT_EQ(dir.Read("LOCKED.KIV"), "kept");
  fs::permissions(dir / "LOCKED.KIV", fs::perms::owner_all);
  EXPECT_EQ(dir.List(), (Names{"FOLDER.KIV", "LOCKED.KIV"}));
}

TEST_F(WindowsFileSystemTest, AnOutputUnderAnotherSpellingOfItsInputReplacesTheSource) {
  dir.Write("SONG.KIV", "a");
  dir.Write("OTHER.KIV", "b");
  auto input = files.OpenForReading(dir.str() + "\\song.kiv");
  EXPECT_EQ(input->Path(), At("SONG.KIV"));
  EXPECT_TRUE(files.CreateAtomically(At("Song.Kiv"), input.get())->ReplacesSource());
  auto other = files.CreateAtomically(At("OTHER.KIV"), input.get());
  EXPECT_FALSE(other->ReplacesSource());
  auto itself = files.CreateAtomically(At("SONG.KIV"), input.get());
  EXPECT_THROW(Write(*itself, "x"), FileError);
  EXPECT_EQ(dir.Read("SONG.KIV"), "a");
}

TEST_F(WindowsFileSystemTest, AnInputChangedWhileOpenIsTold) {
  dir.Write("SONG.KIV", "song");
  auto input = files.OpenForReading(At("SONG.KIV"));
  EXPECT_NO_THROW(input->CheckUnchanged());
  dir.Write("SONG.KIV", "a longer song");
  EXPECT_THROW(input->CheckUnchanged(), FileError);
  EXPECT_THROW(files.OpenForReading(dir.str()), FileError) << "a folder is no file";
}

TEST_F(WindowsFileSystemTest, OpeningWhatIsNoFileSaysWhy) {
  fs::create_directory(dir / "FOLDER.KIV");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {At("folder.kiv"), kIsDirectory},
      {At("MISSING.KIV"), SystemErrorText(ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    try {
      files.OpenForReading(c.path);
      ADD_FAILURE() << c.path << " was opened";
    } catch (const FileError& error) {
      EXPECT_EQ(error.reason, c.reason) << c.path;
    }
  }
}

TEST_F(WindowsFileSystemTest, ABackupIsTheFormerFileUnderASecondName) {
  dir.Write("SONG.RES", "former");
  dir.Write("SONG.R$$", "older backup");
  auto output = files.CreateAtomically(At("SONG.RES"));
  Write(*output, "new");
  files.KeepBackup(output->Path(), At("SONG.R$$"));
  output->Commit();
  EXPECT_EQ(dir.Read("SONG.RES"), "new");
  EXPECT_EQ(dir.Read("SONG.R$$"), "former");
  EXPECT_EQ(dir.List(), (Names{"SONG.R$$", "SONG.RES"}));
}

TEST_F(WindowsFileSystemTest, PathsLongerThanTheOldLimitWork) {
  std::string path = dir.str();
  for (int i = 0; i < 12; ++i) path += "/" + std::string(24, static_cast<char>('a' + i));
  ASSERT_GT(path.size(), 300u);
  fs::create_directories(fs::path(LR"(\\?\)" + testing::Utf8Path(path).make_preferred().wstring()));
  const std::string song = path + "/SONG.KIV";
  auto output = files.CreateAtomically(song);
  Write(*output, "deep");
  output->Commit();
  EXPECT_EQ(ReadAll(files, song), "deep");
  EXPECT_EQ(files.FindFiles(path + "/*.KIV", SearchMask::kFiles), (Names{"SONG.KIV"}));
  EXPECT_EQ(files.ResolvePath(path + "/song.kiv"), song);
  // Too deep for the removal of the temporary folder: taken apart from the bottom up.
  for (std::string left = song; left.size() > dir.str().size(); left.resize(left.rfind('/'))) {
    fs::remove(fs::path(LR"(\\?\)" + testing::Utf8Path(left).make_preferred().wstring()));
  }
}

}  // namespace
}  // namespace fmwiden
