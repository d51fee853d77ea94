// The built program converting real song files in temporary directories: exit codes, which files
// exist afterwards and their bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/converted_song.h"
#include "support/expected_texts.h"
#include "support/run_program.h"
#include "support/song_builder.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// Runs the program with the given bytes as its whole standard input. Once they are used up, a
// further question meets the end of the input, which several tests below rely on.
ProgramResult RunWithInput(const fs::path& directory, std::vector<std::string> arguments,
                           std::string input) {
  ProgramRun run;
  run.directory = directory;
  run.arguments = std::move(arguments);
  run.input = std::move(input);
  return Run(run);
}

// A single song that is not 86 data converts without a question, so no input is needed. The
// default output name puts "_" in place of the first character: DEMO.KIV gives _EMO.KIV.
TEST(ConversionEndToEnd, TheDemoSongConvertsWithTheDefaults) {
  TempDir dir;
  dir.Write("DEMO.KIV", DemoSong());
  const ProgramResult result = RunIn(dir.path(), {"DEMO.KIV"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(dir.List(), (Names{"DEMO.KIV", "_EMO.KIV"}));
  EXPECT_EQ(dir.Read("_EMO.KIV"), ConvertedText(DemoSong()));
  EXPECT_EQ(dir.Read("DEMO.KIV"), DemoSong());

  const std::string in = (dir / "DEMO.KIV").string();
  const std::string out = (dir / "_EMO.KIV").string();
  // The whole output is compared, blank lines included. The argument was relative, but the report
  // shows absolute paths for both files.
  EXPECT_EQ(result.out, kBannerLine + "\n\n" + "   " + in +
                            " を８６データに変換中です・・・\n\n"
                            " Source      : " +
                            in +
                            "\n\n\n"
                            " Destination : " +
                            out +
                            "\n\n\n"
                            "   ８６データに変換しました\n\n\n");
  EXPECT_EQ(result.err, "");
}

// The argument differs from the file in case and lacks the extension, yet the song is found. The
// output takes the spelling on disk, _ong.kiv, and lands beside the music directory, not in it.
TEST(ConversionEndToEnd, TheOutputGoesToTheCurrentDirectory) {
  TempDir dir;
  dir.Write("music/song.kiv", DemoSong());
  const ProgramResult result = RunIn(dir.path(), {"MUSIC/SONG"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(dir.List(), (Names{"_ong.kiv", "music"}));
  EXPECT_EQ(dir.Read("_ong.kiv"), ConvertedText(DemoSong()));
  EXPECT_NE(result.out.find(" Source      : " + (dir / "music/song.kiv").string() + "\n"),
            std::string::npos)
      << result.out;
}

// One song that must not be converted, with the keys sent and the exit code and text expected.
struct RefusalCase {
  const char* what;
  std::string song;
  std::string input;  // the answers on standard input
  int exitCode;
  std::string told;  // on standard error, with messages and without
};

// Each refused file leaves no file, and is named with its reason on standard error whether the
// screen says it too or not.
TEST(ConversionEndToEnd, ARefusedSongLeavesNoFileAndIsNamedWithItsReason) {
  // 100 bytes keep the start of the song but end before the length its header gives, so this is
  // reported as damage and not as a file of another kind.
  std::string cut = DemoSong();
  cut.resize(100);
  // Left without a line end, because the case that uses it goes on with the hint about /X.
  const std::string ended = "fmwiden: standard input ended at a question: 1 file not converted";
  // The exit code tells the kinds apart: 1 for a file that is no song or is damaged, 5 for no FM1,
  // 4 for large 86 data, 3 for 86 data that was not agreed to. The large one is sent a "y" to show
  // that no answer gets it converted. An input that ends adds a second line with the hint about
  // /X, while a plain N gets only its own line.
  const RefusalCase cases[] = {
      {"not a song", "just some text", "", 1, "fmwiden: SONG.KIV: refused: not a KIV song file\n"},
      {"damaged", cut, "", 1,
       "fmwiden: SONG.KIV: refused: damaged (the file is shorter than its header says)\n"},
      {"no FM1", AsText(SongBuilder().Stream(kFm2Channel, StreamBuilder().Command({0xFF})).Build()),
       "", 5, "fmwiden: SONG.KIV: refused: the song does not use FM1\n"},
      {"large 86 data", WithMagic(DemoSong(), "K86"), "y", 4,
       "fmwiden: SONG.KIV: refused: size-limit 86 data: converting it again makes no sense\n"},
      {"86 data, the input ends", WithMagic(DemoSong(), "tam"), "", 3,
       "fmwiden: SONG.KIV: not converted: already 86 data; standard input ended at the "
       "question\n" +
           ended + "; /X converts 86 data without asking\n"},
      {"86 data answered N", WithMagic(DemoSong(), "TaM"), "n", 3,
       "fmwiden: SONG.KIV: not converted: already 86 data; answered N\n"},
  };
  // Each case has a directory of its own, so an output left by one could not be taken for
  // another's.
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", c.song);
    const ProgramResult result = RunWithInput(dir.path(), {"SONG.KIV"}, c.input);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    // Equality, not a search: a further line on standard error would fail the case too.
    EXPECT_EQ(result.err, c.told);
    EXPECT_EQ(dir.List(), Names{"SONG.KIV"});
    EXPECT_EQ(dir.Read("SONG.KIV"), c.song);
  }
  // Without messages nobody is asked, and the reason says so.
  TempDir dir;
  // The same 86 data as above, but here the reason blames the missing messages and not the end of
  // the input, and no summary line follows.
  dir.Write("SONG.KIV", WithMagic(DemoSong(), "tam"));
  const ProgramResult quiet = RunIn(dir.path(), {"SONG.KIV", "/NM"});
  EXPECT_EQ(quiet.exitCode, 3);
  EXPECT_EQ(quiet.err,
            "fmwiden: SONG.KIV: not converted: already 86 data, and without messages the question "
            "is answered N; /X converts 86 data without asking\n");
}

// As a user for whom permissions hold: a file that cannot be read, an output that cannot be
// written, each named in a batch that goes on.
TEST(ConversionEndToEnd, FilesThatCannotBeReadOrWrittenAreNamedWithTheSystemsReason) {
  // Root is needed to change to another user, and the change is needed because root is not held
  // back by the permission bits this test sets.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as the user nobody";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is needed to drop to nobody";
  TempDir dir;
  // Others may list and enter the directory, otherwise the user nobody could not reach even A.KIV,
  // and both files would fail for the same reason.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  dir.Write("A.KIV", DemoSong());
  dir.Write("SECRET.KIV", DemoSong());
  // Only the owner, root, may read this one, so it fails at reading, while A.KIV gets as far as
  // its output.
  fs::permissions(dir / "SECRET.KIV", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(dir / "out");  // root's: nobody may not write in it
  // setpriv is the program started, and it runs the built program with the arguments after its own
  // options. Clearing the groups keeps root's supplementary groups from granting access. /P is
  // there so that the batch does not stop to ask.
  ProgramRun run{.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", FMWIDEN_BINARY,
                               "A.KIV", "SECRET.KIV", "/P", "/O" + (dir / "out").string()},
                 .directory = dir.path(),
                 .program = "/usr/bin/setpriv"};
  const ProgramResult result = fmwiden::testing::Run(run);
  EXPECT_EQ(result.exitCode, 8) << result.err;
  // The reason's wording comes from the C library, so the test does not spell it out.
  const std::string denied = std::strerror(EACCES);
  // A.KIV has a one-letter name, so replacing its first character leaves _.KIV.
  EXPECT_NE(result.err.find("fmwiden: A.KIV: failed: cannot write " + (dir / "out").string() +
                            "/_.KIV: " + denied + "\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("fmwiden: SECRET.KIV: failed: cannot read " +
                            (dir / "SECRET.KIV").string() + ": " + denied + "\n"),
            std::string::npos)
      << result.err;
  // Neither failure may leave anything behind, not even a partly written file.
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// The counterpart of the refusals with exit code 3: the same kind of song, with "y" as the answer.
// One key is enough, without a line end.
TEST(ConversionEndToEnd, OpnaDataConvertsWhenTheAnswerIsYes) {
  TempDir dir;
  const std::string song = WithMagic(DemoSong(), "tam");
  dir.Write("SONG.KIV", song);
  const ProgramResult result = RunWithInput(dir.path(), {"SONG.KIV"}, "y");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(dir.Read("_ONG.KIV"), ConvertedText(song));
}

// A failed write must cost the user nothing. The older file has to keep its bytes, and no second
// file may appear next to it.
TEST(ConversionEndToEnd, AnOlderOutputStaysWholeWhenTheNewOneCannotBeWritten) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  dir.Write("_ONG.KIV", "the older output");
  // Only the file's own mode stands in the way here. The directory still allows a file of this
  // name to be replaced, so a read-only output has to be respected for itself.
  fs::permissions(dir / "_ONG.KIV", fs::perms::owner_read);
  const ProgramResult result = RunIn(dir.path(), {"SONG.KIV"});
  EXPECT_EQ(result.exitCode, 8) << result.out;
  EXPECT_NE(result.out.find("ファイルに書き込めません"), std::string::npos) << result.out;
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "_ONG.KIV"}));
  EXPECT_EQ(dir.Read("_ONG.KIV"), "the older output");
}

