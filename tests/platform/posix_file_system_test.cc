#include "platform/posix/file_system.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#include "driver/exit_status.h"
#include "platform/posix/breaks.h"
#include "support/temp_dir.h"

namespace fmwiden {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string ReadAll(InputFile& file) {
  std::string result;
  uint8_t buffer[7];
  for (size_t got; (got = file.ReadAt(result.size(), buffer)) > 0;) {
    result.append(reinterpret_cast<const char*>(buffer), got);
  }
  return result;
}

// Runs body in a child process and gives its exit code, so that what it changes for the whole
// process (a file size limit, the break flag, its user) stays there. With asUser, a child of root
// takes the user nobody, for whom permissions hold.
int RunInChild(const std::function<int()>& body, bool asUser = false) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (asUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    int code = 91;
    try {
      if (auto ended = ExitCodeIfEnded([&] { code = body(); })) code = *ended;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "child: %s\n", error.what());
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 0 when action throws FileError for path with the reason of error.
int ExpectFileError(const std::function<void()>& action, const std::string& path, int error) {
  try {
    action();
  } catch (const FileError& e) {
    if (e.path == path && e.reason == std::strerror(error)) return 0;
    std::fprintf(stderr, "FileError %s: %s\n", e.path.c_str(), e.reason.c_str());
    return 2;
  }
  return 1;
}

// Lets the unprivileged child of RunInChild list and enter the test's directory.
constexpr fs::perms kOthersMayLook = fs::perms::others_read | fs::perms::others_exec;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  std::string At(std::string_view relative) const {
    return dir.str() + "/" + std::string(relative);
  }

  TempDir dir;
  PosixFileSystem files{Charset::kUtf8};
};

TEST_F(PosixFileSystemTest, NamesInAnotherCaseReachTheFilesOnDisk) {
  dir.Write("Music/Song.KIV", "notes");
  dir.Write("Music/a.kiv", "lower");
  dir.Write("Music/A.KIV", "upper");

  EXPECT_EQ(files.ResolvePath(At("MUSIC/song.kiv")), At("Music/Song.KIV"));
  EXPECT_EQ(files.ResolvePath(At("music//")), At("Music/"));
  // The spelling that exists wins; else the first variant in byte order.
  EXPECT_EQ(files.ResolvePath(At("music/a.kiv")), At("Music/a.kiv"));
  EXPECT_EQ(files.ResolvePath(At("music/a.Kiv")), At("Music/A.KIV"));
  // From the first missing component on, the path stays as given.
  EXPECT_EQ(files.ResolvePath(At("MUSIC/New/SONG.KIV")), At("Music/New/SONG.KIV"));

  EXPECT_TRUE(files.IsDirectory(At("MUSIC")));
  EXPECT_FALSE(files.IsDirectory(At("MUSIC/SONG.KIV")));
  EXPECT_FALSE(files.IsDirectory(At("NOWHERE")));
  EXPECT_EQ(ReadAll(*files.OpenForReading(At("MUSIC/SONG.KIV"))), "notes");
  EXPECT_EQ(files.FindFiles(At("music/s*.KIV"), SearchMask::kFiles),
            std::vector<std::string>{"Song.KIV"});
  // An output knows when its name leads to the file it is made from.
  auto song = files.OpenForReading(At("Music/Song.KIV"));
  EXPECT_TRUE(files.CreateAtomically(At("MUSIC/SONG.kiv"), song.get())->ReplacesSource());
  auto lower = files.OpenForReading(At("Music/a.kiv"));
  EXPECT_FALSE(files.CreateAtomically(At("Music/A.KIV"), lower.get())->ReplacesSource());
  EXPECT_FALSE(files.CreateAtomically(At("Music/none"), lower.get())->ReplacesSource());
}

TEST_F(PosixFileSystemTest, SearchMaskDecidesOnHiddenNamesDirectoriesAndLinks) {
  for (const char* name : {"b.kiv", "A.KIV", ".hidden.kiv", "my.song.kiv", "c.txt"}) {
    dir.Write(name, "x");
  }
  fs::create_directory(dir / "sub.kiv");
  fs::create_symlink("b.kiv", dir / "link.kiv");
  fs::create_symlink("missing", dir / "dangling.kiv");

  using Names = std::vector<std::string>;
  EXPECT_EQ(files.FindFiles(At("*.KIV"), SearchMask::kFiles),
            (Names{"A.KIV", "b.kiv", "link.kiv", "my.song.kiv"}));
  EXPECT_EQ(files.FindFiles(At("*.kiv"), SearchMask::kEverything),
            (Names{".hidden.kiv", "A.KIV", "b.kiv", "dangling.kiv", "link.kiv", "my.song.kiv",
                   "sub.kiv"}));
  EXPECT_EQ(files.FindFiles(At("*"), SearchMask::kEverything).size(), 8u);  // no "." or ".."
  EXPECT_TRUE(files.FindFiles(At("gone/*.KIV"), SearchMask::kFiles).empty());
}

TEST_F(PosixFileSystemTest, ReadsAtOffsetsAndReportsWhatCannotBeRead) {
  dir.Write("Song.kiv", "0123456789");
  auto file = files.OpenForReading(At("SONG.KIV"));
  uint8_t buffer[4];
  ASSERT_EQ(file->ReadAt(3, buffer), 4u);
  EXPECT_EQ(std::string(buffer, buffer + 4), "3456");
  EXPECT_EQ(file->ReadAt(8, buffer), 2u);
  EXPECT_EQ(file->ReadAt(10, buffer), 0u);

  fs::create_directory(dir / "Folder");
  EXPECT_EQ(ExpectFileError([&] { files.OpenForReading(At("folder")); }, At("Folder"), EISDIR), 0);
  EXPECT_EQ(ExpectFileError([&] { files.OpenForReading(At("FOLDER/none.kiv")); },
                            At("Folder/none.kiv"), ENOENT),
            0);

  dir.Write("locked.kiv", "x");
  fs::permissions(dir.path(), kOthersMayLook, fs::perm_options::add);
  fs::permissions(dir / "locked.kiv", fs::perms::none);
  EXPECT_EQ(RunInChild(
                [&] {
                  return ExpectFileError([&] { files.OpenForReading(At("LOCKED.KIV")); },
                                         At("locked.kiv"), EACCES);
                },
                /*asUser=*/true),
            0);
}

TEST_F(PosixFileSystemTest, OutputAppearsOnlyOnCommit) {
  dir.Write("Out.kiv", "old");
  auto output = files.CreateAtomically(At("OUT.KIV"));
  output->Write(Bytes("new "));
  output->Write(Bytes("bytes"));
  EXPECT_EQ(dir.Read("Out.kiv"), "old");
  // The replacement has no name either while it is written.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Out.kiv"});

  output->Commit();
  EXPECT_EQ(dir.Read("Out.kiv"), "new bytes");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Out.kiv"});

  // A new file has no name at all until it is complete, however much of it is written.
  auto fresh = files.CreateAtomically(At("New.kiv"));
  fresh->Write(Bytes(std::string(100000, 'n')));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Out.kiv"});
  fresh->Commit();
  EXPECT_EQ(dir.Read("New.kiv"), std::string(100000, 'n'));
}

TEST_F(PosixFileSystemTest, ANameTakenBeforeTheCommitIsReplaced) {
  auto output = files.CreateAtomically(At("song.kiv"));
  output->Write(Bytes("ours"));
  dir.Write("song.kiv", "theirs");
  output->Commit();
  EXPECT_EQ(dir.Read("song.kiv"), "ours");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"song.kiv"});
}

