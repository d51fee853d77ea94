// The Windows file services on real files in a temporary folder, through the rules every file
// system keeps (platform/file_system_contract.h), and what only Windows has: both separators,
// drive forms, the current directory, paths longer than the old limit of 260 characters and
// names that are one without regard to the case of any letter, as NTFS has them.
#include "platform/windows/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/written_outputs.h"
#include "platform/file_system_contract.h"
#include "support/temp_dir.h"

namespace fmwiden {
namespace {

namespace fs = std::filesystem;
using contract::Names;
using testing::TempDir;

std::string ReadAll(FileSystem& files, const std::string& path) {
  return contract::ReadAll(*files.OpenForReading(path));
}

void Write(OutputFile& output, std::string_view bytes) {
  output.Write(contract::Bytes(bytes));
}

struct WindowsSubject {
  TempDir dir;
  WindowsFileSystem files;

  static constexpr std::string_view kTemporaryPrefix = ".fmwiden-";  // hidden beside the target
  static std::string NotFound() { return SystemErrorText(ERROR_FILE_NOT_FOUND); }
  static std::string NoSuchFolder() { return SystemErrorText(ERROR_PATH_NOT_FOUND); }
  static std::string IsADirectory() { return kIsDirectory; }
  static std::string Denied() { return SystemErrorText(ERROR_ACCESS_DENIED); }

  std::string Root() const { return dir.str(); }
  void Write(std::string_view name, std::string_view bytes) const { dir.Write(name, bytes); }
  std::string Read(std::string_view name) const { return dir.Read(name); }
  Names List() const { return dir.List(); }
  void MakeDirectory(std::string_view name) const { fs::create_directory(dir / name); }
  void MakeReadOnly(std::string_view name) const {
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read);
  }
  void MakeWritable(std::string_view name) const {
    fs::permissions(dir / name, fs::perms::owner_all);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Windows, FileSystemContract, WindowsSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, RealFileSystemContract, WindowsSubject);

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  std::string At(std::string_view name) const { return dir.str() + "/" + std::string(name); }