// SONG.KIV would be written to _ONG.KIV, which is a directory here. The run must end with 8 and
// must not put the output inside that directory instead.
TEST(ConversionEndToEnd, AnOutputNameTakenByADirectoryIsAFileError) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  fs::create_directory(dir / "_ONG.KIV");
  EXPECT_EQ(RunIn(dir.path(), {"SONG.KIV"}).exitCode, 8);
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "_ONG.KIV"}));
  EXPECT_TRUE(fs::is_empty(dir / "_ONG.KIV"));
}

// A name that already begins with "_" maps to itself, so the output of a first run is the simplest
// input whose conversion would overwrite its own source.
TEST(ConversionEndToEnd, ConvertingAnOutputInItsOwnDirectoryIsRefused) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  ASSERT_EQ(RunIn(dir.path(), {"SONG.KIV"}).exitCode, 0);
  const std::string converted = dir.Read("_ONG.KIV");

  // Its output name is its own: answering Y to any question must not destroy it.
  const ProgramResult again = RunWithInput(dir.path(), {"_ONG.KIV"}, "yyy");
  EXPECT_EQ(again.exitCode, 8) << again.out;
  EXPECT_NE(again.out.find("出力ファイルが元のファイルと同じです"), std::string::npos);
  EXPECT_EQ(dir.List(), (Names{"SONG.KIV", "_ONG.KIV"}));
  // The bytes are compared because a file overwritten in place would still be in the list.
  EXPECT_EQ(dir.Read("_ONG.KIV"), converted);

  // Typed in another case the name is still the same file, so the check may not rest on comparing
  // the argument's spelling with the output name.
  dir.Write("_X.KIV", DemoSong());
  EXPECT_EQ(RunIn(dir.path(), {"_x.kiv"}).exitCode, 8);
  EXPECT_EQ(dir.Read("_X.KIV"), DemoSong());
}

