// The program as a script meets it: arguments, the song search, exit codes and plain-text output
// through pipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "support/converted_song.h"
#include "support/expected_texts.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

// The banner and the usage text as a pipe receives them: UTF-8, no escape sequence, LF lines.
const std::string kUsageOutput =
    kBannerLine +
    "\n"
    "\n"
    "   usage:  FMWIDEN filename [option]\n"
    "\n"
    "  [option]  /En1,n2,n3  : Delay  ( n * 10ms , 0 <= n <= 99 )\n"
    "            /Dn1,n2,n3  : Detune ( -128 <= n <= 127 )\n"
    "            /Tn1,n2,n3  : Convert channel ( 1 〜 6 , A 〜 C )\n"
    "            /Ss1-f1,･･･ : Voice change ( SSG to Extended FM )\n"
    "            /Vn1,n2,n3  : Volume change ( % )\n"
    "            /O[path]    : Output Directry \n"
    "            /@[filename]: Read Response file\n"
    "            /R          : Create Response file\n"
    "            /A          : Editor Mode\n"
    "            /C          : Extention of changed file make change \".K86\".\n"
    "            /P          : No Keywait par a file\n"
    "            /X          : Don't ask for confirmation when converting 86 data\n"
    "            n1 ･･･ FM 4ch   n2 ･･･ FM 5ch   n3 ･･･FM 6ch\n"
    "            s1,s2,･･･,sn : SSG Voice Number  f1,f2,･･･,fn : FM Voice Number\n"
    "\n"
    "         If it's specified from \"A\" to \"C\" in option \"/T\" , SSG part is \n"
    "         converted to Extended FM part , and source SSG part is killed.\n"
    "         Options can be written previous to or behind \"filename\".\n";

// Everything but the usage text starts like this: the banner line and one empty line.
// NoMatchEndsWith6AndSaysSo compares the whole output, so these two line ends count.
const std::string kBanner = kBannerLine + "\n\n";

TEST(ProgramTest, WithoutArgumentsShowsUsageAndEndsWith255) {
  TempDir dir;
  ProgramResult result = RunIn(dir.path(), {});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out, kUsageOutput);
  // The comparison above would still pass if kBannerLine itself held an escape sequence; this
  // check would not.
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

TEST(ProgramTest, UsageAppearsEvenWithMessagesOff) {
  TempDir dir;
  // The first list holds an option but no file name, the other two ask with "/?". The folder is
  // empty, so a search for "song" would end with 6: 255 shows that the usage comes before any
  // search.
  for (auto args : {std::vector<std::string>{"/NM"}, std::vector<std::string>{"/NM", "/?"},
                    std::vector<std::string>{"song", "/?"}}) {
    ProgramResult result = RunIn(dir.path(), args);
    EXPECT_EQ(result.exitCode, 255) << args.back();
    EXPECT_EQ(result.out, kUsageOutput) << args.back();
  }
}

TEST(ProgramTest, NoMatchEndsWith6AndSaysSo) {
  TempDir dir;
  ProgramResult result = RunIn(dir.path(), {"NOTHERE"});
  EXPECT_EQ(result.exitCode, 6);
  EXPECT_EQ(result.out, std::string(kBanner) + "   ファイルがみつかりません・・・\n\n\n");

  // With /NM the exit code alone tells a script that nothing matched.
  ProgramResult quiet = RunIn(dir.path(), {"NOTHERE", "/NM"});
  EXPECT_EQ(quiet.exitCode, 6);
  EXPECT_EQ(quiet.out, "");
}

TEST(ProgramTest, NoMatchWritesNoResponseFile) {
  TempDir dir;
  EXPECT_EQ(RunIn(dir.path(), {"NOTHERE", "/R"}).exitCode, 6);
  // The folder starts empty, so any entry here would be one the run left behind.
  EXPECT_TRUE(dir.List().empty());
}

TEST(ProgramTest, VersionOptionEndsAtOnceWith103) {
  TempDir dir;
  dir.Write("SONG.KIV", "KIv");
  // The name matches a file and "/?" alone would end with 255, so 103 with no output shows that
  // "/!" goes before both.
  ProgramResult result = RunIn(dir.path(), {"SONG", "/!", "/?"});
  EXPECT_EQ(result.exitCode, 103);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"SONG.KIV"});
}

TEST(ProgramTest, DefaultExtensionAndCaseInsensitiveSearch) {
  // A file that is not a song shows which name the search found: the refusal names it.
  TempDir dir;
  dir.Write("song.kiv", "not a song");
  dir.Write("song.txt", "not a song");
  // "SONG" tests the added extension and the case together. The two wildcard patterns match
  // song.txt as well, so there the check is only that song.kiv is among the names refused.
  for (const char* pattern : {"SONG", "SONG.*", "*.*", "song.KIV"}) {
    ProgramResult result = RunIn(dir.path(), {pattern});
    EXPECT_EQ(result.exitCode, 1) << pattern;
    // The name is expected in lower case as it stands on disk, not as the pattern spells it. The
    // leading "/" ties it to the end of the folder's path.
    EXPECT_NE(result.out.find("/song.kiv って KIV ファイルじゃないですよ〜"), std::string::npos)
        << pattern << "\n"
        << result.out;
  }
}

