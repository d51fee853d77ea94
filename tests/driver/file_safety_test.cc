// What a hostile folder or an unlucky moment can do to the files of a run, with the built program
// on real files: special files and links where outputs go, names that hold "\", links planted and
// inputs rewritten while a question waits, response files that never end, names that would drive
// the terminal, closed standard descriptors, and the modes and owners of what is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#if __has_include(<sys/sysmacros.h>)
#include <sys/sysmacros.h>  // makedev, where <sys/types.h> does not give it
#endif
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// What the program makes of a song in a folder of its own.
std::string Converted(const std::string& song) {
  TempDir dir;
  dir.Write("SONG.KIV", song);
  EXPECT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM"}).exitCode, 0);
  return dir.Read("_ONG.KIV");
}

std::string OpnaSong() {
  return DemoSong().replace(0, 3, "tam");
}

mode_t TypeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & S_IFMT;
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The special files of the test's own folder; a device only where the test may make one.
enum class Special { kFifo, kDevice, kSocket };

bool Make(Special kind, const fs::path& path) {
  switch (kind) {
    case Special::kFifo:
      return mkfifo(path.c_str(), 0666) == 0;
    case Special::kDevice:  // the numbers of the null device
      return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Special::kSocket: {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string name = path.string();
      if (name.size() >= sizeof address.sun_path) return false;
      name.copy(address.sun_path, name.size());
      const bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      return made;
    }
  }
  return false;
}

mode_t TypeMade(Special kind) {
  return kind == Special::kFifo ? S_IFIFO : kind == Special::kDevice ? S_IFCHR : S_IFSOCK;
}

TEST(FileSafety, OnlyRegularFilesAreReplaced) {
  struct Case {
    const char* what;
    Special kind;
    bool throughLink;
    std::vector<std::string> arguments;
    std::string name;  // the output that is not a regular file
  } cases[] = {
      {"a link to a FIFO", Special::kFifo, true, {"SONG.KIV", "/NM"}, "_ONG.KIV"},
      {"a FIFO", Special::kFifo, false, {"SONG.KIV", "/NM"}, "_ONG.KIV"},
      {"a link to a device", Special::kDevice, true, {"SONG.KIV", "/NM"}, "_ONG.KIV"},
      {"a socket", Special::kSocket, false, {"SONG.KIV", "/NM"}, "_ONG.KIV"},
      {"a response file linked to a FIFO",
       Special::kFifo,
       true,
       {"SONG.KIV", "/NM", "/R"},
       "SONG.RES"},
      {"its backup linked to a device",
       Special::kDevice,
       true,
       {"SONG.KIV", "/NM", "/R"},
       "SONG.R$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    if (c.name == "SONG.R$$") dir.Write("SONG.RES", "; the former response file\r\n");
    const fs::path special = c.throughLink ? dir / "special" : dir / c.name;
    if (!Make(c.kind, special)) {
      ASSERT_EQ(c.kind, Special::kDevice) << "cannot make " << special;
      continue;  // only a privileged user makes devices
    }
    if (c.throughLink) fs::create_symlink("special", dir / c.name);
    const Names before = dir.List();

    const ProgramResult result = RunIn(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, 8) << result.err;
    EXPECT_NE(result.err.find(c.name + ": not a regular file"), std::string::npos) << result.err;
    EXPECT_EQ(TypeOf(special), TypeMade(c.kind));
    Names after = dir.List();
    if (c.name != "_ONG.KIV") std::erase(after, "_ONG.KIV");  // converted before the failure
    EXPECT_EQ(after, before);
    if (c.name == "SONG.R$$") {
      EXPECT_EQ(dir.Read("SONG.RES"), "; the former response file\r\n");
    }
  }
}

TEST(FileSafety, ALinkToARegularFileIsWrittenThrough) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("kept/OLD.KIV", "the older output");
  fs::create_symlink("kept/OLD.KIV", dir / "_ONG.KIV");
  EXPECT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM"}).exitCode, 0);
  EXPECT_EQ(TypeOf(dir / "_ONG.KIV"), S_IFLNK);
  EXPECT_EQ(dir.Read("kept/OLD.KIV"), Converted(DemoSong()));
}

