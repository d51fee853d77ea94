// The bounds of a run, with the built program on real files: no response file or backup replaces
// an input, a mistyped path is no option, the limits of the process (file size, memory) end a file
// or the run cleanly, a song file is never large, killed runs leave nothing behind for long, names
// cannot reverse what is shown, and a look writes only its reports to standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
// even start it (127); where it cannot start the smallest program either, its loader may also
// crash before the program's first instruction, which is the system's, not the program's.
TEST(RunBounds, OutOfMemoryIsALimitNotAFault) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory needs more address space than any limit here";
#endif
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  const ProgramResult result =
      RunShell(dir.path(),
               "for v in $(seq 2000 250 12000); do"
               " (ulimit -v $v; exec \"$0\" SONG.KIV /NM 2>err >/dev/null); code=$?;"
               " (ulimit -v $v; exec true 2>/dev/null); echo \"$v $code $? $(cat err)\"; done");
  std::istringstream lines(result.out);
  int limited = 0;
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    int limit = 0, code = -1, smallest = -1;
    fields >> limit >> code >> smallest;
    const bool nothingStarts = smallest == 127;
    EXPECT_TRUE(code == 0 || code == 8 || code == 127 || (nothingStarts && code != 70));
    if (code == 8) {
      ++limited;
      EXPECT_NE(line.find("fmwiden: out of memory"), std::string::npos);
    }
  }
  EXPECT_GT(limited, 0) << result.out;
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
