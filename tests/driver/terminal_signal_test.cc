// Ctrl+C sent as a signal to the program under a real terminal: at a question, at the pause
// between files, in the editor and in the middle of writing an output. Whenever it lands the run
// ends with 255, the terminal is as the program found it (cursor visible, attributes off, its
// modes back) and no partial output exists.
#include <gtest/gtest.h>

#include <termios.h>
#include <algorithm>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

void ExpectEndedByBreak(PtyTerminal& run, int exitCode = 255) {
  EXPECT_EQ(run.WaitForExit(), exitCode) << run.ScreenText();
  EXPECT_TRUE(run.CursorVisible());
  EXPECT_TRUE(run.PenIsPlain());
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalSignalTest, CtrlCWhileTheProgramWaitsForTheUser) {
  struct Case {
    const char* where;
    Names songs;
    std::string magic;
    std::vector<std::string> arguments;
    std::function<void(PtyTerminal&)> reach;  // until the program waits
    Names after;
  } cases[] = {
      {"at the question about 86 data",
       {"SONG.KIV"},
       "tam",
       {"SONG.KIV"},
       [](PtyTerminal& run) { ASSERT_TRUE(run.WaitForText("それでも変換しますか")); },
       {"SONG.KIV"}},
      {"at the pause after a file of a batch",
       {"SONG1.KIV", "SONG2.KIV"},
       "KIv",
       {"SONG*.KIV"},
       [](PtyTerminal& run) {
         ASSERT_TRUE(run.WaitForText("このデータを変換しますか")) << run.ScreenText();
         run.Send("y");
         ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();
       },
       {"SONG1.KIV", "SONG2.KIV", "_ONG1.KIV"}},
      {"in the editor",
       {"SONG.KIV"},
       "KIv",
       {"/A", "SONG.KIV"},
       [](PtyTerminal& run) { ASSERT_TRUE(run.WaitForText("デチューン変化")) << run.ScreenText(); },
       {"SONG.KIV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    for (const std::string& song : c.songs) dir.Write(song, DemoSong().replace(0, 3, c.magic));
    PtyTerminal run({.arguments = c.arguments, .directory = dir.path()});
    c.reach(run);
    run.Signal(SIGINT);
    ExpectEndedByBreak(run);
    EXPECT_EQ(dir.List(), c.after);
  }
}

// The other signals that end a program end it as Ctrl+C does, with 128 + their number.
TEST(TerminalSignalTest, TerminationSignalsRestoreTheTerminalToo) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signalNumber);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong().replace(0, 3, "tam"));
    PtyTerminal run({.arguments = {"SONG.KIV"}, .directory = dir.path()});
    ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
    run.Signal(signalNumber);
    ExpectEndedByBreak(run, 128 + signalNumber);
    EXPECT_EQ(dir.List(), Names{"SONG.KIV"});
  }
}

// Where a signal finds the run: waiting at a question, in the editor, or writing an output (each
// song's trailing part a hole of 16 MiB, so that a copy is going on while it is looked for).
enum class Phase { kQuestion, kEditor, kWriting };

struct PhaseRun {
  Phase phase;
  const char* name;
};
constexpr PhaseRun kPhases[] = {
    {Phase::kQuestion, "at a question"},
    {Phase::kEditor, "in the editor"},
    {Phase::kWriting, "while writing an output"},
};

// True once the program holds an output open that has no name yet in the song's directory.
bool WritingAnOutput(pid_t pid, const TempDir& dir) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (target.starts_with(dir.str() + "/") && target.ends_with("(deleted)")) return true;
  }
  return false;
}

