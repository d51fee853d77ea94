// A batch reads and converts its next songs on a worker thread while the run asks, writes and
// tells in order (a build with FMWIDEN_READ_AHEAD): with the built program on real files, a batch
// goes on several cores byte for byte as on one (a process held to one core reads nothing ahead),
// also where a song is refused, asked about or its output kept, a look (--info) too; a break at a
// question writes nothing after it, whatever was read ahead; and a song changed while a question
// waits is read again. Without the worker they hold as well.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <map>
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

std::string GeneratedSong(int size, int seed) {
  TempDir dir;
  const ProgramRun make{.arguments = {"sized", std::to_string(size), std::to_string(seed),
                                      (dir / "SONG.KIV").string()},
                        .program = FMWIDEN_SONGGEN};
  EXPECT_EQ(Run(make).exitCode, 0);
  return dir.Read("SONG.KIV");
}

// Songs of every kind a batch meets, in name order: good ones of several sizes, one that is no
// song, a damaged one, 86 data (asked about unless /X), one whose output's name holds a song not
// converted yet (kept, exit code 8: that song is matched too, last, and refused as converted into
// itself), and good ones after them.
void WriteMixedBatch(const TempDir& dir) {
  for (int i = 0; i < 6; ++i) {
    dir.Write("SA" + std::to_string(i) + ".KIV", GeneratedSong(1024 + 9000 * i, i + 1));
  }
  dir.Write("SB0.KIV", "no song at all");
  std::string damaged = GeneratedSong(3000, 40);
  damaged.resize(damaged.size() / 2);
  dir.Write("SB1.KIV", damaged);
  dir.Write("SC0.KIV", WithMagic(GeneratedSong(5000, 41), "tam"));
  dir.Write("SD0.KIV", GeneratedSong(2000, 42));
  dir.Write("_D0.KIV", GeneratedSong(2100, 43));  // SD0's output name, someone's own song
  for (int i = 0; i < 5; ++i) {
    dir.Write("SE" + std::to_string(i) + ".KIV", GeneratedSong(40000 - 7000 * i, 50 + i));
  }
}

// What a run leaves: its streams, its exit code and every file with its bytes.
struct Outcome {
  ProgramResult result;
  std::map<std::string, std::string> files;
};

// The folder's own path named as DIR, so that runs in two folders compare.
std::string InFolder(std::string text, const TempDir& dir) {
  const std::string path = dir.str();
  for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
    text.replace(at, path.size(), "DIR");
  }
  return text;
}

Outcome RunOn(const TempDir& dir, const ProgramRun& run) {
  Outcome outcome{Run(run), {}};
  outcome.result.out = InFolder(outcome.result.out, dir);
  outcome.result.err = InFolder(outcome.result.err, dir);
  for (const std::string& name : dir.List()) {
    if (fs::is_regular_file(dir / name)) outcome.files[name] = dir.Read(name);
  }
  return outcome;
}

// The cores a process may use are Linux's to set (sched_setaffinity); elsewhere these tests skip
// before they would hold a run to one.
#ifdef CPU_SETSIZE
// The same run held to one core, where the program reads nothing ahead: the process's cores are
// the child's.
Outcome RunOnOneCore(const TempDir& dir, const ProgramRun& run) {
  cpu_set_t former;
  EXPECT_EQ(sched_getaffinity(0, sizeof former, &former), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (!CPU_ISSET(core, &former)) continue;
    CPU_SET(core, &one);
    break;
  }
  EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  Outcome outcome = RunOn(dir, run);
  EXPECT_EQ(sched_setaffinity(0, sizeof former, &former), 0);
  return outcome;
}
#else
Outcome RunOnOneCore(const TempDir& dir, const ProgramRun& run) {
  return RunOn(dir, run);
}
#endif

// Where two texts part, for a failure that does not print both whole.
std::string Parting(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at < 80 ? 0 : at - 80;
  return "byte " + std::to_string(at) + ": ..." + a.substr(from, 160) + "\n  against ..." +
         b.substr(from, 160);
}

void ExpectSame(const Outcome& cores, const Outcome& one) {
  EXPECT_EQ(cores.result.exitCode, one.result.exitCode);
  EXPECT_TRUE(cores.result.out == one.result.out) << Parting(cores.result.out, one.result.out);
  EXPECT_TRUE(cores.result.err == one.result.err) << Parting(cores.result.err, one.result.err);
  EXPECT_EQ(cores.files.size(), one.files.size());
  for (const auto& [name, bytes] : cores.files) {
    EXPECT_TRUE(one.files.count(name) == 1 && one.files.at(name) == bytes) << name;
  }
}

bool SeveralCores() {
#ifdef CPU_SETSIZE
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1;
#else
  return false;
#endif
}

