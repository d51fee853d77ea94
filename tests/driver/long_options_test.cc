// --help and --version as a user of this system types them: plain text on standard output and
// exit code 0, wherever they stand and whatever else the command line holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/option_table.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace fmwiden::testing {
namespace {

// --help leads with today's use, then keeps the original usage text whole; /? and a missing file
// name show the original text alone.
TEST(LongOptionsTest, HelpLeadsWithASummaryAndKeepsTheUsageText) {
  TempDir dir;
  ProgramResult usage = RunIn(dir.path(), {});
  ASSERT_EQ(usage.exitCode, 255);
  for (const std::vector<std::string>& alone : {std::vector<std::string>{"/?"}, {"/P"}}) {
    const ProgramResult original = RunIn(dir.path(), alone);
    EXPECT_EQ(original.exitCode, 255);
    EXPECT_EQ(original.out, usage.out) << alone.front();
  }

  ProgramResult help = RunIn(dir.path(), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: fmwiden FILE... [OPTION...]\n", 0), 0u) << help.out;
  const size_t original = help.out.find(usage.out);
  ASSERT_NE(original, std::string::npos) << help.out;
  const std::string summary = help.out.substr(0, original);
  for (const char* words : {"fmwiden --info", "\n    fmwiden '*.KIV' /P /Oout\n", "_ONG.KIV", "/C",
                            "\n    man fmwiden\n"}) {
    EXPECT_NE(summary.find(words), std::string::npos) << words << " missing in\n" << summary;
  }
  const std::string added = help.out.substr(original + usage.out.size());
  for (const char* words : {"--help", "--version", "--info", "--json", "man fmwiden"}) {
    EXPECT_NE(added.find(words), std::string::npos) << words << " missing in\n" << added;
  }
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(help.err, "");
}

std::string SourceText(const std::string& path) {
  std::ifstream file(std::string(FMWIDEN_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << path;
  return text.str();
}

// Every option the parser takes and every long option is named, and every line fits a terminal
// of 80 columns (a double-width character takes two: as many as its bytes in Shift-JIS).
TEST(LongOptionsTest, HelpNamesEveryOptionOnLinesOfAtMost80Columns) {
  TempDir dir;
  ProgramResult help =
      fmwiden::testing::Run({.arguments = {"--help"},
                             .directory = dir.path(),
                             .environment = {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", std::nullopt}}});
  ASSERT_EQ(help.exitCode, 0);

  std::vector<std::string> options;
  // The options of the table and the long options, quoted whole.
  for (const OptionLetter& option : OptionLetters()) options.push_back(option.Name());
  ASSERT_GE(options.size(), 10u);
  const std::string longOptions = SourceText("src/driver/long_options.cc");
  for (size_t at = longOptions.find("\"--"); at != std::string::npos;
       at = longOptions.find("\"--", at + 1)) {
    const size_t end = longOptions.find('"', at + 1);
    const std::string name = longOptions.substr(at + 1, end - at - 1);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos) {
      options.push_back(name);
    }
  }
  for (const std::string& option : options) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing in\n" << help.out;
  }

  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(Sjis(line).Bytes().size(), 80u) << line;
  }
}

TEST(LongOptionsTest, VersionIsTheNameTheVersionWhatItIsAndTheLicence) {
  TempDir dir;
  ProgramResult version = RunIn(dir.path(), {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("fmwiden 1.03\n", 0), 0u) << version.out;
  for (const char* words : {"\nCopyright (C) 2026 the FMWIDEN authors", "\nLicense MIT",
                            "\nThis is free software", "NO WARRANTY"}) {
    EXPECT_NE(version.out.find(words), std::string::npos) << words << " missing in\n"
                                                          << version.out;
  }
  std::istringstream lines(version.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(version.err, "");
}

TEST(LongOptionsTest, TheFirstLongOptionWinsWhereverItStands) {
  TempDir dir;
  dir.Write("SONG.KIV", "not a song");
  const std::string help = RunIn(dir.path(), {"--help"}).out;
  const std::string version = RunIn(dir.path(), {"--version"}).out;
  std::vector<std::string> manyArguments(32, "/P");
  manyArguments.insert(manyArguments.end(), {"SONG", "--help"});

  struct Case {
    std::vector<std::string> arguments;
    const std::string& out;
  };
  // Without the long option each of these would end otherwise: 7, 103, 255, 1 with a response
  // file written.
  for (const Case& c :
       {Case{{"/Onowhere", "--help"}, help}, Case{{"SONG", "/!", "--version"}, version},
        Case{{"/?", "--help", "--version"}, help}, Case{{"--version", "--help"}, version},
        Case{{"SONG", "/R", "--help"}, help}, Case{manyArguments, help}}) {
    ProgramResult result = RunIn(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments.front();
    EXPECT_EQ(result.out, c.out) << c.arguments.front();
  }
  EXPECT_EQ(dir.List(), std::vector<std::string>{"SONG.KIV"});
}

// A mistyped long option is no DOS option: it ends the run before any file is read or written.
TEST(LongOptionsTest, AMistypedLongOptionConvertsNothing) {
  struct Case {
    std::string option, err;
  } cases[] = {
      {"--infp", "fmwiden: unknown option --infp (did you mean --info?)\n"},
      {"--INFO", "fmwiden: unknown option --INFO (did you mean --info?)\n"},
      {"--info=json", "fmwiden: unknown option --info=json (did you mean --info?)\n"},
      {"--jsno", "fmwiden: unknown option --jsno (did you mean --json?)\n"},
      {"--frobnicate",
       "fmwiden: unknown option --frobnicate; the long options are --help, --version, --info, "
       "--json and --json-lines\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    dir.Write("DEMO.KIV", DemoSong());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{c.option, "DEMO.KIV", "/P"},
          std::vector<std::string>{"DEMO.KIV", "/R", c.option}}) {
      const ProgramResult result = RunIn(dir.path(), arguments);
      EXPECT_EQ(result.exitCode, 255);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(dir.List(), std::vector<std::string>{"DEMO.KIV"});
    }
  }
  // A single dash is still a DOS option: -P is /P.
  TempDir dir;
  dir.Write("DEMO.KIV", DemoSong());
  EXPECT_EQ(RunIn(dir.path(), {"DEMO.KIV", "-P"}).exitCode, 0);
  EXPECT_TRUE(dir.Exists("_EMO.KIV"));
}

TEST(LongOptionsTest, AnAnswerThatCannotBeWrittenIsAFailure) {
  ProgramResult result = fmwiden::testing::Run(
      {.arguments = {"-c", std::string("exec ") + FMWIDEN_BINARY + " --version >/dev/full"},
       .program = "/bin/sh"});
  EXPECT_EQ(result.exitCode, 8);
  EXPECT_NE(result.err.find("fmwiden: cannot write standard output"), std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace fmwiden::testing
