// The write path against what others do to its names at the worst moment, with the built program
// on real files: a file planted at an output's name right after the last look (the file system
// double of support/file_system_moments.cc makes it happen there), a later input of the run at
// an output's name, names of another case on a directory that finds names without regard to
// case, links in a shared directory, response files kept as backups, and a same-size rewrite that
// the file's times do not show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Environment = std::map<std::string, std::optional<std::string>>;

std::string OpnaSong() {
  return WithMagic(DemoSong(), "tam");
}

std::string Converted(const std::string& song) {
  TempDir dir;
  dir.Write("SONG.KIV", song);
  EXPECT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM", "/X"}).exitCode, 0);
  return dir.Read("_ONG.KIV");
}

// The file system double is loaded by LD_PRELOAD, as glibc's loader does it; where it is not
// built (FMWIDEN_FILE_SYSTEM_MOMENTS empty), the races it times are skipped.
#define SKIP_WITHOUT_MOMENTS()                                                \
  if (std::string_view(FMWIDEN_FILE_SYSTEM_MOMENTS).empty())                  \
  GTEST_SKIP() << "the file system double needs a C library that LD_PRELOAD " \
                  "interposes (glibc)"

// The program over the file system double, set by these variables.
ProgramResult RunWithMoments(const fs::path& directory, std::vector<std::string> arguments,
                             Environment moments) {
  moments["LD_PRELOAD"] = FMWIDEN_FILE_SYSTEM_MOMENTS;
  moments["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return Run({.arguments = std::move(arguments), .directory = directory, .environment = moments});
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The moment between the last look at the output's name and the step that puts the output
// there: what is planted then is looked at again, never replaced blindly.
TEST(WriteRaces, AFilePlantedAtTheLastMomentIsLookedAtAgain) {
  SKIP_WITHOUT_MOMENTS();
  struct Case {
    const char* what;
    bool olderOutput;
    std::function<void(const TempDir&)> plant;  // makes .planted
    int exitCode;
    std::string told;
  } cases[] = {
      {"a song at a free name", false,
       [](const TempDir& dir) { dir.Write(".planted", DemoSong()); }, 8,
       "is a song not converted yet"},
      {"a song over the older output", true,
       [](const TempDir& dir) { dir.Write(".planted", DemoSong()); }, 8,
       "is a song not converted yet"},
      {"a link to the input at a free name", false,
       [](const TempDir& dir) { fs::create_symlink("SONG.KIV", dir / ".planted"); }, 8,
       "leads to the input"},
      {"a link to the input over the older output", true,
       [](const TempDir& dir) { fs::create_symlink("SONG.KIV", dir / ".planted"); }, 8,
       "leads to the input"},
      {"an older output at a free name", false,
       [](const TempDir& dir) { dir.Write(".planted", "an older output"); }, 0, ""},
  };
  for (const Case& c : cases) {
    // Where names cannot be exchanged, the last look at an older output and the rename over it
    // are two steps, and what is planted between them is replaced (README, Safety).
    if (c.olderOutput && !FMWIDEN_EXCHANGES_NAMES) continue;
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", OpnaSong());
    if (c.olderOutput) dir.Write("_ONG.KIV", "the older output");
    c.plant(dir);
    const std::string planted = fs::is_symlink(dir / ".planted") ? "" : dir.Read(".planted");
    const ProgramResult result =
        RunWithMoments(dir.path(), {"SONG.KIV", "/NM", "/X"},
                       {{"FMWIDEN_PLANT_AT", (dir / "_ONG.KIV").string()},
                        {"FMWIDEN_PLANT_FROM", (dir / ".planted").string()}});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    // Nothing hidden is left; the planted file is where it was planted, untouched, unless it
    // was an output that may be replaced.
    EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "_ONG.KIV"}));
    EXPECT_EQ(dir.Read("SONG.KIV"), OpnaSong());
    if (c.exitCode == 0) {
      EXPECT_EQ(dir.Read("_ONG.KIV"), Converted(OpnaSong()));
    } else if (!planted.empty()) {
      EXPECT_EQ(dir.Read("_ONG.KIV"), planted);
    } else {
      EXPECT_TRUE(fs::is_symlink(dir / "_ONG.KIV"));
    }
  }
}

// Where the system has no unnamed files and no exchange of names, outputs, response files and
// backups are written all the same, and no temporary is left.
TEST(WriteRaces, ThePortableRoadWritesAsTheOtherDoes) {
  SKIP_WITHOUT_MOMENTS();
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("SONG.RES", "; the former response file\r\n");
  const Environment portable{{"FMWIDEN_PORTABLE", "1"}};
  for (int run = 0; run < 2; ++run) {  // into free names, then over them
    const ProgramResult result = RunWithMoments(dir.path(), {"SONG.KIV", "/NM", "/R"}, portable);
    EXPECT_EQ(result.exitCode, 0) << result.err;
  }
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "SONG.R$$", "SONG.RES", "_ONG.KIV"}));
  EXPECT_EQ(dir.Read("_ONG.KIV"), Converted(DemoSong()));
  EXPECT_EQ(dir.Read("SONG.R$$"), dir.Read("SONG.RES"));
}