TEST(ReadAhead, AMixedBatchGoesAsOnOneCore) {
  if (!FMWIDEN_LINUX_TESTS) GTEST_SKIP() << "only Linux's build keeps to the cores it may use";
  if (!SeveralCores()) GTEST_SKIP() << "one core: nothing is read ahead anyway";
  struct Case {
    const char* what;
    Names arguments;
    std::string input;
  } cases[] = {
      {"messages on, the 86 data asked about and answered Y", {"*.KIV", "/P"}, "y"},
      {"messages on, answered N", {"*.KIV", "/P"}, "n"},
      {"messages off, 86 data converted without asking", {"*.KIV", "/P", "/NM", "/X"}, ""},
      {"messages off, 86 data refused unasked, into a folder", {"*.KIV", "/P", "/NM", "/Oout"}, ""},
      {"in English, /C", {"*.KIV", "/P", "/X", "/C"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir cores, one;
    for (const TempDir* dir : {&cores, &one}) {
      WriteMixedBatch(*dir);
      fs::create_directory(*dir / "out");
    }
    const std::map<std::string, std::optional<std::string>> english = {{"LANGUAGE", "en"}};
    ProgramRun run{.arguments = c.arguments, .input = c.input};
    if (c.arguments.back() == "/C") run.environment = english;
    run.directory = cores.path();
    const Outcome several = RunOn(cores, run);
    run.directory = one.path();
    ExpectSame(several, RunOnOneCore(one, run));
    EXPECT_NE(several.result.err.find("16 files: "), std::string::npos) << several.result.err;
  }
}

TEST(ReadAhead, ALookGoesAsOnOneCore) {
  if (!FMWIDEN_LINUX_TESTS) GTEST_SKIP() << "only Linux's build keeps to the cores it may use";
  if (!SeveralCores()) GTEST_SKIP() << "one core: nothing is read ahead anyway";
  TempDir cores, one;
  for (const TempDir* dir : {&cores, &one}) {
    WriteMixedBatch(*dir);
    dir->Write("F0.KIV", std::string(17 * 1024 * 1024, 'K'));  // above any song: not read
  }
  for (const Names& arguments :
       {Names{"--info", "*.KIV"}, Names{"--info", "--json", "*.KIV", "/NM"},
        Names{"--info", "--json-lines", "*.KIV", "/X", "/T6,A"}}) {
    SCOPED_TRACE(arguments[1]);
    const Outcome several = RunOn(cores, {.arguments = arguments, .directory = cores.path()});
    ExpectSame(several, RunOnOneCore(one, {.arguments = arguments, .directory = one.path()}));
    EXPECT_EQ(several.result.exitCode, 0) << several.result.err;
    EXPECT_NE(several.result.out.find("larger than 16 MiB"), std::string::npos)
        << several.result.out.substr(0, 400);
  }
}

// The worker has read the songs after the question by the time it waits; Ctrl+C there ends the
// run as always, and no output after the break appears.
TEST(ReadAhead, ABreakAtAQuestionWritesNothingAfterIt) {
  TempDir dir;
  for (int i = 0; i < 4; ++i) dir.Write("A" + std::to_string(i) + ".KIV", DemoSong());
  dir.Write("B.KIV", WithMagic(DemoSong(), "tam"));  // asked about
  for (int i = 0; i < 4; ++i) dir.Write("C" + std::to_string(i) + ".KIV", DemoSong());
  PtyTerminal run({.arguments = {"*.KIV", "/P"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  run.Send("\x03");
  EXPECT_EQ(run.WaitForExit(), 255) << run.ScreenText();
  EXPECT_NE(run.ScreenText().find("interrupted: 4 of 9 files converted"), std::string::npos)
      << run.ScreenText();
  Names expected;
  for (int i = 0; i < 4; ++i) expected.push_back("A" + std::to_string(i) + ".KIV");
  expected.push_back("B.KIV");
  for (int i = 0; i < 4; ++i) expected.push_back("C" + std::to_string(i) + ".KIV");
  for (int i = 0; i < 4; ++i) expected.push_back("_" + std::to_string(i) + ".KIV");
  EXPECT_EQ(dir.List(), expected);
}

// A song after the question, rewritten while the question waits (the worker had read it before),
// is converted as it is then, as on one core.
TEST(ReadAhead, ASongChangedWhileAQuestionWaitsIsReadAgain) {
  TempDir dir;
  dir.Write("SA.KIV", DemoSong());
  dir.Write("SB.KIV", WithMagic(DemoSong(), "tam"));  // asked about
  dir.Write("SC1.KIV", GeneratedSong(3000, 7));
  dir.Write("SC2.KIV", GeneratedSong(3000, 8));
  const std::string later = GeneratedSong(5000, 9);
  TempDir alone;
  alone.Write("SC1.KIV", later);
  ASSERT_EQ(RunIn(alone.path(), {"SC1.KIV", "/NM"}).exitCode, 0);
  PtyTerminal run({.arguments = {"*.KIV", "/P"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  dir.Write("SC1.KIV", later);
  run.Send("y");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  EXPECT_TRUE(dir.Read("_C1.KIV") == alone.Read("_C1.KIV"));
  EXPECT_EQ(dir.List(), (Names{"SA.KIV", "SB.KIV", "SC1.KIV", "SC2.KIV", "_A.KIV", "_B.KIV",
                               "_C1.KIV", "_C2.KIV"}));
}

}  // namespace
}  // namespace fmwiden::testing
