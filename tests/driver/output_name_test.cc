// What may stand at an output's name, with the built program on real files: a song not converted
// yet is never replaced, in a run of one file, in a batch and in a look (--info); an earlier
// output or a file that is no song is.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/run_program.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

using Names = std::vector<std::string>;

std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(ParseJson(line));
  return lines;
}

struct AtOutput {
  const char* what;
  std::string bytes;  // of the file at the output's name
  bool kept;          // never replaced: the song is refused
};

std::vector<AtOutput> FilesAtTheOutputName() {
  const std::string demo = DemoSong();
  return {
      {"an unconverted song (KIv)", WithMagic(demo + "mine", "KIv"), true},
      {"an unconverted song (Tam)", WithMagic(demo + "mine", "Tam"), true},
      {"an earlier output (tam)", WithMagic(demo, "tam"), false},
      {"an earlier output (TaM)", WithMagic(demo, "TaM"), false},
      {"an earlier large output (K86)", WithMagic(demo, "K86"), false},
      {"a file that is no song", "notes of mine", false},
      {"a file shorter than a magic", "KI", false},
  };
}

constexpr std::string_view kKeptMessage = "出力ファイル名が、変換前の次の曲データと同じです";

TEST(OutputName, ASongNotConvertedYetIsNeverReplacedByAnOutput) {
  const std::string demo = DemoSong();
  for (const AtOutput& c : FilesAtTheOutputName()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("DEMO.KIV", demo);
    dir.Write("_EMO.KIV", c.bytes);

    // A run of one file, with messages and without.
    const ProgramResult shown = RunIn(dir.path(), {"DEMO.KIV"});
    EXPECT_EQ(shown.exitCode, c.kept ? 8 : 0) << shown.out;
    EXPECT_EQ(shown.out.find(kKeptMessage) != std::string::npos, c.kept) << shown.out;
    if (c.kept) {
      // Both files are named: the input on the Filename line, the song kept under the message.
      EXPECT_NE(shown.out.find("Filename : " + (dir / "DEMO.KIV").string()), std::string::npos);
      EXPECT_NE(shown.out.find(std::string(kKeptMessage) + "\n   " + (dir / "_EMO.KIV").string()),
                std::string::npos)
          << shown.out;
      EXPECT_EQ(dir.Read("_EMO.KIV"), c.bytes);
    } else {
      EXPECT_EQ(dir.Read("_EMO.KIV").substr(0, 3), "tam");
      dir.Write("_EMO.KIV", c.bytes);
    }
    const ProgramResult quiet = RunIn(dir.path(), {"DEMO.KIV", "/NM"});
    EXPECT_EQ(quiet.exitCode, c.kept ? 8 : 0);
    EXPECT_EQ(quiet.err, c.kept ? "fmwiden: DEMO.KIV: refused: its output " +
                                      (dir / "_EMO.KIV").string() +
                                      " is a song not converted yet, which is never replaced\n"
                                : "");
    EXPECT_EQ(dir.Read("_EMO.KIV") == c.bytes, c.kept);
    EXPECT_EQ(dir.List(), (Names{"DEMO.KIV", "_EMO.KIV"}));
  }
}

// In a batch the kept song's input is refused and the others are converted; the run ends with 8.
// A look reports the same outcome.
TEST(OutputName, ABatchGoesOnAndALookReportsTheSame) {
  const std::string demo = DemoSong();
  for (const AtOutput& c : FilesAtTheOutputName()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("DEMO.KIV", demo);
    dir.Write("OTHER.KIV", demo);
    dir.Write("_EMO.KIV", c.bytes);

    const ProgramResult look = RunIn(dir.path(), {"--json-lines", "DEMO.KIV", "OTHER.KIV"});
    EXPECT_EQ(look.exitCode, 0) << look.err;
    const std::vector<Json> reports = JsonLines(look.out);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["exitCode"].Int(), c.kept ? 8 : 0);
    EXPECT_EQ(reports[0]["result"].String(), c.kept ? "not converted" : "converted");
    if (c.kept) {
      EXPECT_EQ(reports[0]["reason"].String(), "its output " + (dir / "_EMO.KIV").string() +
                                                   " is a song not converted yet, which is "
                                                   "never replaced");
      EXPECT_TRUE(reports[0]["output"].IsNull());
    }
    EXPECT_EQ(reports[1]["result"].String(), "converted");

    const ProgramResult batch = RunIn(dir.path(), {"DEMO.KIV", "OTHER.KIV", "/P"});
    EXPECT_EQ(batch.exitCode, c.kept ? 8 : 0) << batch.out;
    EXPECT_EQ(dir.Read("_EMO.KIV") == c.bytes, c.kept);
    EXPECT_EQ(dir.Read("_THER.KIV").substr(0, 3), "tam");
    EXPECT_NE(batch.err.find(c.kept ? "2 files: 1 converted, 0 not converted, 1 refused (1 output "
                                      "is an unconverted song), 0 failed"
                                    : "2 files: 2 converted"),
              std::string::npos)
        << batch.err;
  }
}

}  // namespace
}  // namespace fmwiden::testing
