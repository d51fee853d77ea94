// The bounds of a run, with the built program on real files: no response file or backup replaces
// an input, a mistyped path is no option, the limits of the process (file size, memory) end a file
// or the run cleanly, a song file is never large, killed runs leave nothing behind for long, names
// cannot reverse what is shown, and a look writes only its reports to standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/json.h"
#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// The program's own conversion of the demo song with the settings given.
std::string Converted(std::vector<std::string> options) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  options.insert(options.begin(), {"SONG.KIV", "/NM"});
  EXPECT_EQ(RunIn(dir.path(), options).exitCode, 0);
  return dir.Read("_ONG.KIV");
}

TEST(RunBounds, NoResponseFileOrBackupReplacesAnInput) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> plant;
    std::vector<std::string> arguments;
    std::string input;  // which must stay as it was
    int exitCode;
  } cases[] = {
      {"the backup's name linked to the song",
       [](const TempDir& dir) {
         dir.Write("SONG.RES", "; the former response file\r\n");
         fs::create_symlink("SONG.KIV", dir / "SONG.R$$");
       },
       {"SONG.KIV", "/NM", "/R"},
       "SONG.KIV",
       8},
      {"the response file's name linked to the song",
       [](const TempDir& dir) { fs::create_symlink("SONG.KIV", dir / "SONG.RES"); },
       {"SONG.KIV", "/NM", "/R"},
       "SONG.KIV",
       8},
      {"a song named as the backup",
       [](const TempDir& dir) {
         dir.Write("SONG.R$$", DemoSong());
         dir.Write("SONG.RES", "; the former response file\r\n");
       },
       {"SONG.R$$", "/NM", "/R"},
       "SONG.R$$",
       8},
      {"a song named as the response file",
       [](const TempDir& dir) { dir.Write("X.RES", DemoSong()); },
       {"X.RES", "/NM", "/R"},
       "X.RES",
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    c.plant(dir);
    const std::string former = dir.Exists("SONG.RES") ? dir.Read("SONG.RES") : "";
    const ProgramResult result = RunIn(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find("leads to an input file of the run"), std::string::npos)
        << result.err;
    EXPECT_EQ(dir.Read(c.input), DemoSong());
    if (!former.empty()) {
      EXPECT_EQ(dir.Read("SONG.RES"), former);
    }
  }

  // A link to nothing at the response file's name is taken as an output's is: replaced.
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  fs::create_symlink("nowhere", dir / "SONG.RES");
  const ProgramResult result = RunIn(dir.path(), {"SONG.KIV", "/NM", "/R"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(dir.Read("SONG.RES").find("/V100,100,100"), std::string::npos);
  EXPECT_FALSE(dir.Exists("SONG.R$$"));
}

// A token with a further "/" after a letter other than O and @ is a path, found or not; the
// options that take paths stay options.
TEST(RunBounds, AMistypedPathIsNoOption) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  ProgramResult result = RunIn(dir.path(), {"SONG.KIV", "/tunes/typo/B.KIV", "/NM"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("no file matches /tunes/typo/B.KIV"), std::string::npos);
  EXPECT_EQ(dir.Read("_ONG.KIV"), Converted({}));

  result = RunIn(dir.path(), {"/tunes/typo/B.KIV", "/NM"});
  EXPECT_EQ(result.exitCode, 6) << result.err;
  fs::create_directory(dir / "out");
  result = RunIn(dir.path(), {"SONG.KIV", "/O" + dir.str() + "/out", "/NM"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "_ONG.KIV"));
}

// Past the file size limit the write fails, not the program: that file is told and the batch goes
// on. Each song's trailing part is a hole in the file.
TEST(RunBounds, TheFileSizeLimitFailsOneFile) {
  TempDir dir;
  dir.Write("AA.KIV", DemoSong());
  dir.Write("BB.KIV", DemoSong());
  fs::resize_file(dir / "BB.KIV", 40 * 1024);  // its output within the loadable size
  const ProgramResult result =
      RunShell(dir.path(), "ulimit -f 16; exec \"$0\" AA.KIV BB.KIV /NM /P");
  EXPECT_EQ(result.exitCode, 8) << result.err;
  EXPECT_NE(result.err.find("cannot write " + dir.str() + "/_B.KIV: File too large"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("2 files: 1 converted"), std::string::npos) << result.err;
  EXPECT_EQ(dir.List(), (Names{"AA.KIV", "BB.KIV", "_A.KIV"}));

  // At a terminal the modes come back as well.
  PtyTerminal run({.arguments = {"-c", "ulimit -f 16; exec \"$0\" BB.KIV", FMWIDEN_BINARY},
                   .directory = dir.path(),
                   .program = "/bin/sh"});
  EXPECT_EQ(run.WaitForExit(), 8) << run.ScreenText();
  EXPECT_TRUE(run.ModesRestored());
}

// Whatever little memory the process is given, it ends with 8 and says why, or does its work;
// never with the code of a fault of its own (70) or a signal. Below some limit the system cannot
// even load it: its loader ends it with 127, or, where the loader or the kernel's exec cannot
// turn back, SIGSEGV ends it before the program's first line, which installs the handlers that
// name every crash: a SIGSEGV without a word (a larger binary, a Release build's, meets it first).
TEST(RunBounds, OutOfMemoryIsALimitNotAFault) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than any limit here";
#endif
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  int limited = 0;
  for (rlim_t kib = 2000; kib <= 12000; kib += 250) {
    SCOPED_TRACE(kib);
    const ProgramResult result = testing::Run({.arguments = {"SONG.KIV", "/NM"},
                                               .directory = dir.path(),
                                               .limits = {{RLIMIT_AS, kib * 1024}}});
    if (result.exitCode == 128 + SIGSEGV && result.err.empty()) continue;  // never loaded
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 8 || result.exitCode == 127)
        << result.exitCode << " " << result.err;
    if (result.exitCode == 8) {
      ++limited;
      EXPECT_NE(result.err.find("fmwiden: out of memory"), std::string::npos) << result.err;
    }
  }
  EXPECT_GT(limited, 0);
}

// True while the process sits in the system call that waits for room in the pipe (ppoll, or
// pselect on the portable road) or writes to it, with bytes in it that nobody has read.
bool WaitsToWrite(pid_t pid, int pipeReadEnd) {
  int waiting = 0;
  if (ioctl(pipeReadEnd, FIONREAD, &waiting) != 0 || waiting == 0) return false;
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(syscall >> number)) return false;  // "running"
#ifdef SYS_ppoll
  if (number == SYS_ppoll) return true;
#endif
#ifdef SYS_pselect6
  if (number == SYS_pselect6) return true;
#endif
  return number == SYS_write;
}