// Starts the run and waits until it is in the phase; names: what the directory holds meanwhile.
void Reach(Phase phase, const TempDir& dir, std::optional<PtyTerminal>& run, Names& names) {
  if (phase == Phase::kWriting) {
    for (int i = 0; i < 64; ++i) {
      const std::string song = "S" + std::to_string(100 + i) + ".KIV";
      dir.Write(song, DemoSong());
      fs::resize_file(dir / song, uint64_t{16} << 20);
      names.push_back(song);
    }
    // No core file in the directory from the signals that would leave one.
    run.emplace(
        PtyRun{.arguments = {"-c", "ulimit -c 0; exec \"$0\" 'S*.KIV' /P /X", FMWIDEN_BINARY},
               .directory = dir.path(),
               .program = "/bin/sh"});
    // A copy may be over before it is seen: every question that stands is answered, until an
    // output is seen being written.
    size_t answered = 0;
    ASSERT_TRUE(run->WaitUntil([&] {
      if (WritingAnOutput(run->pid(), dir)) return true;
      if (run->TimesWritten("それでも変換しますか") > answered) {
        run->Send("y");
        ++answered;
      }
      return false;
    })) << run->ScreenText();
  } else {
    dir.Write("SONG.KIV", DemoSong().replace(0, 3, phase == Phase::kQuestion ? "tam" : "KIv"));
    names.push_back("SONG.KIV");
    std::vector<std::string> arguments = {"-c", "ulimit -c 0; exec \"$0\" \"$@\"", FMWIDEN_BINARY,
                                          "SONG.KIV"};
    if (phase == Phase::kEditor) arguments.push_back("/A");
    run.emplace(PtyRun{.arguments = arguments, .directory = dir.path(), .program = "/bin/sh"});
    ASSERT_TRUE(
        run->WaitForText(phase == Phase::kQuestion ? "それでも変換しますか" : "[ESC] : 中止"))
        << run->ScreenText();
  }
}

// Every signal whose default ends a program, wherever it finds the run: the terminal is given
// back (its modes, the cursor, the attributes) and nothing half written is left. Those that ask
// a program to end end the run as a break does, with 128 + their number; those of a fault die by
// the signal after saying so, as they would have.
TEST(TerminalSignalTest, EverySignalThatEndsTheRunGivesTheTerminalBack) {
  struct Signal {
    int number;
    bool crash;
  } signals[] = {
      {SIGUSR1, false}, {SIGUSR2, false}, {SIGALRM, false}, {SIGVTALRM, false},
      {SIGPROF, false}, {SIGXCPU, false}, {SIGPWR, false},  {SIGSTKFLT, false},
      {SIGTERM, false}, {SIGTRAP, true},  {SIGABRT, true},  {SIGSEGV, true},
      {SIGBUS, true},   {SIGFPE, true},   {SIGILL, true},   {SIGSYS, true},
  };
  for (const PhaseRun& phase : kPhases) {
    for (const Signal& signal : signals) {
      // Writing is the slow phase: a few signals of each kind there.
      if (phase.phase == Phase::kWriting && signal.number != SIGUSR1 && signal.number != SIGXCPU &&
          signal.number != SIGSEGV && signal.number != SIGABRT) {
        continue;
      }
      SCOPED_TRACE(std::string(phase.name) + ", " + strsignal(signal.number));
      TempDir dir;
      std::optional<PtyTerminal> run;
      Names names;
      Reach(phase.phase, dir, run, names);
      if (::testing::Test::HasFatalFailure()) return;
      run->Signal(signal.number);
      EXPECT_EQ(run->WaitForExit(), 128 + signal.number) << run->ScreenText();
      EXPECT_TRUE(run->ModesRestored());
      EXPECT_TRUE(run->CursorVisible());
      EXPECT_TRUE(run->PenIsPlain());
      if (signal.crash) {
        EXPECT_TRUE(run->terminal().Shows("fmwiden: internal fault: ended by signal " +
                                          std::to_string(signal.number)))
            << run->ScreenText();
      }
      // An output in the making has no name: besides the songs there are only outputs finished
      // before the signal came, each whole.
      for (const std::string& name : dir.List()) {
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        // Where the system has no files without a name, a crash leaves the output's hidden
        // temporary: a dead run's, whose lock went with it, which the next run into the folder
        // removes.
        if (!FMWIDEN_UNNAMED_FILES && signal.crash && name.starts_with(".fmwiden-") &&
            name.ends_with(".tmp")) {
          continue;
        }
        EXPECT_TRUE(name.starts_with("_") && fs::file_size(dir / name) > (uint64_t{16} << 20))
            << name;
      }
    }
  }
}

// nohup, or a shell that starts a background job without job control, has the program ignore a
// signal: it stays ignored, and the run goes on.
TEST(TerminalSignalTest, ASignalIgnoredByWhoeverStartedTheProgramStaysIgnored) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong().replace(0, 3, "tam"));
  PtyTerminal run({.arguments = {"-c", "trap '' HUP USR1; exec \"$0\" SONG.KIV", FMWIDEN_BINARY},
                   .directory = dir.path(),
                   .program = "/bin/sh"});
  ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
  // An ignored signal is dropped as it is sent: nothing is left to come once kill returns.
  run.Signal(SIGHUP);
  run.Signal(SIGUSR1);
  run.Send("n");
  EXPECT_EQ(run.WaitForExit(), 3) << run.ScreenText();
  EXPECT_TRUE(run.ModesRestored());
}