// The damaged song sits between the good ones by name, so SC.KIV shows that the batch went on
// after it.
TEST(ConversionEndToEnd, ABatchConvertsTheGoodSongsAroundADamagedOne) {
  TempDir dir;
  dir.Write("SA.KIV", DemoSong());
  dir.Write("SB.KIV", DemoSong().substr(0, 80));
  dir.Write("SC.KIV", WithMagic(DemoSong(), "Tam"));
  // Piped keys: a line for each question (A, and C's 86 data); no pause reads one.
  const ProgramResult result = RunWithInput(dir.path(), {"*.KIV"}, "y\ny\n");
  // Alone, a damaged song ends the run with 1. In this batch the refusal leaves the exit code at
  // 0.
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(dir.List(), (Names{"SA.KIV", "SB.KIV", "SC.KIV", "_A.KIV", "_C.KIV"}));
  EXPECT_EQ(dir.Read("_A.KIV"), ConvertedText(DemoSong()));
  EXPECT_EQ(dir.Read("_C.KIV"), ConvertedText(WithMagic(DemoSong(), "Tam")));
}

// The directory _B.KIV takes the output name of SB.KIV. Unlike the damaged song above, this error
// decides the exit code, even though SC.KIV converts after it.
TEST(ConversionEndToEnd, ABatchWithAFileErrorConvertsTheRestAndEndsWith8) {
  TempDir dir;
  for (const char* name : {"SA.KIV", "SB.KIV", "SC.KIV"}) dir.Write(name, DemoSong());
  fs::create_directory(dir / "_B.KIV");
  const ProgramResult result = RunWithInput(dir.path(), {"*.KIV"}, "y\ny\ny\n");
  EXPECT_EQ(result.exitCode, 8) << result.out;
  EXPECT_EQ(dir.Read("_A.KIV"), ConvertedText(DemoSong()));
  EXPECT_EQ(dir.Read("_C.KIV"), ConvertedText(DemoSong()));
  EXPECT_TRUE(fs::is_empty(dir / "_B.KIV"));
}

