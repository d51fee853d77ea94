/*
 * Checks the console model that turns written text into a grid of cells while it keeps a cursor
 * and a current attribute. Most tests place the cursor with MoveTo, write text marked as the
 * program's own or as the system's, and read the cells back. An observer set before the writing
 * hears of each placed character, line feed and scroll. The bytes meant for the terminal are seen
 * only there, since the cells hold codes and not bytes.
 */
#include "screen/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_console.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

using testing::RowText;

// Notes the console's reports in the order they come. Placement compares by all its fields, so a
// test can hold a whole list against the expected one.
struct Recorder : ConsoleObserver {
  struct Placement {
    int column, row, cells;
    uint8_t attribute;
    std::string shown;
    bool operator==(const Placement&) const = default;
  };
  std::vector<Placement> placed;
  int lineFeeds = 0;
  int scrolls = 0;
  void CharacterPlaced(const PlacedCharacter& p) override {
    // The shown bytes are copied into a string of the recorder's own, so they can still be
    // compared after the write has ended.
    placed.push_back({p.column, p.row, p.cells, p.attribute, std::string(p.shown)});
  }
  void LineFeed() override { ++lineFeeds; }
  void Scrolled() override { ++scrolls; }
};

TEST(ConsoleScreenTest, WritesCharactersAtTheCursorWithCrAndLf) {
  ConsoleScreen console;
  console.MoveTo(0, 4);
  console.Write(Sjis("変換 $OK\r\n次"));
  EXPECT_EQ(RowText(console.cells(), 4), "変換 $OK");
  // Both halves of 変 share one code, and the right one has bit 80h set as well.
  EXPECT_EQ(console.cells().at(0, 4).code, 0x512A);
  EXPECT_EQ(console.cells().at(1, 4).code, 0x51AA);
  EXPECT_EQ(RowText(console.cells(), 5), "次");
  EXPECT_EQ(console.column(), 2);
  EXPECT_EQ(console.row(), 5);

  console.Write(Sjis("\rX\n"));                  // LF alone keeps the column
  EXPECT_EQ(RowText(console.cells(), 5), "X?");  // the half of 次 that X left
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(console.row(), 6);
}

TEST(ConsoleScreenTest, WrapsAfterTheLastColumnAndKeepsDoubleByteCharactersWhole) {
  ConsoleScreen console;
  console.MoveTo(78, 0);
  // "a" goes to column 78 and "b" to column 79. The cursor moves on to the next row at once and
  // does not wait for another character.
  console.Write(Sjis("ab"));
  EXPECT_EQ(console.column(), 0);
  EXPECT_EQ(console.row(), 1);

  // One column is left, but the character needs two. The last cell stays blank and both halves go
  // to the next row.
  console.MoveTo(79, 2);
  console.Write(Sjis("変"));
  EXPECT_EQ(console.cells().at(79, 2), Cell{});
  EXPECT_EQ(RowText(console.cells(), 3), "変");
  EXPECT_EQ(console.column(), 2);
}

TEST(ConsoleScreenTest, LineFeedOnTheBottomRowScrollsEveryRowUp) {
  ConsoleScreen console;
  Recorder recorder;
  console.SetObserver(&recorder);
  console.Write(Sjis("top\r\n"));
  console.MoveTo(0, 24);
  console.Write(Sjis("\x1b[33mbottom\r\n"));
  EXPECT_EQ(recorder.scrolls, 1);
  // Both writes end in a line feed, but only the one on row 24 scrolls.
  EXPECT_EQ(recorder.lineFeeds, 2);
  EXPECT_EQ(RowText(console.cells(), 0), "");
  EXPECT_EQ(RowText(console.cells(), 23), "bottom");
  EXPECT_EQ(console.cells().at(0, 23).attribute, attribute::kYellow);
  // The row that comes in at the bottom is blank in the default attribute, although yellow is
  // still the current one.
  EXPECT_EQ(console.cells().at(0, 24), Cell{});
  EXPECT_EQ(console.row(), 24);

  console.MoveTo(79, 24);
  console.Write(Sjis("!"));  // wrapping past the last cell scrolls too
  EXPECT_EQ(recorder.scrolls, 2);
  // "!" was written on row 24 and the scroll took it up to row 23.
  EXPECT_EQ(RowText(console.cells(), 23), std::string(79, ' ') + "!");
}