// Each song of the batch carries a trailing part of 16 MiB (the most a song file may be), a hole
// in the file that costs no disk, so that a copy in pieces is going on when the signal comes.
TEST(TerminalSignalTest, CtrlCWhileAnOutputIsWrittenLeavesTheOlderOutput) {
  TempDir dir;
  constexpr int kSongs = 64;
  Names names;
  for (int i = 0; i < kSongs; ++i) {
    const std::string song = "S" + std::to_string(100 + i) + ".KIV";
    dir.Write(song, DemoSong());
    fs::resize_file(dir / song, uint64_t{16} << 20);
    dir.Write("_" + song.substr(1), "the older output");
    names.push_back(song);
    names.push_back("_" + song.substr(1));
  }
  std::sort(names.begin(), names.end());
  PtyTerminal run({.arguments = {"S*.KIV", "/P"}, .directory = dir.path()});
  // Each output is far above the loader's limit: before each song the program asks and waits,
  // and after a Y it copies. The output goes to a file without a name until it is complete, which
  // the program holds open in the song's directory (/proc/<pid>/fd shows it), or where the system
  // has no such files, to a hidden temporary file beside it.
  const fs::path descriptors = "/proc/" + std::to_string(run.pid()) + "/fd";
  auto writing = [&] {
    std::error_code error;
    if (!FMWIDEN_UNNAMED_FILES) {
      for (const auto& entry : fs::directory_iterator(dir.path(), error)) {
        if (entry.path().filename().string().starts_with(".fmwiden-")) return true;
      }
      return false;
    }
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (target.starts_with(dir.str() + "/") && target.ends_with("(deleted)")) return true;
    }
    return false;
  };
  // A copy may be over before it is seen, and the screen show the next question by then: every
  // question the output so far holds is answered, until an output is seen being written.
  size_t answered = 0;
  ASSERT_TRUE(run.WaitUntil([&] {
    if (writing()) return true;
    if (run.TimesWritten("それでも変換しますか") > answered) {
      run.Send("y");
      ++answered;
    }
    return false;
  })) << run.ScreenText();
  run.Signal(SIGINT);
  ExpectEndedByBreak(run);
  EXPECT_EQ(dir.List(), names);
  // Every output is whole: the older one, or the new one complete.
  for (int i = 0; i < kSongs; ++i) {
    const std::string output = "_" + std::to_string(100 + i) + ".KIV";
    if (dir.Read(output) == "the older output") continue;
    EXPECT_GT(fs::file_size(dir / output), uint64_t{16} << 20) << output;
  }
}

// Ctrl+Z gives the terminal back as the shell expects it; fg takes it again and draws the screen
// anew. A key typed while the program was stopped answers nothing.
TEST(TerminalSignalTest, CtrlZStopsWithTheTerminalGivenBackAndFgDrawsTheScreenAgain) {
  struct Case {
    const char* where;
    std::vector<std::string> arguments;
    std::string magic;
    std::string waitFor;
    std::string typedWhileStopped;  // a whole line, as the shell's line mode hands it on
    std::string answer;
    int exitCode;
    std::string term = "xterm-256color";
  } cases[] = {
      {"in the editor", {"/A", "SONG.KIV"}, "KIv", "[ESC] : 中止", "\r", "\x1b", 2},
      {"at a question", {"SONG.KIV"}, "tam", "それでも変換しますか", "y\r", "n", 3},
      {"at a question on a dumb terminal",
       {"SONG.KIV"},
       "tam",
       "それでも変換しますか",
       "y\r",
       "n",
       3,
       "dumb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const bool fullScreen = c.term != "dumb";
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong().replace(0, 3, c.magic));
    PtyTerminal run(
        {.arguments = c.arguments, .directory = dir.path(), .environment = {{"TERM", c.term}}});
    ASSERT_TRUE(run.WaitForText(c.waitFor)) << run.ScreenText();
    const std::string screen = run.ScreenText();

    run.Signal(SIGTSTP);
    ASSERT_TRUE(run.WaitForStop()) << run.ScreenText();
    EXPECT_TRUE(run.ModesRestored());
    EXPECT_TRUE(run.CursorVisible());
    EXPECT_TRUE(run.PenIsPlain());
    auto [column, row] = run.CursorPosition();
    EXPECT_EQ(column, 0);
    EXPECT_EQ(run.RowText(row), "");
    EXPECT_NE(run.RowText(row - 1), "") << row << "\n" << run.ScreenText();

    run.Send(c.typedWhileStopped);
    ASSERT_TRUE(run.WaitUntilTypedAhead(static_cast<int>(c.typedWhileStopped.size())));
    run.BlankScreen();
    run.Signal(SIGCONT);
    // The screen is drawn anew; a terminal of plain lines gets the question's line again.
    ASSERT_TRUE(run.WaitForText(c.waitFor)) << run.ScreenText();
    if (fullScreen) {
      EXPECT_EQ(run.ScreenText(), screen);
      EXPECT_FALSE(run.CursorVisible());
    }
    EXPECT_EQ(run.Modes().c_lflag & (ECHO | ICANON), 0u);

    run.Send(c.answer);
    EXPECT_EQ(run.WaitForExit(), c.exitCode) << run.ScreenText();
    EXPECT_EQ(dir.List(), Names{"SONG.KIV"});
  }
}