// A link at an output's name to a song that comes later in the run: every input is known before
// the first write.
TEST(WriteRaces, ALaterInputOfTheRunIsNeverWrittenOver) {
  TempDir dir;
  dir.Write("AONG.KIV", OpnaSong());
  dir.Write("ZZZ.KIV", OpnaSong());
  fs::create_symlink("ZZZ.KIV", dir / "_ONG.KIV");
  const ProgramResult result = RunIn(dir.path(), {"AONG.KIV", "ZZZ.KIV", "/X", "/P", "/NM"});
  EXPECT_EQ(result.exitCode, 8) << result.err;
  EXPECT_NE(result.err.find("AONG.KIV: failed: cannot write " + dir.str() +
                            "/_ONG.KIV: the name leads to an input file of the run"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("2 files: 1 converted"), std::string::npos) << result.err;
  EXPECT_EQ(dir.Read("ZZZ.KIV"), OpnaSong());
  EXPECT_EQ(dir.Read("_ZZ.KIV"), Converted(OpnaSong()));
}

// A folder converted again: the outputs of the first run are matched too, but each would be
// converted into its own name and is refused unread, so the new outputs replace them.
TEST(WriteRaces, AFolderConvertedAgainReplacesItsOwnOutputs) {
  for (const char* song : {"SONG.KIV", "song.kiv"}) {
    SCOPED_TRACE(song);
    TempDir dir;
    dir.Write(song, DemoSong());
    const std::string output = std::string("_") + (song + 1);
    ASSERT_EQ(RunIn(dir.path(), {"*", "/P", "/NM"}).exitCode, 0);
    dir.Write(output, OpnaSong());  // stands for an output of other settings
    const ProgramResult again = RunIn(dir.path(), {"*", "/P", "/NM"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.err.find("2 files: 1 converted"), std::string::npos) << again.err;
    EXPECT_EQ(dir.Read(song), DemoSong());
    EXPECT_EQ(dir.Read(output), Converted(DemoSong()));
  }
}

// A FAT file system through FUSE: names are found in any case, and each spelling of a name has a
// file number of its own, so the numbers cannot tell that SUB/_X.KIV and sub/_X.KIV are one file.
TEST(WriteRaces, NamesEqualButForCaseAreOneFileWhereTheDirectorySaysSo) {
  SKIP_WITHOUT_MOMENTS();
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string kept;  // the input that must stay as it is
    std::string told;
  } cases[] = {
      {"an output over its own input",
       {"SUB/_X.KIV", "/Osub", "/X", "/NM"},
       "SUB/_X.KIV",
       "would be the input file itself"},
      {"a response file over an input",
       {"sub/X.RES", "/R", "/OSUB", "/NM"},
       "SUB/X.RES",
       "leads to an input file of the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SUB/_X.KIV", OpnaSong());
    dir.Write("SUB/X.RES", DemoSong());
    const ProgramResult result =
        RunWithMoments(dir.path(), c.arguments, {{"FMWIDEN_CASE_BLIND", dir.str()}});
    EXPECT_EQ(result.exitCode, 8) << result.err;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    EXPECT_EQ(dir.Read(c.kept), c.kept == "SUB/_X.KIV" ? OpnaSong() : DemoSong());
  }
}

// The kernel's protected-symlinks rule, kept by root's run also where the kernel is not asked:
// in a shared directory, a link of another user is not followed to where it leads.
TEST(WriteRaces, ALinkOfAnotherUserInASharedDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant another user's link";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  for (const char* name : {"_ONG.KIV", "SONG.RES"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.Write("secret", "root's own file");
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", static_cast<fs::perms>(01777));
    WriteFile(dir / "shared/SONG.KIV", DemoSong());
    fs::create_symlink(dir / "secret", dir / "shared" / name);
    ASSERT_EQ(lchown((dir / "shared" / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const ProgramResult result = RunIn(dir / "shared", {"SONG.KIV", "/NM", "/R"});
    EXPECT_EQ(result.exitCode, 8) << result.err;
    EXPECT_NE(result.err.find("neither this user nor the directory's owner made"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(dir.Read("secret"), "root's own file");
    EXPECT_TRUE(fs::is_symlink(dir / "shared" / name));
  }
  // The directory owner's link, or one outside a shared directory, is followed as always.
  TempDir dir;
  dir.Write("kept/OLD.KIV", "the older output");
  fs::create_directory(dir / "shared");
  fs::permissions(dir / "shared", static_cast<fs::perms>(01777));
  WriteFile(dir / "shared/SONG.KIV", DemoSong());
  fs::create_symlink(dir / "kept/OLD.KIV", dir / "shared/_ONG.KIV");
  EXPECT_EQ(RunIn(dir / "shared", {"SONG.KIV", "/NM"}).exitCode, 0);
  EXPECT_EQ(dir.Read("kept/OLD.KIV"), Converted(DemoSong()));
}

// The former response file on another file system cannot get a second name: it is copied through
// the descriptor it was opened by, with its own mode, and no larger than a response file is read.
TEST(WriteRaces, ABackupCopyKeepsTheModeAndTheBoundOfAResponseFile) {
  const fs::path elsewhere = "/dev/shm";
  TempDir dir;
  struct stat here {
  }, there{};
  if (stat(elsewhere.c_str(), &there) != 0 || stat(dir.path().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at hand";
  }
  dir.Write("SONG.KIV", DemoSong());
  const fs::path former = elsewhere / ("fmwiden-race-" + std::to_string(getpid()) + ".RES");
  WriteFile(former, "; private settings\r\n");
  fs::permissions(former, static_cast<fs::perms>(0600));
  fs::create_symlink(former, dir / "SONG.RES");
  ASSERT_EQ(RunShell(dir.path(), "umask 022; exec \"$0\" SONG.KIV /NM /R").exitCode, 0);
  EXPECT_EQ(dir.Read("SONG.R$$"), "; private settings\r\n");
  EXPECT_EQ(ModeOf(dir / "SONG.R$$"), 0600u);

  // A sparse file far above what a response file holds is not copied whole: the run says so and
  // the former file stays.
  fs::remove(dir / "SONG.R$$");
  WriteFile(former, "; the start of a large file\r\n");
  fs::resize_file(former, 25u << 20);
  const ProgramResult large = RunIn(dir.path(), {"SONG.KIV", "/NM", "/R"});
  EXPECT_EQ(large.exitCode, 8) << large.err;
  EXPECT_NE(large.err.find("File too large"), std::string::npos) << large.err;
  EXPECT_EQ(fs::file_size(former), 25u << 20);
  EXPECT_FALSE(dir.Exists("SONG.R$$"));
  fs::remove(former);
}

// A backup that is the former file already (a second name of it) stays as it is, and no hidden
// file is left behind.
TEST(WriteRaces, ABackupThatIsAlreadyTheFormerFileLeavesNothingBehind) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("SONG.RES", "; the former response file\r\n");
  fs::create_hard_link(dir / "SONG.RES", dir / "SONG.R$$");
  ASSERT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM", "/R"}).exitCode, 0);
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "SONG.R$$", "SONG.RES", "_ONG.KIV"}));
  EXPECT_EQ(dir.Read("SONG.R$$"), "; the former response file\r\n");
  EXPECT_NE(dir.Read("SONG.RES").find("/V100,100,100"), std::string::npos);
}

// Runs that write /R into one folder at the same time each keep a whole backup and a whole
// response file; none fails for what the other did.
TEST(WriteRaces, RunsWritingOneResponseFileAtOnceAllSucceed) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("SONG.RES", "; the first response file\r\n");
  const std::string script =
      "for i in 1 2 3 4 5 6 7 8; do (for j in 1 2 3 4 5; do \"$0\" SONG.KIV /NM /R "
      "|| echo failed; done) & done 2>&1; wait";
  const ProgramResult result = RunShell(dir.path(), script);
  EXPECT_EQ(result.out.find("failed"), std::string::npos) << result.out << result.err;
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "SONG.R$$", "SONG.RES", "_ONG.KIV"}));
  EXPECT_NE(dir.Read("SONG.R$$").find("/V100,100,100"), std::string::npos);
}

// A rewrite of the input while a question waits, of the same size and within one tick of a
// coarse clock, which the file's times do not show: its bytes, read again, do.
TEST(WriteRaces, ASameSizeRewriteTheTimesDoNotShowIsFound) {
  SKIP_WITHOUT_MOMENTS();
  TempDir dir;
  dir.Write("SONG.KIV", OpnaSong());
  PtyTerminal run({.arguments = {"SONG.KIV"},
                   .directory = dir.path(),
                   .environment = {{"LD_PRELOAD", FMWIDEN_FILE_SYSTEM_MOMENTS},
                                   {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                   {"FMWIDEN_COARSE_TIMES", "SONG.KIV"}}});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  std::string changed = OpnaSong();
  changed.back() ^= 1;
  const int fd = open((dir / "SONG.KIV").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, changed.data(), changed.size(), 0), static_cast<ssize_t>(changed.size()));
  close(fd);
  run.Send("y");
  EXPECT_EQ(run.WaitForExit(), 8) << run.ScreenText();
  EXPECT_NE(run.ScreenText().find("changed while"), std::string::npos) << run.ScreenText();
  EXPECT_EQ(dir.List(), Names{"SONG.KIV"});
}

}  // namespace
}  // namespace fmwiden::testing