// A name found on disk is the name of one file, whatever bytes it holds.
TEST(FileSafety, NamesFoundOnDiskAreTakenByteForByte) {
  TempDir dir;
  const std::string other = OpnaSong();
  dir.Write("a\\b.KIV", DemoSong());
  dir.Write("a/b.KIV", other);
  const ProgramResult result = RunIn(dir.path(), {"*", "/NM", "/P"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.List(), (Names{"_\\b.KIV", "a", "a\\b.KIV"}));
  EXPECT_EQ(dir.Read("_\\b.KIV"), Converted(DemoSong()));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a"), fs::directory_iterator()), 1);
  EXPECT_EQ(dir.Read("a/b.KIV"), other);
}

// While the question waits, the output's name or the input itself is changed; the answer is yes.
TEST(FileSafety, WhatChangesWhileAQuestionWaitsIsFoundBeforeTheOutputIsPlaced) {
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
  struct Case {
    const char* what;
    bool olderOutput;
    std::function<void(const TempDir&)> change;
    std::string told;
  } cases[] = {
      {"the output linked to the input", false,
       [](const TempDir& dir) { fs::create_symlink("SONG.KIV", dir / "_ONG.KIV"); },
       "leads to the input"},
      {"the older output replaced by a link to the input", true,
       [](const TempDir& dir) {
         fs::remove(dir / "_ONG.KIV");
         fs::create_symlink("SONG.KIV", dir / "_ONG.KIV");
       },
       "leads to the input"},
      {"the output linked to a FIFO", false,
       [](const TempDir& dir) {
         ASSERT_TRUE(Make(Special::kFifo, dir / "fifo"));
         fs::create_symlink("fifo", dir / "_ONG.KIV");
       },
       "not a regular file"},
      {"an unconverted song written at the output's name", false,
       [](const TempDir& dir) { dir.Write("_ONG.KIV", DemoSong()); },
       "変換前の次の曲データと同じです"},
      {"the older output replaced by an unconverted song", true,
       [](const TempDir& dir) { dir.Write("_ONG.KIV", WithMagic(DemoSong(), "Tam")); },
       "変換前の次の曲データと同じです"},
      {"the input rewritten in place", false,
       [](const TempDir& dir) {
         std::string changed = OpnaSong();
         changed.back() ^= 1;
         WriteFile(dir / "SONG.KIV", changed);
       },
       "changed while"},
      {"the input rewritten with its modification time given back", false,
       [past](const TempDir& dir) {
         std::string changed = OpnaSong();
         changed.back() ^= 1;
         WriteFile(dir / "SONG.KIV", changed);
         fs::last_write_time(dir / "SONG.KIV", past);
       },
       "changed while"},
      {"a read-only file planted at the output's name", false,
       [](const TempDir& dir) {
         dir.Write("_ONG.KIV", "planted");
         fs::permissions(dir / "_ONG.KIV", static_cast<fs::perms>(0444));
       },
       "Permission denied"},
      {"the input cut short", false,
       [](const TempDir& dir) { fs::resize_file(dir / "SONG.KIV", 100); }, "changed while"},
      {"the input replaced by another file", false,
       [](const TempDir& dir) {
         dir.Write("OTHER", OpnaSong());
         fs::rename(dir / "OTHER", dir / "SONG.KIV");
       },
       "changed while"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", OpnaSong());
    fs::last_write_time(dir / "SONG.KIV", past);
    if (c.olderOutput) dir.Write("_ONG.KIV", "the older output");
    PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
    ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
    c.change(dir);
    const std::string song = dir.Read("SONG.KIV");
    const Names files = dir.List();
    run.Send("y");
    EXPECT_EQ(run.WaitForExit(), 8) << run.ScreenText();
    EXPECT_NE(run.ScreenText().find(c.told), std::string::npos) << run.ScreenText();
    EXPECT_EQ(dir.List(), files);
    EXPECT_EQ(dir.Read("SONG.KIV"), song);
  }
}

// A file that takes the output's free name while a question waits is an output that was there:
// it keeps its mode and owner. Another user's file can only be planted by root's run.
TEST(FileSafety, AFilePlantedAtTheOutputsNameIsAnExistingOutput) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant another user's file";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  TempDir dir;
  dir.Write("SONG.KIV", OpnaSong());
  PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  dir.Write("_ONG.KIV", "planted");
  fs::permissions(dir / "_ONG.KIV", static_cast<fs::perms>(0600));
  ASSERT_EQ(chown((dir / "_ONG.KIV").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  run.Send("y");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  struct stat status {};
  ASSERT_EQ(stat((dir / "_ONG.KIV").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_uid, nobody->pw_uid);
  EXPECT_NE(dir.Read("_ONG.KIV"), "planted");
}

TEST(FileSafety, ResponseFilesAreReadOnlyWhenRegularAndBounded) {
  struct Case {
    const char* what;
    std::function<bool(const TempDir&)> make;  // false: cannot be made here
    std::string told;
    std::string volumes;  // as the settings of the run are saved with /R
  } cases[] = {
      {"a link to a FIFO",
       [](const TempDir& dir) {
         fs::create_symlink("fifo", dir / "X.RES");
         return Make(Special::kFifo, dir / "fifo");
       },
       "X.RES not read: not a regular file", "/V100,100,100"},
      {"a link to a device",
       [](const TempDir& dir) {
         fs::create_symlink("zero", dir / "X.RES");
         return mknod((dir / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
       },
       "X.RES not read: not a regular file", "/V100,100,100"},
      {"a directory", [](const TempDir& dir) { return fs::create_directory(dir / "X.RES"); },
       "X.RES not read: Is a directory", "/V100,100,100"},
      // Opening it would make a pseudo-terminal: its type is looked at first.
      {"a link to /dev/ptmx",
       [](const TempDir& dir) {
         fs::create_symlink("/dev/ptmx", dir / "X.RES");
         return fs::exists("/dev/ptmx");
       },
       "X.RES not read: not a regular file", "/V100,100,100"},
      {"larger than the bound",
       [](const TempDir& dir) {
         dir.Write("X.RES", std::string(70000, ';').replace(0, 6, "/V50\r\n") + "\r\n/V75\r\n");
         return true;
       },
       "X.RES: only the first 65536 bytes are read", "/V50,50,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    if (!c.make(dir)) continue;
    const ProgramResult result = RunIn(dir.path(), {"/@X", "SONG.KIV", "/NM", "/R"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    EXPECT_TRUE(dir.Exists("_ONG.KIV"));
    // What lies beyond the bound is never applied.
    EXPECT_NE(dir.Read("SONG.RES").find(c.volumes + "\r\n"), std::string::npos);
  }
}

TEST(FileSafety, TheBackupOfAResponseFileIsItsFormerFileUnread) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("SONG.RES", "; the former response file\r\n");
  fs::permissions(dir / "SONG.RES", static_cast<fs::perms>(0640));
  struct stat first {};
  ASSERT_EQ(stat((dir / "SONG.RES").c_str(), &first), 0);
  ASSERT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM", "/R"}).exitCode, 0);
  struct stat backup {};
  ASSERT_EQ(stat((dir / "SONG.R$$").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_ino, first.st_ino);
  EXPECT_EQ(dir.Read("SONG.R$$"), "; the former response file\r\n");
  EXPECT_EQ(ModeOf(dir / "SONG.RES"), 0640u);

  // A former file on another file system, reached through a link, cannot get a second name
  // beside the backup: it is copied there, and written through the link as always.
  const fs::path elsewhere = "/dev/shm";
  struct stat here {
  }, there{};
  if (stat(elsewhere.c_str(), &there) != 0 || stat(dir.path().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at hand";
  }
  const fs::path former = elsewhere / ("fmwiden-test-" + std::to_string(getpid()) + ".RES");
  WriteFile(former, "; on another file system\r\n");
  fs::remove(dir / "SONG.RES");
  fs::create_symlink(former, dir / "SONG.RES");
  EXPECT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM", "/R"}).exitCode, 0);
  EXPECT_EQ(dir.Read("SONG.R$$"), "; on another file system\r\n");
  EXPECT_NE(ReadFile(former).find("/V100,100,100"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(dir / "SONG.RES"));
  fs::remove(former);
}

// Every path that prints a name, with a name that holds ESC (a title and a screen clear), BEL, DEL,
// a lone C1 byte and C1 as UTF-8: what reaches standard error or the report holds none of them.
TEST(FileSafety, NamesCannotDriveTheTerminalOnAnyPath) {
  const std::string hostile = "\x1b]0;T\a\x1b[2J\x7f\x9b\xc2\x9b";
  const std::string shown = "\\e]0;T\\x07\\e[2J\\x7f\\x9b\\u009b";
  const auto song = [&](const char* head) { return head + hostile + ".KIV"; };
  const auto told = [&](const char* head) { return head + shown + ".KIV"; };
  struct Case {
    const char* what;
    std::vector<std::string> songs;  // each the demo song
    std::vector<std::string> arguments;
    int exitCode;
    std::string told;     // where the name shows, escaped
    bool report = false;  // told in the report on standard output, not on standard error
  } cases[] = {
      {"a file error", {song("S")}, {song("S"), "/NM"}, 8, told("_") + ": Is a directory"},
      {"no file matches", {}, {song("N"), "/NM"}, 6, "no file matches " + told("N")},
      {"no response file",
       {song("S")},
       {"/@R" + hostile, song("S"), "/NM"},
       8,
       "response file R" + shown + ".RES not found"},
      {"the note and summary of several files",
       {song("X1"), song("Y1")},
       {song("X1"), song("Y1"), "/NM", "/P"},
       8,
       told("Y1") + ": failed: its output"},
      {"the text report",
       {song("X1"), song("Y1")},
       {"--info", song("X1"), song("Y1")},
       0,
       "  result: not converted, exit code 8: its output",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const std::string& name : c.songs) dir.Write(name, DemoSong());
    fs::create_directory(dir / ("_" + hostile + ".KIV"));  // S's output cannot be written
    const ProgramResult result = RunIn(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const std::string& shownText = c.report ? result.out : result.err;
    EXPECT_NE(shownText.find(c.told), std::string::npos) << shownText;
    EXPECT_NE(shownText.find(shown), std::string::npos) << shownText;
    for (const std::string* text : {&result.err, &result.out}) {
      if (text == &result.out && !c.report) continue;  // the screen, no name with /NM
      EXPECT_EQ(text->find_first_of("\x1b\a\x7f\x9b"), std::string::npos) << *text;
    }
  }
}

// The directory watch would otherwise take descriptor 0 and read as the keyboard.
TEST(FileSafety, AClosedStandardInputIsAnEmptyOne) {
  TempDir dir;
  dir.Write("A.KIV", DemoSong());
  dir.Write("B.KIV", DemoSong());
  const ProgramResult result = RunShell(dir.path(), "exec \"$0\" '*' /NM 0<&- 2>&1");
  EXPECT_EQ(result.exitCode, 2) << result.out;
  EXPECT_NE(result.out.find("standard input ended at a question: 2 files"), std::string::npos)
      << result.out;
  EXPECT_EQ(dir.List(), (Names{"A.KIV", "B.KIV"}));  // every question answered N

  const ProgramResult quiet = RunShell(dir.path(), "exec \"$0\" A.KIV /NM 1>&- 2>&-");
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(dir.Read("_.KIV"), Converted(DemoSong()));
}

TEST(FileSafety, OutputsTakeTheInputsModeOrKeepTheirOwn) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  fs::permissions(dir / "SONG.KIV", static_cast<fs::perms>(0640));
  ASSERT_EQ(RunShell(dir.path(), "umask 027; exec \"$0\" SONG.KIV /NM").exitCode, 0);
  EXPECT_EQ(ModeOf(dir / "_ONG.KIV"), 0640u);
  fs::permissions(dir / "SONG.KIV", static_cast<fs::perms>(0666));
  fs::remove(dir / "_ONG.KIV");
  ASSERT_EQ(RunShell(dir.path(), "umask 022; exec \"$0\" SONG.KIV /NM").exitCode, 0);
  EXPECT_EQ(ModeOf(dir / "_ONG.KIV"), 0644u);

  // A replaced output keeps its mode, whatever the umask would give a new file.
  fs::permissions(dir / "_ONG.KIV", static_cast<fs::perms>(0664));
  ASSERT_EQ(RunShell(dir.path(), "umask 077; exec \"$0\" SONG.KIV /NM").exitCode, 0);
  EXPECT_EQ(ModeOf(dir / "_ONG.KIV"), 0664u);

  if (geteuid() != 0) GTEST_SKIP() << "owners can be kept only by a privileged user";
  for (const char* name : {"_ONG.KIV", "SONG.RES"}) {
    dir.Write(name, "the user's file");
    ASSERT_EQ(chown((dir / name).c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM", "/R"}).exitCode, 0);
  for (const char* name : {"_ONG.KIV", "SONG.RES"}) {
    struct stat status {};
    ASSERT_EQ(stat((dir / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u) << name;
    EXPECT_EQ(status.st_gid, 65534u) << name;
    EXPECT_NE(dir.Read(name), "the user's file") << name;
  }
}

// ".." is the system's: "link/.." is the directory above where the link leads, for the songs, for
// /O and for the response file alike, and the name is shown as typed, made absolute.
TEST(FileSafety, DotDotAfterALinkIsWhereTheSystemTakesIt) {
  TempDir root;
  fs::create_directories(root / "w");
  fs::create_directories(root / "other/deep");
  fs::create_symlink("../other/deep", root / "w/link");
  const fs::path w = root / "w";
  WriteFile(w / "SONG.KIV", DemoSong());
  const std::string other = DemoSong() + "beyond the link";
  WriteFile(root / "other/SONG.KIV", other);

  ProgramRun run{.arguments = {"link/../SONG.KIV"}, .directory = w};
  ProgramResult result = testing::Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find(PathText(w) + "/link/../SONG.KIV"), std::string::npos) << result.out;
  EXPECT_EQ(ReadFile(w / "_ONG.KIV"), Converted(other));
  EXPECT_EQ(ReadFile(w / "SONG.KIV"), DemoSong());

  // The outputs and the response file both go where link/.. leads.
  fs::remove(w / "_ONG.KIV");
  ASSERT_EQ(RunIn(w, {"SONG.KIV", "/Olink/..", "/NM", "/R"}).exitCode, 0);
  EXPECT_EQ(ReadFile(root / "other/_ONG.KIV"), Converted(DemoSong()));
  EXPECT_TRUE(fs::exists(root / "other/SONG.RES"));
  EXPECT_EQ(std::distance(fs::directory_iterator(w), fs::directory_iterator()), 2);

  // Named three ways, one file is converted once; the song beyond the link is another file.
  run.arguments = {"SONG.KIV", "./SONG.KIV", "link/../../w/SONG.KIV", "link/../SONG.KIV", "/NM"};
  result = testing::Run(run);
  EXPECT_NE(result.err.find("2 files:"), std::string::npos) << result.err;
}

// The directory checked for /O is the one written into: made a link elsewhere while a question
// waits, its name leads nowhere the run writes, and the screen names the output where it is. The
// current directory is held the same way.
TEST(FileSafety, TheOutputDirectoryStaysTheOneThatWasChecked) {
  TempDir dir;
  dir.Write("SONG.KIV", OpnaSong());
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "elsewhere");
  dir.Write("elsewhere/_ONG.KIV", "not the run's");
  fs::permissions(dir / "elsewhere/_ONG.KIV", static_cast<fs::perms>(0600));
  PtyTerminal run({.arguments = {"SONG.KIV", "/Oout", "/R"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  fs::rename(dir / "out", dir / "checked");
  fs::create_symlink("elsewhere", dir / "out");
  run.Send("y");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  // The screen names where the output is now.
  EXPECT_NE(run.ScreenText().find(" Destination : " + dir.str() + "/checked/_ONG.KIV"),
            std::string::npos)
      << run.ScreenText();
  EXPECT_GT(fs::file_size(dir / "checked/_ONG.KIV"), 0u);
  EXPECT_TRUE(dir.Exists("checked/SONG.RES"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "elsewhere"), fs::directory_iterator()), 1);
  EXPECT_EQ(dir.Read("elsewhere/_ONG.KIV"), "not the run's");
  EXPECT_EQ(ModeOf(dir / "elsewhere/_ONG.KIV"), 0600u);
}

// A current directory deeper than the system's path limit (4096 bytes): every file of the run is
// named relative to it, so outputs, /O and the response file work as anywhere else.
TEST(FileSafety, ACurrentDirectoryBeyondThePathLimitWorks) {
  TempDir dir;
  const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(home, 0);
  const std::string step(200, 'd');
  std::vector<int> levels{open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  while (levels.size() < 25) {
    ASSERT_EQ(mkdirat(levels.back(), step.c_str(), 0755), 0);
    levels.push_back(openat(levels.back(), step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(levels.back(), 0);
  }
  const int deep = levels.back();
  const auto write = [deep](const char* name, const std::string& bytes) {
    const int fd = openat(deep, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  };
  const auto read = [deep](const char* name) {
    std::string bytes;
    const int fd = openat(deep, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("(none)");
    char block[4096];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, got);
    close(fd);
    return bytes;
  };
  write("SONG.KIV", DemoSong());
  ASSERT_EQ(mkdirat(deep, "out", 0755), 0);

  ASSERT_EQ(fchdir(deep), 0);
  const ProgramResult plain = testing::Run({.arguments = {"SONG.KIV", "/NM"}});
  write("_ONG.KIV", "the older output");
  const ProgramResult replaced = testing::Run({.arguments = {"SONG.KIV", "/NM", "/R", "/Oout"}});
  const ProgramResult backup = testing::Run({.arguments = {"SONG.KIV", "/NM", "/R", "/Oout"}});
  ASSERT_EQ(fchdir(home), 0);
  close(home);

  EXPECT_EQ(plain.exitCode, 0) << plain.err.substr(plain.err.size() - 200);
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err.substr(replaced.err.size() - 200);
  EXPECT_EQ(backup.exitCode, 0) << backup.err.substr(backup.err.size() - 200);
  EXPECT_EQ(read("out/_ONG.KIV"), Converted(DemoSong()));
  EXPECT_EQ(read("_ONG.KIV"), "the older output");
  EXPECT_NE(read("out/SONG.RES"), "(none)");
  EXPECT_EQ(read("out/SONG.R$$"), read("out/SONG.RES"));

  // Taken down from the bottom: the tree is too deep for a path.
  for (const char* name : {"SONG.KIV", "_ONG.KIV", "out/_ONG.KIV", "out/SONG.RES", "out/SONG.R$$"})
    unlinkat(deep, name, 0);
  unlinkat(deep, "out", AT_REMOVEDIR);
  for (size_t i = levels.size() - 1; i > 0; --i) {
    close(levels[i]);
    EXPECT_EQ(unlinkat(levels[i - 1], step.c_str(), AT_REMOVEDIR), 0);
  }
  close(levels.front());
}

}  // namespace
}  // namespace fmwiden::testing