// "fmwiden SA.KIV SB.KIV > log &": in the background the run draws nothing on the terminal and
// stops at its first question, as a job that wants the terminal does; after fg the question stands
// there and the keys answer it. A run that needs no key never touches the terminal.
TEST(TerminalSignalTest, ABackgroundRunWaitsForTheForegroundToDrawItsQuestion) {
  TempDir dir;
  for (const char* name : {"SA.KIV", "SB.KIV"}) dir.Write(name, DemoSong());
  {
    PtyTerminal run({.arguments = {"SA.KIV", "SB.KIV"},
                     .directory = dir.path(),
                     .outputFile = dir / "log",
                     .background = true});
    ASSERT_TRUE(run.WaitForJobStop()) << run.ScreenText();
    EXPECT_EQ(run.ScreenText().find_first_not_of(" \n"), std::string::npos) << run.ScreenText();
    EXPECT_TRUE(run.ModesRestored());

    run.BringToForeground();
    ASSERT_TRUE(run.WaitForText("このデータを変換しますか")) << run.ScreenText();
    EXPECT_NE(run.ScreenText().find("SA.KIV"), std::string::npos) << run.ScreenText();
    run.Send("y");
    ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();
    run.BlankScreen();
    run.Send(" ");
    ASSERT_TRUE(run.WaitForText("SB.KIV")) << run.ScreenText();
    run.Send("y");
    ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();
    run.Send(" ");
    EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
    EXPECT_TRUE(run.ModesRestored());
    EXPECT_TRUE(dir.Exists("_A.KIV"));
    EXPECT_TRUE(dir.Exists("_B.KIV"));
  }
  fs::remove(dir / "_A.KIV");
  fs::remove(dir / "_B.KIV");
  PtyTerminal quiet({.arguments = {"SA.KIV", "SB.KIV", "/P"},
                     .directory = dir.path(),
                     .outputFile = dir / "log",
                     .background = true});
  EXPECT_EQ(quiet.WaitForExit(), 0);
  // Standard error is the terminal, as in a shell: the summary alone stands there.
  EXPECT_EQ(quiet.RowText(0),
            "fmwiden: 2 files: 2 converted, 0 not converted, 0 refused, 0 failed");
  EXPECT_EQ(quiet.RowText(1), "");
  EXPECT_TRUE(dir.Exists("_B.KIV"));
}

