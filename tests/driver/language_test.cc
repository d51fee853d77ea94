// The program in the user's language: English where the locale asks for it, and the original
// Japanese, byte for byte, for Japanese and the C locale. Conversions, a refusal and a question
// through pipes, and the editor under a real terminal, whose English screen keeps every cell of
// the Japanese one outside the labels.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/expected_texts.h"
#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

struct Scene {
  const char* what;
  std::string song;  // written as SONG.KIV
  std::vector<std::string> arguments;
  std::string input;
  int exitCode;
  std::vector<std::string> english;  // lines of the English run, after the banner
};

std::vector<Scene> Scenes() {
  return {
      {"the demo song",
       DemoSong(),
       {"SONG.KIV"},
       "",
       0,
       {"   Converting <dir>/SONG.KIV to 86 data...", "", " Source      : <dir>/SONG.KIV", "", "",
        " Destination : <dir>/_ONG.KIV", "", "", "   Converted to 86 data"}},
      {"a damaged song",
       DemoSong().substr(0, 100),
       {"SONG.KIV"},
       "",
       1,
       {"   Filename : <dir>/SONG.KIV", "", "   The file is shorter than its header says"}},
      {"no song",
       "not a song at all",
       {"SONG.KIV"},
       "",
       1,
       {"   <dir>/SONG.KIV is not a KIV file, you know~"}},
      {"a question answered N",
       WithMagic(DemoSong(), "tam"),
       {"SONG.KIV"},
       "n\n",
       3,
       {"   Filename : <dir>/SONG.KIV", "", "   The file is 86 data already.", "",
        "   Convert it anyway? ( [Y] or <CR> / [N] )  ", "   Filename : <dir>/SONG.KIV", "",
        "   This file was not converted."}},
      {"no file", "", {"NOTHERE.KIV"}, "", 6, {"   No file found..."}},
  };
}

ProgramResult RunScene(const Scene& scene, const TempDir& dir,
                       std::map<std::string, std::optional<std::string>> environment) {
  if (!scene.song.empty()) dir.Write("SONG.KIV", scene.song);
  ProgramRun run{.arguments = scene.arguments,
                 .directory = dir.path(),
                 .input = scene.input,
                 .environment = std::move(environment)};
  ProgramResult result = Run(run);
  // The song again as it was, for the next language.
  std::filesystem::remove(dir / "_ONG.KIV");
  return result;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string WithoutLineEnds(std::string text) {
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

TEST(LanguageTest, JapaneseAndTheCLocaleShowTheOriginalAndEnglishLocalesEnglish) {
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.what);
    TempDir dir;
    const ProgramResult c = RunScene(scene, dir, {{"LANG", "C.UTF-8"}});
    EXPECT_EQ(c.exitCode, scene.exitCode) << c.out;
    // The original texts, as the rest of the suite pins them under C.UTF-8.
    for (auto environment : std::vector<std::map<std::string, std::optional<std::string>>>{
             {{"LANG", "ja_JP.UTF-8"}},
             {{"LANG", std::nullopt}},
             {{"LANG", "POSIX"}},
             {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja"}},
             {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "C"}, {"LC_ALL", "ja_JP.UTF-8"}},
         }) {
      const ProgramResult japanese = RunScene(scene, dir, environment);
      EXPECT_EQ(japanese.exitCode, c.exitCode);
      EXPECT_EQ(japanese.out, c.out);
      EXPECT_EQ(japanese.err, c.err);
    }
    std::string expected = kBannerLine + "\n\n";
    for (const std::string& line : scene.english) expected += line + "\n";
    expected = Replaced(expected, "<dir>", dir.path().string());
    for (auto environment : std::vector<std::map<std::string, std::optional<std::string>>>{
             {{"LANG", "en_US.UTF-8"}},
             {{"LANG", "de_DE.UTF-8"}},  // no German texts: English
             {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}},
             {{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}},
         }) {
      const ProgramResult english = RunScene(scene, dir, environment);
      EXPECT_EQ(english.exitCode, scene.exitCode);
      // The same lines, and the same empty lines after them, as in Japanese.
      EXPECT_EQ(WithoutLineEnds(english.out), WithoutLineEnds(expected));
      EXPECT_EQ(english.out.size() - WithoutLineEnds(english.out).size(),
                c.out.size() - WithoutLineEnds(c.out).size());
      EXPECT_EQ(english.err, c.err);
    }
  }
}

