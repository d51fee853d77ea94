// Names written on a PC-98, in Shift-JIS, on a system whose names are UTF-8: a response file that
// names songs in Shift-JIS, and songs whose names on disk are Shift-JIS bytes, as every text of the
// program shows them. The built program on real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/converted_song.h"
#include "support/json.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kBattleUtf8 = "戦闘";              // "battle"
constexpr const char* kBattleSjis = "\x90\xED\x93\xAC";  // the same in Shift-JIS
// A name whose first byte, 9Bh, is an 8-bit CSI to a terminal: 媼 in Shift-JIS.
constexpr const char* kCsiSjis = "\x9B\x5B";

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex += kHex[static_cast<unsigned char>(c) >> 4];
    hex += kHex[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// A response file written on a PC-98, Shift-JIS throughout (a comment in it too), names the song
// 戦闘: it finds the file of that name in UTF-8, and a file whose name is those Shift-JIS bytes by
// its own bytes first.
TEST(ShiftJisNamesTest, AShiftJisResponseFileFindsTheSongsItNames) {
  const std::string responseFile =
      std::string(";") + kBattleSjis + "\r\n/E9 " + kBattleSjis + "\r\n\x1a";
  struct Case {
    Names files;
    std::string converted;  // the name converted, as on disk
    std::string output;
  } cases[] = {
      {{std::string(kBattleUtf8) + ".KIV"}, std::string(kBattleUtf8) + ".KIV", "_闘.KIV"},
      {{std::string(kBattleSjis) + ".KIV"}, std::string(kBattleSjis) + ".KIV", "_\x93\xAC.KIV"},
      {{std::string(kBattleUtf8) + ".KIV", std::string(kBattleSjis) + ".KIV"},
       std::string(kBattleSjis) + ".KIV",
       "_\x93\xAC.KIV"},
  };
  ConversionSettings delayed;
  for (TargetSettings& target : delayed.targets) target.delay = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.converted) + " of " + std::to_string(c.files.size()));
    TempDir dir;
    for (const std::string& name : c.files) dir.Write(name, DemoSong());
    dir.Write("LIST.RES", responseFile);
    const ProgramResult result = RunIn(dir.path(), {"/@LIST", "/P"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.Read(c.output), ConvertedText(DemoSong(), delayed));
    EXPECT_EQ(dir.List().size(), c.files.size() + 2);

    const ProgramResult look = RunIn(dir.path(), {"--info", "--json", "/@LIST"});
    const Json report = ParseJson(look.out)[0];
    EXPECT_EQ(report["file"].String(), dir.str() + "/" + kBattleUtf8 + ".KIV");
    if (c.converted.starts_with(kBattleSjis)) {
      EXPECT_EQ(report["fileBytes"].String(), Hex(dir.str() + "/" + c.converted));
    } else {
      EXPECT_TRUE(report["fileBytes"].IsNull());
    }
  }
}

// A name stored as Shift-JIS bytes shows decoded on standard error and in --info's text, as on
// the screen; bytes that are neither UTF-8 nor Shift-JIS are escaped. No byte of 80h to 9Fh
// reaches the terminal, and a log is UTF-8 throughout.
TEST(ShiftJisNamesTest, EveryTextShowsShiftJisNamesDecoded) {
  TempDir dir;
  dir.Write(std::string(kBattleSjis) + ".KIV", "not a song");
  dir.Write(std::string(kCsiSjis) + ".KIV", "not a song either");
  dir.Write("\xFF\xFE.KIV", "nor this");

  const ProgramResult run = RunIn(dir.path(), {"*", "/P"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err,
            "fmwiden: 戦闘.KIV: refused: not a KIV song file\n"
            "fmwiden: 媼.KIV: refused: not a KIV song file\n"
            "fmwiden: \\xff\\xfe.KIV: refused: not a KIV song file\n"
            "fmwiden: 3 files: 0 converted, 0 not converted, 3 refused (3 not a song), 0 failed\n");

  const ProgramResult look = RunIn(dir.path(), {"--info", "*"});
  EXPECT_EQ(look.exitCode, 0) << look.err;
  for (const std::string shown : {"媼.KIV", "戦闘.KIV", "\\xff\\xfe.KIV"}) {
    EXPECT_NE(("\n" + look.out).find("\n" + dir.str() + "/" + shown + "\n"), std::string::npos)
        << shown << "\n"
        << look.out;
  }
  for (const std::string* text : {&run.err, &run.out, &look.out}) {
    EXPECT_EQ(text->find(kCsiSjis), std::string::npos);
    EXPECT_EQ(text->find("\xFF"), std::string::npos);
  }

  // JSON names the file decoded and keeps its bytes beside.
  const ProgramResult json = RunIn(dir.path(), {"--info", "--json", "*"});
  const Json csi = ParseJson(json.out)[1];
  EXPECT_EQ(csi["file"].String(), dir.str() + "/媼.KIV");
  EXPECT_EQ(csi["fileBytes"].String(), Hex(dir.str() + "/" + kCsiSjis + ".KIV"));
}

}  // namespace
}  // namespace fmwiden::testing
