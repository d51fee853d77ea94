// The file system of this system, through the rules every file system keeps
// (file_system_contract.h), and what only a POSIX system has: two spellings of one name side by
// side, symbolic links, modes and owners, a user who may not read or write, a full disk and the
// break signal.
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
#include <string_view>

#include "driver/exit_status.h"
#include "platform/file_system_contract.h"
#include "platform/posix/breaks.h"
#include "support/temp_dir.h"

namespace fmwiden {
namespace {

using contract::Bytes;
using contract::Names;
using contract::ReadAll;
using testing::TempDir;
namespace fs = std::filesystem;

struct PosixSubject {
  TempDir dir;
  PosixFileSystem files{Charset::kUtf8};

  // O_TMPFILE: the file has no name at all; elsewhere a hidden one that no other program uses.
  static constexpr std::string_view kTemporaryPrefix = FMWIDEN_UNNAMED_FILES ? "" : ".fmwiden-";
  static std::string NotFound() { return std::strerror(ENOENT); }
  static std::string NoSuchFolder() { return std::strerror(ENOENT); }
  static std::string IsADirectory() { return std::strerror(EISDIR); }
  static std::string Denied() { return std::strerror(EACCES); }

  std::string Root() const { return dir.str(); }
  void Write(std::string_view name, std::string_view bytes) const { dir.Write(name, bytes); }
  std::string Read(std::string_view name) const { return dir.Read(name); }
  Names List() const { return dir.List(); }
  void MakeDirectory(std::string_view name) const { fs::create_directory(dir / name); }
  void MakeReadOnly(std::string_view name) const {
    fs::permissions(dir / name, static_cast<fs::perms>(0444));
  }
  void MakeWritable(std::string_view name) const {
    fs::permissions(dir / name, fs::perms::owner_all);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, FileSystemContract, PosixSubject);
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, RealFileSystemContract, PosixSubject);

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

TEST_F(PosixFileSystemTest, OfTwoSpellingsOfOneNameTheOneAsGivenWins) {
  dir.Write("Music/a.kiv", "lower");
  dir.Write("Music/A.KIV", "upper");
  EXPECT_EQ(files.ResolvePath(At("music//")), At("Music/"));
  // The spelling that exists wins; else the first variant in byte order.
  EXPECT_EQ(files.ResolvePath(At("music/a.kiv")), At("Music/a.kiv"));
  EXPECT_EQ(files.ResolvePath(At("music/a.Kiv")), At("Music/A.KIV"));
  auto lower = files.OpenForReading(At("Music/a.kiv"));
  EXPECT_FALSE(files.CreateAtomically(At("Music/A.KIV"), lower.get())->ReplacesSource());
}

TEST_F(PosixFileSystemTest, TheSearchTakesALinkForWhatItLeadsTo) {
  dir.Write("b.kiv", "x");
  fs::create_directory(dir / "sub.kiv");
  fs::create_symlink("b.kiv", dir / "link.kiv");
  fs::create_symlink("missing", dir / "dangling.kiv");
  EXPECT_EQ(files.FindFiles(At("*.KIV"), SearchMask::kFiles), (Names{"b.kiv", "link.kiv"}));
  EXPECT_EQ(files.FindFiles(At("*.kiv"), SearchMask::kEverything),
            (Names{"b.kiv", "dangling.kiv", "link.kiv", "sub.kiv"}));
  EXPECT_EQ(files.FindFiles(At("*"), SearchMask::kEverything).size(), 4u);  // no "." or ".."
}

TEST_F(PosixFileSystemTest, AFileThisUserMayNotReadSaysSo) {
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

// A file this user may write but not read (mode 0200) could be a song not converted yet: what
// cannot be read at an output's name is not replaced.
TEST_F(PosixFileSystemTest, AFileThisUserMayNotReadAtTheOutputsNameIsRefused) {
  dir.Write("_ong.kiv", "a song nobody may read");
  fs::permissions(dir.path(), kOthersMayLook | fs::perms::others_write, fs::perm_options::add);
  fs::permissions(dir / "_ong.kiv", static_cast<fs::perms>(0222));
  EXPECT_EQ(RunInChild(
                [&] {
                  return ExpectFileError(
                      [&] {
                        auto output = files.CreateAtomically(At("_ong.kiv"));
                        output->Write(Bytes("new"));
                        output->Commit();
                      },
                      At("_ong.kiv"), EACCES);
                },
                /*asUser=*/true),
            0);
  fs::permissions(dir / "_ong.kiv", static_cast<fs::perms>(0600));
  EXPECT_EQ(dir.Read("_ong.kiv"), "a song nobody may read");
  EXPECT_EQ(dir.List(), Names{"_ong.kiv"});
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

TEST_F(PosixFileSystemTest, ADirectoryThisUserMayNotWriteRefusesTheOutput) {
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
    for (size_t size : {100u, 200000u, 300000u}) {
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

// A held directory is the one that was checked: its name moved away and taken by a link elsewhere,
// outputs, backups and look-ups under the name still go into it. So does the current directory.
TEST_F(PosixFileSystemTest, AHeldDirectoryOutlivesItsName) {
  fs::create_directory(dir / "out");
  fs::create_directory(dir / "elsewhere");
  dir.Write("out/SONG.RES", "former");
  ASSERT_TRUE(files.HoldDirectory(At("out")));
  fs::rename(dir / "out", dir / "checked");
  fs::create_directory_symlink("elsewhere", dir / "out");
  EXPECT_TRUE(files.IsDirectory(At("out")));
  EXPECT_EQ(files.ResolvePath(At("OUT/song.res")), At("out/SONG.RES"));
  auto output = files.CreateAtomically(At("out/SONG.RES"));
  output->Write(contract::Bytes("new"));
  files.KeepBackup(output->Path(), At("out/SONG.R$$"));
  output->Commit();
  EXPECT_EQ(dir.Read("checked/SONG.RES"), "new");
  EXPECT_EQ(dir.Read("checked/SONG.R$$"), "former");
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// A directory that may be written into but not read (a drop box) is held by its path where the
// system has no handle on a directory short of reading it, and outputs go into it.
TEST_F(PosixFileSystemTest, AnOutputDirectoryThatMayBeWrittenButNotReadIsHeld) {
  fs::create_directory(dir / "drop");
  fs::permissions(dir.path(), kOthersMayLook, fs::perm_options::add);
  fs::permissions(dir / "drop", static_cast<fs::perms>(0333));
  int code = RunInChild(
      [&] {
        if (!files.HoldDirectory(At("drop"))) return 1;
        auto output = files.CreateAtomically(At("drop/SONG.KIV"));
        output->Write(Bytes("song"));
        output->Commit();
        return 0;
      },
      true);
  fs::permissions(dir / "drop", fs::perms::owner_all);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.Read("drop/SONG.KIV"), "song");
}

}  // namespace
}  // namespace fmwiden