// The cells in which the English editor may show other characters than the Japanese one: the
// row labels, the yes/no answers, the closing parenthesis after the response file's name and the
// words of the help line. Rows as at 25 rows.
struct Cells {
  int row, first, width;
};
constexpr Cells kLabelCells[] = {
    {2, 7, 14},  {5, 7, 14},   {7, 7, 14},  {9, 7, 14},  {11, 7, 14}, {13, 6, 16},
    {20, 7, 14}, {20, 32, 8},  {20, 52, 8}, {22, 7, 14}, {22, 32, 8}, {22, 52, 8},
    {23, 5, 14}, {24, 27, 10}, {24, 50, 4}, {24, 67, 4},
};

bool IsLabelCell(int x, int row, int closingColumn) {
  if (row == 23 && (x == closingColumn || x == closingColumn + 1)) return true;
  for (const Cells& cells : kLabelCells) {
    if (cells.row == row && x >= cells.first && x < cells.first + cells.width) return true;
  }
  return false;
}

TEST(LanguageTest, TheEnglishEditorKeepsEveryCellOfTheJapaneseOneButTheLabels) {
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    TempDir dir;
    dir.Write("SONG.KIV", DemoSong());
    PtyTerminal japanese({.arguments = {"/A", "SONG.KIV"}, .directory = dir.path(), .rows = rows});
    ASSERT_TRUE(japanese.WaitForText("[ESC] : 中止")) << japanese.ScreenText();
    PtyTerminal english({.arguments = {"/A", "SONG.KIV"},
                         .directory = dir.path(),
                         .environment = {{"LANG", "en_US.UTF-8"}},
                         .rows = rows});
    ASSERT_TRUE(english.WaitForText("[ESC] : quit")) << english.ScreenText();

    // A terminal of 24 rows leaves out row 3: the rows below it move up one.
    auto rowOf = [&](int y) { return rows == 24 && y >= 3 ? y + 1 : y; };
    const int responseRow = rows == 24 ? 22 : 23;
    int closingColumn = -1;
    for (int x = 0; x < 80; ++x) {
      if (japanese.CellAt(x, responseRow).text == "）") closingColumn = x;
    }
    ASSERT_GT(closingColumn, 27) << japanese.RowText(responseRow);
    int labelCellsThatDiffer = 0;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < 80; ++x) {
        const TerminalCell a = japanese.CellAt(x, y), b = english.CellAt(x, y);
        // The terminal keeps the colours of a double-width character in its left half.
        const bool rightHalf = a.text.empty() && !b.text.empty() && x > 0;
        const TerminalCell look = rightHalf ? japanese.CellAt(x - 1, y) : a;
        EXPECT_EQ(look.foreground, b.foreground) << x << "," << y;
        EXPECT_EQ(look.reverse, b.reverse) << x << "," << y;
        EXPECT_EQ(look.blink, b.blink) << x << "," << y;
        if (IsLabelCell(x, rowOf(y), closingColumn)) {
          labelCellsThatDiffer += a.text != b.text;
        } else {
          EXPECT_EQ(a.text, b.text) << x << "," << y << ": " << english.RowText(y);
        }
      }
    }
    EXPECT_GT(labelCellsThatDiffer, 100);  // the labels are English
    auto terminalRow = [&](int row) { return rows == 24 && row > 3 ? row - 1 : row; };
    EXPECT_NE(english.RowText(terminalRow(2)).find("      File name      "), std::string::npos)
        << english.RowText(terminalRow(2));
    EXPECT_NE(english.RowText(terminalRow(20))
                  .find("Extension .K86             yes               [  no  ]"),
              std::string::npos)
        << english.RowText(terminalRow(20));
    EXPECT_EQ(english.CursorPosition(), japanese.CursorPosition());

    // ESC leaves the editor with its message in English.
    english.Send("\x1b");
    EXPECT_EQ(english.WaitForExit(), 2);
    EXPECT_NE(english.ScreenText().find("   This file was not converted."), std::string::npos)
        << english.ScreenText();
    japanese.Send("\x1b");
    EXPECT_EQ(japanese.WaitForExit(), 2);
  }
}

}  // namespace
}  // namespace fmwiden::testing