// A run whose standard output is a pipe that nobody reads: once the pipe is full, the run waits to
// write, and one signal must end it with its own code (not a second one, not 8 for a report that
// could not be written), leaving every output whole or not there.
TEST(RunBounds, OneSignalEndsARunBlockedOnAFullPipe) {
  struct Case {
    std::vector<std::string> arguments;
    int signalNumber;
    int exitCode;
  } cases[] = {
      {{"--info", "S*.KIV"}, SIGTERM, 143}, {{"--info", "S*.KIV"}, SIGHUP, 129},
      {{"--info", "S*.KIV"}, SIGQUIT, 131}, {{"--info", "S*.KIV"}, SIGINT, 255},
      {{"S*.KIV", "/P"}, SIGTERM, 143},     {{"S*.KIV", "/P"}, SIGINT, 255},
  };
  if (!fs::exists("/proc/self/syscall")) {
    GTEST_SKIP() << "needs /proc/<pid>/syscall to see the run wait to write";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + strsignal(c.signalNumber));
    TempDir dir;
    for (int i = 0; i < 40; ++i) dir.Write("S" + std::to_string(100 + i) + ".KIV", DemoSong());
    const Names songs = dir.List();
    int pipeFds[2];
    ASSERT_TRUE(OpenPipe(pipeFds));
#ifdef F_SETPIPE_SZ
    fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);  // full after a few files' lines
