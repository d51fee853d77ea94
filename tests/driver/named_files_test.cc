// Which files a name finds and in what order, response files as editors write them, and the root
// as the output directory: the built program on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/converted_song.h"
#include "support/json.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The files a look with --info reports, in its order, by name.
Names Reported(const ProgramResult& result, const TempDir& dir) {
  Names names;
  const std::string prefix = dir.str() + "/";
  for (size_t at = result.out.find(prefix); at != std::string::npos;
       at = result.out.find(prefix, at + 1)) {
    if (at > 0 && result.out[at - 1] != '\n') continue;
    const size_t end = result.out.find('\n', at);
    names.push_back(result.out.substr(at + prefix.size(), end - at - prefix.size()));
  }
  return names;
}

TEST(NamedFilesTest, ANameWithoutWildcardsNamesOneFile) {
  // The demo song as SONG.KIV, another song under the other names.
  const std::string other = DemoSong() + "other";
  struct Case {
    Names files;
    std::string argument;
    std::string converted;  // its output _ONG.KIV / _ong.kiv shows which song went in
    std::string err;
  } cases[] = {
      {{"SONG.KIV", "song.kiv"}, "song.kiv", "song.kiv", ""},
      {{"SONG.KIV", "song.kiv"}, "SONG.KIV", "SONG.KIV", ""},
      {{"SONG.KIV", "song.kiv"}, "song", "song.kiv", ""},  // the added ".KIV" in any case
      {{"SONG.KIV"}, "song.kiv", "SONG.KIV", ""},
      {{"SONG.KIV", "song.kiv", "Song.Kiv"},
       "sOng.kiv",
       "SONG.KIV",
       "fmwiden: sOng.kiv names no file exactly but several in other cases: SONG.KIV is taken, "
       "not Song.Kiv, song.kiv\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument + " with " + std::to_string(c.files.size()) + " files");
    TempDir dir;
    for (const std::string& name : c.files)
      dir.Write(name, name == "SONG.KIV" ? DemoSong() : other);
    const ProgramResult result = RunIn(dir.path(), {c.argument, "/P", "/C"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.err, c.err);
    const std::string output = fs::path(c.converted).stem().string() + ".K86";
    EXPECT_EQ(dir.Read(output), ConvertedText(c.converted == "SONG.KIV" ? DemoSong() : other));
    EXPECT_EQ(dir.List().size(), c.files.size() + 1);
  }
}

TEST(NamedFilesTest, APatternsMatchesComeInNameOrderWithoutRegardToCase) {
  TempDir dir;
  for (const char* name : {"song02.kiv", "Song03.kiv", "SONG01.KIV", "SONG02.KIV", "_x.kiv"}) {
    dir.Write(name, DemoSong());
  }
  const ProgramResult result = RunIn(dir.path(), {"--info", "*.kiv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Reported(result, dir),
            (Names{"SONG01.KIV", "SONG02.KIV", "song02.kiv", "Song03.kiv", "_x.kiv"}));
}

TEST(NamedFilesTest, ResponseFilesAsEditorsWriteThem) {
  struct Case {
    std::string named, text;  // the song it names
  } cases[] = {
      {"SONG.KIV", "\xEF\xBB\xBF/E9 SONG\r\n"},               // Notepad's byte-order mark
      {"SONG.KIV", "\xEF\xBB\xBF;settings\r\n/E9 SONG\r\n"},  // and a comment after it
      // Shift-JIS (a comment in it), naming a song whose name is UTF-8 and Shift-JIS alike: its
      // "a" is the trail byte of a Shift-JIS character, no letter to upper-case.
      {"\xE3\x81\x82\x61.KIV", ";\x8B\xC8\x83\x66\r\n/E9 \xE3\x81\x82\x61.KIV\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    dir.Write("\xE3\x81\x82\x61.KIV", DemoSong());
    dir.Write("\xE3\x81\x82\x41.KIV", DemoSong() + "other");
    dir.Write("LIST.RES", c.text);
    const ProgramResult result = RunIn(dir.path(), {"--info", "--json", "/@LIST"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const Json report = ParseJson(result.out)[0];
    EXPECT_EQ(report["file"].String(), dir.str() + "/" + c.named);
    EXPECT_EQ(report["targets"]["FM4"]["delay"].Int(), 9) << result.out;
  }
}

// The root is looked at, never written: --info stops where the output would be created.
TEST(NamedFilesTest, TheRootAsTheOutputDirectory) {
  TempDir dir;
  dir.Write("SONG.KIV", DemoSong());
  for (const char* option : {"/O/", "/O\\"}) {
    SCOPED_TRACE(option);
    const ProgramResult result = RunIn(dir.path(), {"--info", "--json", "SONG", option});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(ParseJson(result.out)[0]["output"]["file"].String(), "/_ONG.KIV");
  }
}

// A name written out that finds something other than a song file says what it found.
TEST(NamedFilesTest, ANamedEntryThatIsNoRegularFileIsSaidToBeOne) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "PIPE.KIV").c_str(), 0600), 0);
  fs::create_directory(dir / "DIR.KIV");
  fs::create_symlink("nowhere", dir / "LINK.KIV");
  struct Case {
    std::string argument, err;
  } cases[] = {
      {"pipe", "fmwiden: PIPE.KIV is not a regular file\n"},
      {"DIR.KIV", "fmwiden: DIR.KIV is a directory, not a song file\n"},
      {"link", "fmwiden: LINK.KIV is a link that leads to nothing\n"},
      {"NOPE", "fmwiden: no file matches NOPE.KIV\n"},
      {"*", "fmwiden: no file matches *.KIV\n"},  // a pattern passes over them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const ProgramResult result = RunIn(dir.path(), {c.argument});
    EXPECT_EQ(result.exitCode, 6);
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
}  // namespace fmwiden::testing