  TempDir dir;
  WindowsFileSystem files;
};

TEST_F(WindowsFileSystemTest, BothSeparatorsSeparate) {
  dir.Write("Music/Song.kiv", "song");
  const std::string root = dir.str();
  EXPECT_EQ(files.ResolvePath(root + "\\music\\song.KIV"), root + "/Music/Song.kiv");
  EXPECT_EQ(ReadAll(files, root + "\\MUSIC/SONG.KIV"), "song");
  EXPECT_TRUE(files.IsDirectory(root + "\\music"));
  EXPECT_FALSE(files.IsDirectory(root + "/music/song.kiv"));
  auto input = files.OpenForReading(root + "\\music\\song.kiv");
  EXPECT_EQ(input->Path(), At("Music/Song.kiv"));
  EXPECT_TRUE(files.CreateAtomically(At("MUSIC/SONG.KIV"), input.get())->ReplacesSource());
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

TEST_F(WindowsFileSystemTest, ADriveWithoutSeparatorNamesTheDrivesCurrentFolder) {
  const std::string drive = dir.str().substr(0, 2);  // "C:"
  EXPECT_TRUE(files.IsDirectory(drive + "\\"));
  const fs::path former = fs::current_path();
  fs::current_path(dir.path());
  // The current folder of the current drive is the current directory.
  EXPECT_EQ(files.StandAlonePath(drive + "SONG.KIV"), dir.str() + "/SONG.KIV");
  EXPECT_EQ(files.StandAlonePath(drive + "SUB/"), dir.str() + "/SUB/");
  EXPECT_EQ(files.StandAlonePath(drive + "\\SONG.KIV"), drive + "\\SONG.KIV");
  EXPECT_EQ(files.StandAlonePath("SONG.KIV"), "SONG.KIV");
  fs::current_path(former);
  // Split as it stands, "C:SONG.KIV" would be SONG.KIV of the current directory: the services
  // refuse it rather than take another file.
  EXPECT_THROW(files.FindFiles(drive + "*.KIV", SearchMask::kFiles), FileError);
  EXPECT_THROW(files.MakeAbsolute(drive + "SONG.KIV", dir.str()), FileError);
  EXPECT_THROW(files.ResolvePath(drive + "SONG.KIV"), FileError);
  EXPECT_FALSE(files.IsDirectory(drive));
}

// What Explorer shows as one letter is replaced whole in an output name, and a folder given as a
// song is told with the pattern of its songs.
TEST_F(WindowsFileSystemTest, NamesAsWindowsUsersSeeThem) {
  EXPECT_EQ(files.LeadingCharacterLength("e\u0301te.KIV", Charset::kUtf8), 3u);
  EXPECT_EQ(files.LeadingCharacterLength("\u00E9te.KIV", Charset::kUtf8), 2u);
  EXPECT_EQ(files.LeadingCharacterLength("SONG.KIV", Charset::kUtf8), 1u);
  EXPECT_EQ(files.SongsOfFolder("My Songs"), "My Songs\\*");
  EXPECT_EQ(files.SongsOfFolder("C:\\My Songs\\"), "C:\\My Songs\\*");
}

// The system tells at once that the folder is missing; elsewhere that may wait for the commit.
TEST_F(WindowsFileSystemTest, AMissingFolderIsRefusedAtTheFirstWrite) {
  auto output = files.CreateAtomically(At("missing/NEW.KIV"));
  EXPECT_THROW(Write(*output, "new"), FileError);
  EXPECT_EQ(dir.List(), Names{});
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

// The letters of every script that has case, as CompareStringOrdinal has them; the ASCII rule of
// other systems would keep each pair apart.
TEST_F(WindowsFileSystemTest, NamesAreOneWhateverTheCaseOfTheirLetters) {
  const char* const same[][2] = {
      {"Été.KIV", "été.kiv"}, {"Ωmega.kiv", "ωMEGA.KIV"}, {"ＺＥＮ角.KIV", "ｚｅｎ角.kiv"},
      {"_é.KIV", "_É.KIV"},   {"SONG.KIV", "song.kiv"},
  };
  for (const auto& pair : same) {
    EXPECT_EQ(files.CompareNames(pair[0], pair[1], Charset::kUtf8), 0) << pair[0] << " " << pair[1];
  }
  const char* const apart[][2] = {{"é.KIV", "e.KIV"}, {"角.KIV", "用.KIV"}, {"A.KIV", "B.KIV"}};
  for (const auto& pair : apart) {
    const int order = files.CompareNames(pair[0], pair[1], Charset::kUtf8);
    EXPECT_NE(order, 0) << pair[0] << " " << pair[1];
    EXPECT_EQ(files.CompareNames(pair[1], pair[0], Charset::kUtf8), -order);
  }
}

TEST_F(WindowsFileSystemTest, PatternsFindNamesWhateverTheCaseOfTheirLetters) {
  for (const char* name : {"Été.KIV", "Ωmega.kiv", "ＺＥＮ角.KIV", "other.KIV"}) {
    dir.Write(name, "x");
  }
  EXPECT_EQ(files.FindFiles(At("été.KIV"), SearchMask::kFiles), Names{"Été.KIV"});
  EXPECT_EQ(files.FindFiles(At("ωMEGA.KIV"), SearchMask::kFiles), Names{"Ωmega.kiv"});
  EXPECT_EQ(files.FindFiles(At("ｚｅｎ*.kiv"), SearchMask::kFiles), Names{"ＺＥＮ角.KIV"});
  EXPECT_EQ(files.FindFiles(At("?TÉ.*"), SearchMask::kFiles), Names{"Été.KIV"});
}

TEST_F(WindowsFileSystemTest, OutputsWhoseNamesDifferInCaseAloneAreOne) {
  WrittenOutputs written(files, Charset::kUtf8);
  written.Record("C:/m/_é.KIV", "C:/m/Xé.KIV");
  EXPECT_EQ(written.WrittenFrom("C:/M/_É.kiv"), "C:/m/Xé.KIV");
  EXPECT_EQ(written.WrittenFrom("C:/m/_e.KIV"), std::nullopt);
}

// A killed run's temporary, in the program's own pattern and open in no process, goes at the first
// write into its folder, whatever run made it; one that a process still has open stays, and so
// does every name the program did not make and every ".swp", the kind no run holds open.
TEST_F(WindowsFileSystemTest, OnlyTheProgramsOwnDeadTemporariesAreRemoved) {
  const std::string dead = ".fmwiden-0123456789abcdef.tmp";
  const std::string live = ".fmwiden-fedcba9876543210.tmp";
  const Names others = {"._ONG.KIV.4242-0.tmp", ".fmwiden-0123456789abcdef.swp", ".fmwiden-1.tmp"};
  for (const std::string& name : others) dir.Write(name, "not the program's");
  dir.Write(dead, "half an output");
  dir.Write(live, "an output being written");
  HANDLE held = CreateFileW((dir / live).wstring().c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Names all = others;
  all.insert(all.end(), {live, "New.kiv"});
  std::sort(all.begin(), all.end());

  auto output = files.CreateAtomically(At("New.kiv"));
  output->Write(contract::Bytes("new"));
  output->Commit();
  EXPECT_EQ(dir.List(), all);
  CloseHandle(held);
}

// Two runs into one folder: the one that starts later sweeps it, and the other's temporary, open
// until it is in place, is not taken for a dead one.
TEST_F(WindowsFileSystemTest, ALiveRunsTemporarySurvivesAnotherRunsSweep) {
  auto first = files.CreateAtomically(At("first.kiv"));
  first->Write(contract::Bytes(std::string(contract::kBeyondTheBuffer, 'f')));
  WindowsFileSystem otherRun;
  auto second = otherRun.CreateAtomically(At("second.kiv"));
  second->Write(contract::Bytes("second"));
  second->Commit();
  first->Commit();
  EXPECT_EQ(dir.Read("first.kiv"), std::string(contract::kBeyondTheBuffer, 'f'));
  EXPECT_EQ(dir.Read("second.kiv"), "second");
  EXPECT_EQ(dir.List(), (Names{"first.kiv", "second.kiv"}));
}

}  // namespace
}  // namespace fmwiden