#endif
    ChildCommand command(FMWIDEN_BINARY, c.arguments, {{"TERM", std::nullopt}});
    TempDir said;
    const std::string errors = (said.path() / "stderr").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (null < 0 || err < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
          dup2(pipeFds[1], STDOUT_FILENO) < 0 || chdir(dir.str().c_str()) != 0) {
        _exit(127);
      }
      command.Exec();
    }
    close(pipeFds[1]);
    // The pipe holds what it takes and the run waits for room to write: a state that stays, since
    // nothing reads it.
    bool blocked = false;
    for (int tries = 0; tries < 30000 && !blocked; ++tries) {
      if (waitpid(pid, nullptr, WNOHANG) != 0) break;  // ended: the pipe never filled
      blocked = WaitsToWrite(pid, pipeFds[0]);
      if (!blocked) usleep(1000);
    }
    EXPECT_TRUE(blocked);
    kill(pid, c.signalNumber);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ExitCodeOf(status), c.exitCode);
    // The break cut the write short: that is no failure of the output to be said.
    EXPECT_EQ(said.Read("stderr").find("could not be written"), std::string::npos)
        << said.Read("stderr");
    close(pipeFds[0]);
    for (const std::string& name : dir.List()) {
      if (std::find(songs.begin(), songs.end(), name) != songs.end()) continue;
      EXPECT_EQ(dir.Read(name), Converted({})) << name;  // no temporary, no half output
    }
  }
}

// Under every low limit of descriptors a run ends with its work done, or with 8 and the system's
// words for the limit, nothing written half: no temporary, no output but a whole one. With three
// descriptors (the standard ones) the loader itself cannot open the C library (127).
TEST(RunBounds, RunningOutOfDescriptorsIsSaidAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check the program";
#endif
  const std::vector<std::vector<std::string>> commands = {
      {"SONG.KIV", "/NM"},
      {"SONG.KIV", "/NM", "/Oout", "/R"},
      {"SONG.KIV", "OTHER.KIV", "/NM", "/P", "/Oout"},
      {"--info", "SONG.KIV", "/Oout"},
  };
  for (const std::vector<std::string>& arguments : commands) {
    for (rlim_t descriptors = 3; descriptors <= 12; ++descriptors) {
      SCOPED_TRACE(arguments[1] + " " + arguments.back() + ", ulimit -n " +
                   std::to_string(descriptors));
      TempDir dir;
      dir.Write("SONG.KIV", DemoSong());
      dir.Write("OTHER.KIV", DemoSong());
      fs::create_directory(dir / "out");
      const ProgramResult result = testing::Run({.arguments = arguments,
                                                 .directory = dir.path(),
                                                 .limits = {{RLIMIT_NOFILE, descriptors}}});
      if (descriptors == 3) {
        EXPECT_EQ(result.exitCode, 127) << result.err;
        continue;
      }
      EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 8) << result.exitCode << result.err;
      if (result.exitCode == 8) {
        EXPECT_NE(result.err.find(": Too many open files"), std::string::npos) << result.err;
      }
      for (const fs::path& folder : {dir.path(), dir / "out"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
          const std::string name = entry.path().filename().string();
          EXPECT_FALSE(name.starts_with(".")) << name;
          if (name.starts_with("_")) {
            EXPECT_EQ(dir.Read(entry.path().string()), Converted({}));
          }
        }
      }
    }
  }
}

// Each /O holds its directory only while it is the one in force: a thousand of them need no
// thousand descriptors.
TEST(RunBounds, OnlyTheOutputDirectoryInForceIsHeld) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  std::vector<std::string> arguments = {"SONG.KIV", "/NM"};
  arguments.insert(arguments.end(), 1100, "/O.");
  const ProgramResult result = testing::Run(
      {.arguments = arguments, .directory = dir.path(), .limits = {{RLIMIT_NOFILE, 1024}}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.Read("_ONG.KIV"), Converted({}));
}

