// The editor as users meet it: the built program under a real pseudo-terminal with keys typed as
// the terminal sends them, or driven by a script through pipes; and the converted file on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "song/song_format.h"
#include "support/expected_texts.h"
#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/song_builder.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

SongBytes Bytes(std::span<const uint8_t> span) {
  return SongBytes(span.begin(), span.end());
}

// FM1 plays one note; the other channels are empty.
SongBytes OneNoteSong() {
  SongBuilder song;
  song.Stream(kFm1Channel, StreamBuilder().Command({0x00, 0x30}).Command({0xFF}));
  for (int channel : {kFm2Channel, kFm3Channel}) {
    song.Stream(channel, Bytes(EmptyChannelStream(EmptyForm::kFm)));
  }
  for (int channel : {kSsg1Channel, kSsg2Channel, kSsg3Channel}) {
    song.Stream(channel, Bytes(EmptyChannelStream(EmptyForm::kSsg)));
  }
  return song.Build();
}

// The FM4 stream of a converted song file.
std::vector<uint8_t> Fm4Stream(const std::string& file) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  if (bytes.size() < kPreambleOffset) return {};
  SongHeader header = ParseSongHeader(
      std::span<const uint8_t, kHeaderSize>(bytes.data() + kHeaderOffset, kHeaderSize));
  size_t start = kPreambleOffset + header.PreambleSize();
  for (int channel = kFm1Channel; channel < kFm4Channel; ++channel) {
    start += header.StreamLength(channel);
  }
  size_t end = start + header.StreamLength(kFm4Channel);
  if (end > bytes.size()) return {};
  return {bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(end)};
}

constexpr int kYellow = 3;
constexpr int kCyan = 6;

std::string FrameLine() {
  std::string line;
  for (int i = 0; i < 78; ++i) line += "─";
  return line;
}

// At 24 rows, the size most terminals open with, the screen leaves out the empty row under the
// file name; every other row moves up by one and every key works as at 25 rows.
TEST(EditorProgramTest, AnEditConfirmedWithReturnReachesTheConvertedFile) {
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    const int up = 25 - rows;  // rows below the spare one move up by this
    TempDir dir;
    dir.Write("SONG.KIV", OneNoteSong());
    PtyTerminal run({.arguments = {"/A", "SONG.KIV"}, .directory = dir.path(), .rows = rows});
    ASSERT_TRUE(run.WaitForText("[ESC] : 中止")) << run.ScreenText();

    EXPECT_NE(run.RowText(0).find("╭──────" + std::string(kProgramTitle) + " ─"), std::string::npos)
        << run.RowText(0);
    EXPECT_EQ(run.CellAt(0, 0).foreground, kCyan);
    EXPECT_EQ(run.RowText(2), "│      フ ァ イ ル 名      " + (dir / "SONG.KIV").string() +
                                  std::string(52 - (dir / "SONG.KIV").string().size(), ' ') + "│");
    EXPECT_EQ(run.RowText(3), "│" + std::string(78, ' ') + "│");
    EXPECT_TRUE(run.RowText(5 - up).starts_with("│      変換チャンネル")) << run.ScreenText();
    EXPECT_NE(run.RowText(24 - up).find("[ESC] : 中止"), std::string::npos) << run.ScreenText();
    EXPECT_EQ(run.RowText(24 - up).substr(0, 3 * 8), "╰" + FrameLine().substr(0, 3 * 7));
    TerminalCell selected = run.CellAt(31, 5 - up);
    EXPECT_EQ(selected.foreground, kYellow);
    EXPECT_TRUE(selected.reverse);
    EXPECT_FALSE(run.CellAt(46, 5 - up).reverse);

    // Down twice to the detune, Ctrl+Right to -3, Ctrl+Up to -13.
    run.Send("\x1b[B\x1b[B\x1b[1;5C\x1b[1;5A");
    ASSERT_TRUE(run.WaitForText(" - 13 ")) << run.ScreenText();
    EXPECT_TRUE(run.CellAt(34, 9 - up).reverse);
    EXPECT_EQ(run.RowText(9 - up).find("- 13"), run.RowText(9 - up).find("-  4") - 15)
        << run.RowText(9 - up);
    run.Send("\r");
    EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();

    std::vector<std::string> files = dir.List();
    ASSERT_EQ(files.size(), 2u) << "no converted file";
    std::string converted = files[0] == "SONG.KIV" ? files[1] : files[0];
    std::vector<uint8_t> fm4 = Fm4Stream(dir.Read(converted));
    ASSERT_GE(fm4.size(), kChannelHeadSize + 2) << converted;
    EXPECT_EQ(fm4[kChannelHeadSize], 0x89);
    EXPECT_EQ(static_cast<int8_t>(fm4[kChannelHeadSize + 1]), -13);
  }
}