// "cd /music && fmwiden SA.KIV SB.KIV > log &": the job's process group holds the shell that runs
// the compound command as well as the program. The stop at the first question must stop the job,
// shell and all, or the user's shell never sees it stopped and fg continues nothing; after fg the
// question stands there and the keys answer it. Ctrl+Z in the foreground stops the job again.
TEST(TerminalSignalTest, ABackgroundJobWithAShellInItStopsAndGoesOnWhole) {
  TempDir dir;
  fs::create_directory(dir / "music");
  for (const char* name : {"music/SA.KIV", "music/SB.KIV"}) dir.Write(name, DemoSong());
  // The shell stays: it has to report the program's exit code after it.
  PtyTerminal run({.arguments = {"-c", "cd music && \"$0\" SA.KIV SB.KIV; exit $?", FMWIDEN_BINARY},
                   .directory = dir.path(),
                   .program = "/bin/sh",
                   .outputFile = dir / "log",
                   .background = true});
  ASSERT_TRUE(run.WaitForJobStop()) << run.ScreenText();
  EXPECT_TRUE(run.ModesRestored());
  run.BringToForeground();
  ASSERT_TRUE(run.WaitForText("このデータを変換しますか")) << run.ScreenText();
  EXPECT_EQ(run.Modes().c_lflag & (ECHO | ICANON), 0u);

  run.Send("\x1a");  // Ctrl+Z: the terminal stops the whole foreground job
  ASSERT_TRUE(run.WaitForJobStop()) << run.ScreenText();
  EXPECT_TRUE(run.ModesRestored());
  run.BlankScreen();
  run.BringToForeground();
  ASSERT_TRUE(run.WaitForText("このデータを変換しますか")) << run.ScreenText();
  run.Send("y");
  ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();
  run.Send(" ");
  ASSERT_TRUE(run.WaitForText("SB.KIV")) << run.ScreenText();
  run.Send("n");
  ASSERT_TRUE(run.WaitForText("Hit Any Key")) << run.ScreenText();
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(dir.Exists("music/_A.KIV"));
  EXPECT_FALSE(dir.Exists("music/_B.KIV"));
}

// The screen follows the terminal's size: drawn anew at the top left when it grows, a notice in
// its place while the terminal is too small, and back when it is big enough, at 24 rows without
// its spare row.
TEST(TerminalSignalTest, TheEditorFollowsTheTerminalsSize) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  PtyTerminal run({.arguments = {"/A", "SONG.KIV"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("[ESC] : 中止")) << run.ScreenText();
  const std::string channels = run.RowText(5);
  ASSERT_NE(channels.find("変換チャンネル"), std::string::npos) << run.ScreenText();

  run.BlankScreen();
  run.Resize(100, 30);
  ASSERT_TRUE(run.WaitForText("[ESC] : 中止")) << run.ScreenText();
  EXPECT_EQ(run.RowText(5), channels);
  EXPECT_EQ(run.CellAt(79, 24).text, "╯");
  EXPECT_EQ(run.RowText(25), "");

  run.Resize(70, 20);
  ASSERT_TRUE(run.WaitForText("８０×２４文字以上が必要です")) << run.ScreenText();
  EXPECT_FALSE(run.terminal().Shows("デチューン変化")) << run.ScreenText();

  run.BlankScreen();
  run.Resize(80, 24);
  ASSERT_TRUE(run.WaitForText("[ESC] : 中止")) << run.ScreenText();
  EXPECT_EQ(run.RowText(4), channels);
  EXPECT_FALSE(run.terminal().Shows("８０×２４文字以上が必要です"));

  run.BlankScreen();
  run.Resize(80, 25);
  ASSERT_TRUE(run.WaitForText("[ESC] : 中止")) << run.ScreenText();
  EXPECT_EQ(run.RowText(5), channels);
  run.Send("\r");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  EXPECT_TRUE(dir.Exists("_ONG.KIV"));
}

// Ctrl+L draws what the program shows anew, and answers nothing.
TEST(TerminalSignalTest, CtrlLDrawsTheScreenAgain) {
  struct Case {
    std::vector<std::string> arguments;
    std::string magic;
    std::string waitFor;
    std::string answer;
    int exitCode;
  } cases[] = {
      {{"/A", "SONG.KIV"}, "KIv", "[ESC] : 中止", "\x1b", 2},
      {{"SONG.KIV"}, "tam", "それでも変換しますか", "n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitFor);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong().replace(0, 3, c.magic));
    PtyTerminal run({.arguments = c.arguments, .directory = dir.path()});
    ASSERT_TRUE(run.WaitForText(c.waitFor)) << run.ScreenText();
    const std::string screen = run.ScreenText();
    run.BlankScreen();
    run.Send("\x0c");
    ASSERT_TRUE(run.WaitForText(c.waitFor)) << run.ScreenText();
    EXPECT_EQ(run.ScreenText(), screen);
    run.Send(c.answer);
    EXPECT_EQ(run.WaitForExit(), c.exitCode) << run.ScreenText();
  }
}

}  // namespace
}  // namespace fmwiden::testing