// A small stack is enough for the largest song: where it is too small even so, the run ends by
// SIGSEGV as the system ends it, but says that the stack ran out, and writes nothing. The
// environment is left empty, since the system keeps it on the same stack.
TEST(RunBounds, ASmallStackIsEnoughOrSaidToBeTooSmall) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's frames are larger than the program's own";
#endif
  TempDir dir;
  const ProgramResult made = testing::Run(
      {.arguments = {"sized", "57344", "7", dir.str() + "/BIG.KIV"}, .program = FMWIDEN_SONGGEN});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (rlim_t kib = 20; kib <= 64; kib += 4) {
    SCOPED_TRACE("ulimit -s " + std::to_string(kib));
    // Its output is above the loader's limit: the question is answered Y.
    const ProgramResult result = testing::Run({.arguments = {"-i", FMWIDEN_BINARY, "BIG.KIV"},
                                               .directory = dir.path(),
                                               .input = "y\n",
                                               .program = "/usr/bin/env",
                                               .limits = {{RLIMIT_STACK, kib * 1024}}});
    // 28 KiB, a limit a user may well set, are enough.
    if (result.exitCode == 128 + SIGSEGV && kib < 28) {
      EXPECT_NE(result.err.find("fmwiden: out of stack: the run needs more stack than its limit "
                                "gives it (ulimit -s)"),
                std::string::npos)
          << result.err;
      EXPECT_FALSE(dir.Exists("_IG.KIV"));
      continue;
    }
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_GT(dir.Read("_IG.KIV").size(), size_t{65520});
    fs::remove(dir / "_IG.KIV");
  }
}