TEST_F(PosixFileSystemTest, UncommittedOutputLeavesNothing) {
  dir.Write("old.kiv", "old");
  {
    auto replacing = files.CreateAtomically(At("old.kiv"));
    replacing->Write(Bytes("new"));
    auto fresh = files.CreateAtomically(At("fresh.kiv"));
    fresh->Write(Bytes(std::string(100000, 'x')));
  }
  EXPECT_EQ(dir.List(), std::vector<std::string>{"old.kiv"});
  EXPECT_EQ(dir.Read("old.kiv"), "old");
}

TEST_F(PosixFileSystemTest, LargeOutputKeepsEveryByteInOrder) {
  std::string expected;
  auto output = files.CreateAtomically(At("big.kiv"));
  for (size_t size : {1u, 65535u, 2u, 70000u, 65536u, 3u}) {
    std::string piece(size, static_cast<char>('a' + expected.size() % 26));
    output->Write(Bytes(piece));
    expected += piece;
  }
  output->Commit();
  EXPECT_EQ(dir.Read("big.kiv"), expected);
}

TEST_F(PosixFileSystemTest, OutputGetsTheModeOfAPlainCreate) {
  mode_t mask = umask(0);
  umask(mask);
  files.CreateAtomically(At("new.kiv"))->Commit();
  EXPECT_EQ(fs::status(dir / "new.kiv").permissions(), static_cast<fs::perms>(0666 & ~mask));

  // Replacing a file keeps its mode, and writes through a link to it.
  dir.Write("private.kiv", "old");
  fs::permissions(dir / "private.kiv", static_cast<fs::perms>(0600));
  fs::create_symlink("private.kiv", dir / "link.kiv");
  auto output = files.CreateAtomically(At("LINK.KIV"));
  output->Write(Bytes("new"));
  output->Commit();
  EXPECT_TRUE(fs::is_symlink(dir / "link.kiv"));
  EXPECT_EQ(dir.Read("private.kiv"), "new");
  EXPECT_EQ(fs::status(dir / "private.kiv").permissions(), static_cast<fs::perms>(0600));
}