TEST(ProgramTest, LoneDotFindsTheFileWithoutExtension) {
  TempDir dir;
  dir.Write("SONG", "not a song");
  dir.Write("SONG.KIV", "not a song either");
  // If the lone dot still received the default extension, the search would find SONG.KIV, which is
  // there for that reason.
  ProgramResult result = RunIn(dir.path(), {"SONG."});
  EXPECT_EQ(result.exitCode, 1);
  // The space right after SONG is what tells the two apart: a refusal of SONG.KIV would have
  // ".KIV" there.
  EXPECT_NE(result.out.find("/SONG って KIV"), std::string::npos) << result.out;
}

// As a shell expands "fmwiden * /P" in a folder of 40 songs: every name, and the option after them.
TEST(ProgramTest, EveryArgumentIsRead) {
  TempDir dir;
  std::vector<std::string> args;
  for (int i = 1; i <= 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "S%02d.KIV", i);
    dir.Write(name, DemoSong());
    args.push_back(name);
  }
  // Last on purpose: a list of arguments cut short would lose this option first, then songs from
  // the end.
  args.push_back("/P");
  const ProgramResult result = RunIn(dir.path(), args);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "fmwiden: 40 files: 40 converted, 0 not converted, 0 refused, 0 failed\n");
  // 40 songs and 40 outputs. An output's name has "_" for the song's first character, so S40.KIV
  // gives _40.KIV.
  EXPECT_EQ(dir.List().size(), 80u);
  EXPECT_EQ(dir.Read("_40.KIV"), ConvertedText(DemoSong()));
}

TEST(ProgramTest, AnAbsolutePathIsAFileNameNotAnOption) {
  TempDir dir;
  dir.Write("SONG.KIV", "not a song");
  // The path begins with "/" as an option does. Code 1 is the refusal of a file that was found and
  // is no song; a path not found would give 6.
  ProgramResult result = RunIn(dir.path(), {(dir.path() / "SONG.KIV").string()});
  EXPECT_EQ(result.exitCode, 1) << result.out;
}

// The DOS program's list held 513 names; here a folder of any size is converted whole.
TEST(ProgramTest, ConvertsEveryMatchOfAFolderOfMoreThan513Songs) {
  TempDir dir;
  const std::string song = DemoSong();
  for (int i = 0; i < 520; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "S%03d.KIV", i);
    dir.Write(name, song);
  }
  std::filesystem::create_directory(dir.path() / "out");
  // With the outputs in a folder of their own, the count below is of outputs alone.
  ProgramResult result = RunIn(dir.path(), {"*", "/P", "/Oout"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err,
            "fmwiden: 520 files: 520 converted, 0 not converted, 0 refused, 0 failed\n");
  // A default-constructed directory_iterator is the end, so the distance is the number of entries;
  // a leftover temporary would raise it above 520.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "out"),
                          std::filesystem::directory_iterator()),
            520);
  // Numbering starts at 0, so S512 is the 513th name and S519 the 520th and last.
  EXPECT_EQ(dir.Read("out/_519.KIV"), ConvertedText(song));
  // In name order to the last.
  EXPECT_LT(result.out.find("/S512.KIV を"), result.out.find("/S519.KIV を")) << result.out;
  // find gives npos, the largest value, for a missing text, so the comparison above would also
  // pass if S519 were never named. This check rules that out.
  EXPECT_NE(result.out.find("/S519.KIV を"), std::string::npos);
}

TEST(ProgramTest, APipedAnswerEndsTheQuestionsLineBeforeTheNextMessage) {
  TempDir dir;
  const std::string song = DemoSong();
  dir.Write("A1.KIV", song);
  dir.Write("B2.KIV", song);
  // The line answers A1 whole: its " n" is no answer for B2, whose question meets the end.
  ProgramRun run{.arguments = {"*.KIV"}, .directory = dir.path(), .input = "y n"};
  // Qualified because a bare Run inside a TEST body finds the member function of GoogleTest's own
  // Test class first.
  ProgramResult result = fmwiden::testing::Run(run);
  EXPECT_EQ(result.exitCode, 2);  // B2's question went unanswered
  // A pipe echoes no typed line end, so the line break after the question has to come from the
  // program; without it A1's message would run on behind the prompt.
  EXPECT_NE(result.out.find("/ [N] ）  \n   " + dir.str() + "/A1.KIV を８６データに変換中です"),
            std::string::npos)
      << result.out;
  // Only A1 has an output, _1.KIV; B2 stays as a song without one. "_" sorts after the capital
  // letters, hence its place at the end.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"A1.KIV", "B2.KIV", "_1.KIV"}));
}

}  // namespace
}  // namespace fmwiden::testing