// A sparse file far above what any song is: refused as not a song, before it is read.
TEST(RunBounds, AFileAbove16MiBIsNoSong) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  fs::resize_file(dir / "SONG.KIV", uint64_t{20} << 30);
  ProgramResult result = RunIn(dir.path(), {"--json", "SONG.KIV"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Json report = ParseJson(result.out)[0];
  EXPECT_EQ(report["kind"].String(), "not a song");
  EXPECT_EQ(report["size"].Int(), int64_t{20} << 30);
  EXPECT_EQ(report["exitCode"].Int(), 1);
  EXPECT_NE(report["reason"].String().find("larger than 16 MiB"), std::string::npos);
  result = RunIn(dir.path(), {"SONG.KIV", "/NM"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(dir.List(), Names{"SONG.KIV"});
}

// The number of a process that has ended, as a killed run's temporaries name it; -1 when none
// could be started.
pid_t DeadProcess() {
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  if (dead > 0) waitpid(dead, nullptr, 0);
  return dead;
}

// A killed run's temporary, in the program's own pattern and locked by no run any more, is removed
// by the next run that writes into its directory, whatever process number it had; one that a live
// run holds locked stays, and so does every file the program did not make. A look removes nothing.
TEST(RunBounds, OnlyTheProgramsOwnDeadTemporariesAreRemoved) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  const std::string dead = ".fmwiden-0123456789abcdef.tmp";
  const std::string live = ".fmwiden-fedcba9876543210.tmp";
  const Names others = {"._ONG.KIV.99999-0.tmp", ".diary.txt.4000000-0.tmp", ".fmwiden-1.tmp",
                        ".notes.99999-1.tmp"};
  for (const std::string& name : others) dir.Write(name, "not the program's");
  dir.Write(dead, "half an output");
  dir.Write(live, "an output being written");
  const int held = open((dir / live).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Names all = others;
  all.insert(all.end(), {dead, live, "SONG.KIV"});
  std::sort(all.begin(), all.end());

  EXPECT_EQ(RunIn(dir.path(), {"--info", "SONG.KIV"}).exitCode, 0);
  EXPECT_EQ(dir.List(), all);
  EXPECT_EQ(RunIn(dir.path(), {"SONG.KIV", "/NM"}).exitCode, 0);
  std::erase(all, dead);
  all.push_back("_ONG.KIV");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(dir.List(), all);
  close(held);
}

// Everything a directory holds, as far as a run could change it: each entry's name, bytes and
// times, and the directory's own times, which any entry made, removed or renamed moves.
std::string Snapshot(const fs::path& directory) {
  std::ostringstream snapshot;
  const auto times = [&](const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    snapshot << status.st_ino << " " << status.st_mtim.tv_sec << "." << status.st_mtim.tv_nsec
             << " " << status.st_ctim.tv_sec << "." << status.st_ctim.tv_nsec << "\n";
  };
  times(directory);
  std::vector<fs::path> entries(fs::recursive_directory_iterator(directory), {});
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries) {
    snapshot << entry.lexically_relative(directory).string() << " ";
    times(entry);
    if (fs::is_regular_file(fs::symlink_status(entry))) snapshot << ReadFile(entry) << "\n";
  }
  return snapshot.str();
}

// A look asks the file system only what a conversion would find: it makes, removes and renames
// nothing, not even the temporaries of dead runs that a conversion into that directory sweeps.
TEST(RunBounds, ALookLeavesTheDirectoryAsItWas) {
  const pid_t dead = DeadProcess();
  ASSERT_GT(dead, 0);
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("_ONG.KIV", "an older output");
  dir.Write("SONG.RES", "/D3\r\n");
  fs::create_directory(dir / "out");
  for (const char* place : {"", "out/"}) {
    dir.Write(std::string(place) + "._ONG.KIV." + std::to_string(dead) + "-0.tmp", "half");
    dir.Write(std::string(place) + "._ONG.KIV." + std::to_string(getpid()) + "-0.tmp", "live");
  }
  const std::string before = Snapshot(dir.path());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--info", "SONG.KIV", "/R"},
        {"--json", "SONG.KIV", "/Oout", "/R", "/C"},
        {"--json-lines", "*", "/NM", "/Oout"}}) {
    SCOPED_TRACE(arguments[0]);
    EXPECT_EQ(RunIn(dir.path(), arguments).exitCode, 0);
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

// A name that holds a bidirectional control would show the rest of the line reversed.
TEST(RunBounds, BidirectionalControlsInNamesAreEscaped) {
  const std::string name = "A\u202eVIK.KIV";  // would show as "AVIK.KIV" reversed: "A.KIV" + ...
  TempDir dir;
  dir.Write(name, DemoSong());
  fs::create_directory(dir / "_\u202eVIK.KIV");  // the output cannot be written
  const ProgramResult converted = RunIn(dir.path(), {"A*", "/NM"});
  EXPECT_EQ(converted.exitCode, 8);
  EXPECT_NE(converted.err.find("_\\u202eVIK.KIV"), std::string::npos) << converted.err;
  const ProgramResult report = RunIn(dir.path(), {"--info", "A*"});
  EXPECT_NE(report.out.find("A\\u202eVIK.KIV"), std::string::npos) << report.out;
  for (const std::string* text : {&converted.err, &report.out}) {
    EXPECT_EQ(text->find("\u202e"), std::string::npos) << *text;
  }
}

// Standard output of a look holds reports alone, also when the run cannot start; a name that is
// no UTF-8 keeps its bytes there.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

TEST(RunBounds, ALookWritesOnlyReportsToStandardOutput) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("X.RES", "/Onowhere\r\n");
  dir.Write("\xff.KIV", DemoSong());
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string told;
  } cases[] = {
      {{"--json-lines", "SONG.KIV", "/Onowhere"}, 7, "fmwiden: /Onowhere: no such directory"},
      {{"--json-lines", "SONG.KIV", "/@X"}, 7, "fmwiden: /ONOWHERE: no such directory"},
      {{"--info", "SONG.KIV", "/?"}, 255, "usage: fmwiden --info"},
      {{"--json-lines", "\xff.KIV", "/@MISSING"}, 0, "response file MISSING.RES not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ProgramResult result = RunIn(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    std::istringstream lines(result.out);
    int reports = 0;
    for (std::string line; std::getline(lines, line); ++reports) {
      const Json report = ParseJson(line);
      EXPECT_TRUE(report["file"].String().ends_with("\uFFFD.KIV"));
      EXPECT_EQ(FromHex(report["fileBytes"].String()), dir.str() + "/\xff.KIV");
      EXPECT_TRUE(report["output"]["fileBytes"].IsNull());  // "_.KIV" is UTF-8
    }
    EXPECT_EQ(reports, c.exitCode == 0 ? 1 : 0) << result.out;
  }
}

}  // namespace
}  // namespace fmwiden::testing