TEST_F(PosixFileSystemTest, RefusesTargetsThatCannotBeReplaced) {
  dir.Write("ReadOnly.kiv", "keep");
  fs::permissions(dir / "ReadOnly.kiv", static_cast<fs::perms>(0444));
  fs::create_directory(dir / "Folder");
  struct Case {
    std::string path;
    std::string shown;
    int error;
  } cases[] = {
      {At("readonly.KIV"), At("ReadOnly.kiv"), EACCES},
      {At("folder"), At("Folder"), EISDIR},
      {At("Gone/new.kiv"), At("Gone/new.kiv"), ENOENT},
  };
  for (const auto& c : cases) {
    auto writeOne = [&] {
      auto output = files.CreateAtomically(c.path);
      output->Write(Bytes("x"));
      output->Commit();
    };
    EXPECT_EQ(ExpectFileError(writeOne, c.shown, c.error), 0) << c.path;
  }
  EXPECT_EQ(dir.Read("ReadOnly.kiv"), "keep");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"Folder", "ReadOnly.kiv"}));

  dir.Write("Locked/old.kiv", "old");
  fs::permissions(dir.path(), kOthersMayLook, fs::perm_options::add);
  fs::permissions(dir / "Locked", static_cast<fs::perms>(0555));
  EXPECT_EQ(RunInChild(
                [&] {
                  return ExpectFileError(
                      [&] { files.CreateAtomically(At("LOCKED/new.kiv"))->Commit(); },
                      At("Locked/new.kiv"), EACCES);
                },
                /*asUser=*/true),
            0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Locked"), fs::directory_iterator()), 1);
  EXPECT_EQ(dir.Read("Locked/old.kiv"), "old");
}

TEST_F(PosixFileSystemTest, FailedWriteLeavesTheOlderFileAndNoTemporary) {
  dir.Write("song.kiv", "old");
  // A file size limit makes the writes fail as a full disk would; an older file and a new one.
  for (const char* name : {"song.kiv", "new.kiv"}) {
    for (size_t size : {100u, 200000u}) {
      int code = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{50, 50};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto output = files.CreateAtomically(At(name));
        return ExpectFileError(
            [&] {
              output->Write(Bytes(std::string(size, 'x')));
              output->Commit();
            },
            At(name), EFBIG);
      });
      EXPECT_EQ(code, 0) << name << " " << size;
      EXPECT_EQ(dir.List(), std::vector<std::string>{"song.kiv"});
      EXPECT_EQ(dir.Read("song.kiv"), "old");
    }
  }
}

TEST_F(PosixFileSystemTest, BreakRequestEndsAFileOperationAndLeavesNoTemporary) {
  int code = RunInChild([&] {
    InstallBreakHandlers(kExitBreak);
    auto output = files.CreateAtomically(At("song.kiv"));
    output->Write(Bytes("part"));
    raise(SIGINT);
    output->Commit();
    return 0;
  });
  EXPECT_EQ(code, kExitBreak);
  EXPECT_TRUE(dir.List().empty());
}

}  // namespace
}  // namespace fmwiden