TEST(ConversionEndToEnd, ABatchWhoseInputEndsConvertsNothingAndSaysSo) {
  // Every per-file question is answered N at the end of the input, and the run has not done its
  // work: 2, and a warning that says how to run it without questions.
  TempDir dir;
  for (const char* name : {"SA.KIV", "SB.KIV", "SC.KIV"}) dir.Write(name, DemoSong());
  // SB.KIV is in the directory but not among the arguments, so the counts below speak of 2 files.
  const ProgramResult result = RunIn(dir.path(), {"SA.KIV", "SC.KIV"});
  EXPECT_EQ(result.exitCode, 2);
  // The order is part of what is checked: a line for each file, then the warning about the ended
  // input, then the totals.
  EXPECT_EQ(result.err,
            "fmwiden: SA.KIV: not converted: standard input ended at the question\n"
            "fmwiden: SC.KIV: not converted: standard input ended at the question\n"
            "fmwiden: standard input ended at a question: 2 files not converted; /P converts "
            "without asking\n"
            "fmwiden: 2 files: 0 converted, 2 not converted, 0 refused, 0 failed\n");
  EXPECT_EQ(dir.List(), (Names{"SA.KIV", "SB.KIV", "SC.KIV"}));

  // A file error still says more than the unanswered questions.
  fs::create_directory(dir / "_A.KIV");
  // The one "y" goes to SA.KIV, whose output name is now a directory. SB.KIV then finds the input
  // at its end, which alone would give 2, and the 8 has to win.
  EXPECT_EQ(RunWithInput(dir.path(), {"SA.KIV", "SB.KIV"}, "y\n").exitCode, 8);
  // The empty directory has to go, or the last run could not write _A.KIV and would end with 8.
  fs::remove(dir / "_A.KIV");

  // With /P nothing is asked, and every file is converted.
  EXPECT_EQ(RunIn(dir.path(), {"S*.KIV", "/P"}).exitCode, 0);
  EXPECT_EQ(dir.List(), (Names{"SA.KIV", "SB.KIV", "SC.KIV", "_A.KIV", "_B.KIV", "_C.KIV"}));
}

// Where one option sets a refusal right, its reason names it, and the option does.
TEST(ConversionEndToEnd, AReasonNamesTheOptionThatSetsItRight) {
  // Each case runs twice, first in the way that fails and then as its message advises. The advice
  // is thereby tried out and not just compared as text.
  const std::string demo = DemoSong();
  // One byte above the limit of 65520 that the message names, so the smallest excess already
  // counts.
  const SongBytes big = SongOfConvertedSize(65521);
  // In the first case /C helps because it changes the extension: _X.KIV goes to _X.K86. X.K86
  // already has that extension and maps to itself, so only /O is advised there. The third case is
  // put right by leaving /NM out and answering the question.
  struct Case {
    std::string file;
    std::string contents;
    Names refused;  // the arguments, and the line of standard error
    std::string told;
    Names fixed;  // with the option named
    std::string input;
  } cases[] = {
      {"_X.KIV",
       demo,
       {"_X.KIV"},
       "fmwiden: _X.KIV: refused: the output file would be the input file itself; /O writes it "
       "into another directory, /C under .K86\n",
       {"_X.KIV", "/C"},
       ""},
      {"X.K86",
       demo,
       {"X.K86", "/C"},
       "fmwiden: X.K86: refused: the output file would be the input file itself; /O writes it "
       "into another directory\n",
       {"X.K86", "/C", "/Oout"},
       ""},
      {"BIG.KIV",
       std::string(big.begin(), big.end()),
       {"BIG.KIV", "/NM"},
       "fmwiden: BIG.KIV: not converted: the converted song would exceed 65520 bytes, and without "
       "messages the question is answered N; without /NM the question is asked, and Y writes it "
       "for loaders that take the magic K86 (see the manual's DESCRIPTION)\n",
       {"BIG.KIV"},
       "y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.Write(c.file, c.contents);
    // Made for every case, though only the one with /Oout writes there, since /O does not accept a
    // directory that is missing.
    fs::create_directory(dir / "out");
    const ProgramResult refused = RunIn(dir.path(), c.refused);
    // The cases end with different codes, so only failure as such is asked for; the text in the
    // next check tells them apart.
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.err, c.told);
    // This runs in the same directory as the refused attempt, so it also has to cope with whatever
    // that one left.
    const ProgramResult fixed = RunWithInput(dir.path(), c.fixed, c.input);
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    // Following the advice must settle the matter: no warning may remain on standard error.
    EXPECT_EQ(fixed.err, "");
  }
}

}  // namespace
}  // namespace fmwiden::testing