// The path of a song deep in the file system stays within the frame, its directory shortened in
// the middle; the file converted is the one the full path names.
TEST(EditorProgramTest, ALongPathStaysWithinTheFrame) {
  TempDir dir;
  std::filesystem::path deep = dir / std::string(40, 'd') / "songs of the last summer";
  std::filesystem::create_directories(deep);
  SongBytes song = OneNoteSong();
  WriteFile(deep / "SONG.KIV", std::string(song.begin(), song.end()));
  PtyTerminal run({.arguments = {"/A", "SONG.KIV"}, .directory = deep});
  ASSERT_TRUE(run.WaitForText("[ESC] : 中止")) << run.ScreenText();
  std::string fileRow = run.RowText(2);
  EXPECT_NE(fileRow.find("…"), std::string::npos) << fileRow;
  EXPECT_NE(fileRow.find("the last summer/SONG.KIV│"), std::string::npos) << fileRow;
  EXPECT_EQ(run.CellAt(79, 2).text, "│");
  EXPECT_EQ(run.RowText(3), "│" + std::string(78, ' ') + "│");
  EXPECT_NE(run.RowText(23).find("the last summer/SONG.RES  ）│"), std::string::npos)
      << run.RowText(23);
  EXPECT_EQ(run.RowText(24).substr(0, 3 * 8), "╰" + FrameLine().substr(0, 3 * 7));
  run.Send("\r");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenText();
  EXPECT_TRUE(std::filesystem::exists(deep / "_ONG.KIV"));
}

TEST(EditorProgramTest, EscapeLeavesTheFileUnconvertedWithExitCode2) {
  TempDir dir;
  dir.Write("SONG.KIV", OneNoteSong());
  PtyTerminal run({.arguments = {"/A", "song"}, .directory = dir.path()});
  ASSERT_TRUE(run.WaitForText("変換チャンネル")) << run.ScreenText();
  run.Send("\x1b[1;5C\x1b");
  EXPECT_EQ(run.WaitForExit(), 2) << run.ScreenText();
  EXPECT_TRUE(run.terminal().Shows("このファイルは変換しませんでした。")) << run.ScreenText();
  EXPECT_TRUE(run.terminal().Shows("Filename : " + dir.str() + "/song.KIV")) << run.ScreenText();
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"SONG.KIV"}));
  EXPECT_TRUE(run.CursorVisible());
}

TEST(EditorProgramTest, ATerminalTooSmallForTheScreenConvertsNothing) {
  TempDir dir;
  dir.Write("SONG.KIV", OneNoteSong());
  PtyTerminal run({.arguments = {"/A", "SONG.KIV"}, .directory = dir.path(), .rows = 23});
  EXPECT_EQ(run.WaitForExit(), 2) << run.ScreenText();
  EXPECT_TRUE(run.terminal().Shows("画面が小さすぎます")) << run.ScreenText();
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"SONG.KIV"}));
}

// Keys come from a pipe as bytes; at their end the editor acts as for ESC. The output stays
// plain lines, the banner written once.
TEST(EditorProgramTest, AScriptThatStopsTypingLeavesTheFileUnconverted) {
  TempDir dir;
  dir.Write("SONG.KIV", OneNoteSong());
  ProgramResult result = testing::Run({.arguments = {"SONG.KIV", "-a"},
                                       .directory = dir.path(),
                                       .input = "\x1b[1;5C",
                                       .environment = {}});
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_EQ(result.out, kBannerLine + "\n\n" + "   Filename : " + dir.str() +
                            "/SONG.KIV\n\n"
                            "   このファイルは変換しませんでした。\n\n\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"SONG.KIV"}));
}

}  // namespace
}  // namespace fmwiden::testing