// The colour sits in the top three bits: 20h blue, 40h red, 80h green, so yellow (33) is C0h.
// Blink (5) adds 02h and reverse (7) adds 04h, and 01h is set in each result here. "5;7;31" is
// thus 40h + 04h + 02h + 01h = 47h. A sequence with no number, or with 0, goes back to white.
TEST(ConsoleScreenTest, AttributeSequencesOfTheMessages) {
  struct Case {
    const char* sequence;
    uint8_t attribute;
  } cases[] = {
      {"\x1b[m", 0xE1},           {"\x1b[0m", 0xE1},      {"\x1b[5m", 0xE3},
      {"\x1b[33m", 0xC1},         {"\x1b[37m", 0xE1},     {"\x1b[5;33m", 0xC3},
      {"\x1b[5;37m", 0xE3},       {"\x1b[5;7;31m", 0x47}, {"\x1b[36m", 0xA1},
      {"\x1b[32m", 0x81},         {"\x1b[34m", 0x21},     {"\x1b[7;33m", 0xC5},
      {"\x1b[5;33m\x1b[m", 0xE1},
  };
  for (const Case& c : cases) {
    ConsoleScreen console;
    console.Write(SjisBytes(std::string(c.sequence) + "x"));
    // The message leaves out the first byte, the ESC, so that a failure prints no escape sequence
    // to the terminal.
    EXPECT_EQ(console.cells().at(0, 0), (Cell{'x', c.attribute})) << &c.sequence[1];
  }
}

// "a" and "b" end up side by side: the bell, backspace and tab between them do not move the
// cursor. The sequence cut off at the end shows nothing either.
TEST(ConsoleScreenTest, OtherSequencesAndControlBytesPlaceNothing) {
  ConsoleScreen console;
  console.Write(SjisBytes("\x1b[>5h\x1b[?25l\x1b[2J\x1b=\x1b(Ba\x07\x08\tb\x1b[1;4"));
  EXPECT_EQ(RowText(console.cells(), 0), "ab");
  EXPECT_EQ(console.cells().at(0, 0).attribute, attribute::kWhite);
}

// A character the cells cannot hold still reaches the observer as itself, and fills its width with
// "?" in the cells: one for é, two for 한. An ESC in system text is shown as "?" and starts no
// sequence, while the ESC in the program's own text does, so the last "?" is white again.
TEST(ConsoleScreenTest, ReportsTheBytesThatShowEachCharacter) {
  ConsoleScreen console(Charset::kUtf8);
  Recorder recorder;
  console.SetObserver(&recorder);
  console.MoveTo(0, 4);
  console.Write(Sjis("\x1b[33m→") + SystemText("é한\x1b") + SjisBytes("\x1b[m\x80"));
  using P = Recorder::Placement;
  EXPECT_EQ(recorder.placed, (std::vector<P>{
                                 {0, 4, 2, 0xC1, "→"},
                                 {2, 4, 1, 0xC1, "é"},
                                 {3, 4, 2, 0xC1, "한"},
                                 {5, 4, 1, 0xC1, "?"},
                                 {6, 4, 1, 0xE1, "?"},
                             }));
  EXPECT_EQ(RowText(console.cells(), 4), "→?????");
}

// In a Shift-JIS terminal the two bytes of a system name pass through unchanged as one character.
// Only the ESC is replaced.
TEST(ConsoleScreenTest, ShiftJisNamesAreShownAsTheyCameButNeverAsControls) {
  ConsoleScreen console(Charset::kShiftJis);
  Recorder recorder;
  console.SetObserver(&recorder);
  console.Write(Sjis("→") + SystemText("\x95\xCF\x1b"));
  ASSERT_EQ(recorder.placed.size(), 3u);
  EXPECT_EQ(recorder.placed[0].shown, "\x81\xA8");
  EXPECT_EQ(recorder.placed[1].shown, "\x95\xCF");
  EXPECT_EQ(recorder.placed[2].shown, "?");
}

TEST(ConsoleScreenTest, ClearBlanksEverythingAndResetsCursorAndAttribute) {
  ConsoleScreen console;
  console.MoveTo(10, 10);
  console.Write(Sjis("\x1b[5;33mblink"));
  console.Clear();
  EXPECT_EQ(console.cells().cells, TextScreen{}.cells);
  EXPECT_EQ(console.column(), 0);
  EXPECT_EQ(console.row(), 0);
  EXPECT_EQ(console.attribute(), attribute::kWhite);
  // A position off the screen is pulled to the nearest edge: column 100 becomes 79 and row -3
  // becomes 0.
  console.MoveTo(100, -3);
  EXPECT_EQ(console.column(), 79);
  EXPECT_EQ(console.row(), 0);
}

}  // namespace
}  // namespace fmwiden
