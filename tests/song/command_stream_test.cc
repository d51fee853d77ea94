/*
 * Tests how a channel's byte stream is split into commands and how the label commands in FM1 fill
 * the source label table. The checks build on each other: first the length of one command, then
 * the walk that steps by those lengths, then the refusal of cut streams, and last ScanLabels,
 * which leaves its count and table in a ConverterState. Streams are built in memory behind a
 * ten-byte head, so the first command stands at position 10. Each scan starts from a fresh state,
 * so no table carries over from another.
 */
#include "song/command_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/song_builder.h"

namespace fmwiden {
namespace {

SongBytes WithHead(std::initializer_list<uint8_t> commands) {
  return StreamBuilder().Command(commands).bytes();
}

struct LengthCase {
  SongBytes commands;  // the command under test starts at position 10
  size_t length;
};

// A command that can be continued grows only while its last byte so far is FF. 10 FF 05 ends after
// 05, and 00 FF FF 00 takes four bytes. An FF further inside does not count: 8C FF 02 03 04 05
// stays at six bytes, while 8C 01 02 03 04 FF takes a seventh.
TEST(CommandLength, EndsWhereTheTableAndContinuationSay) {
  const LengthCase cases[] = {
      {{0x00, 0xFE}, 2},
      {{0x10, 0xFF, 0x05, 0x90}, 3},
      {{0x00, 0xFF, 0xFF, 0x00}, 4},
      {{0x80, 0xFF, 0x01}, 3},
      {{0x7F, 0x20, 0xFF}, 2},
      {{0x91, 0xFF, 0x02}, 3},
      {{0x8C, 0x01, 0x02, 0x03, 0x04, 0xFF, 0x07}, 7},
      {{0x8C, 0xFF, 0x02, 0x03, 0x04, 0x05, 0x07}, 6},
      // Commands without continuation stop at their fixed length even on FF.
      {{0x84, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF, 0x00}, 13},
      {{0x81, 0xFF, 0x00}, 2},
      {{0x83, 0xFF}, 2},
      {{0x85, 0xFF}, 2},
      {{0x89, 0xFF}, 2},
      {{0x8B, 0xFF}, 2},
      {{0x8E, 0xFF}, 2},
      {{0x8F, 0xFF}, 2},
      {{0x90, 0xFF}, 1},
      {{0x92, 0xFF}, 1},
      {{0xFF, 0xFF}, 1},
      // A label command of a song with n = 6.
      {{0x8D, 0, 0, 6, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0x90}, 16}};
  for (const LengthCase& c : cases) {
    const SongBytes stream = StreamBuilder().Command(c.commands).bytes();
    EXPECT_EQ(CommandLength(stream, kChannelHeadSize, 6), c.length)
        << "first byte " << int{c.commands[0]};
  }
}

// The length follows the n passed in, not the count byte stored in the command, which is 0 in both
// calls: 4 + 2 x 9 = 22.
TEST(CommandLength, LabelCommandHoldsFourBytesAndTwoPerEntry) {
  const SongBytes stream = WithHead({0x8D, 0, 0, 0});
  EXPECT_EQ(CommandLength(stream, kChannelHeadSize, 0), 4u);
  EXPECT_EQ(CommandLength(stream, kChannelHeadSize, 9), 22u);
}

// A length greater than the bytes left is how a cut command shows. 00 FF counts as cut too, since
// its FF asks for one more byte.
TEST(CommandLength, ReachesPastTheEndOfACutStream) {
  for (const SongBytes& commands : {SongBytes{0x00}, SongBytes{0x00, 0xFF}, SongBytes{0x84, 1, 2},
                                    SongBytes{0x8C, 1, 2, 3, 4, 0xFF}}) {
    const SongBytes stream = StreamBuilder().Command(commands).bytes();
    EXPECT_GT(CommandLength(stream, kChannelHeadSize, 6), commands.size());
  }
}

TEST(WalkStream, VisitsEveryCommandFromPositionTen) {
  // With n = 1 the label command takes 6 bytes, positions 14 to 19, which leaves the final FF at
  // 20 as a command of its own.
  const SongBytes stream = WithHead({0x10, 0xFF, 0x05, 0x90, 0x8D, 0, 0, 1, 0x0A, 0x00, 0xFF});
  std::vector<std::pair<size_t, size_t>> visited;
  const WalkEnd end = WalkStream(stream, 1, [&](size_t position, size_t length) {
    visited.emplace_back(position, length);
    return true;
  });
  EXPECT_EQ(end, WalkEnd::kComplete);
  EXPECT_EQ(visited, (std::vector<std::pair<size_t, size_t>>{{10, 3}, {13, 1}, {14, 6}, {20, 1}}));
}

TEST(CheckCommandStream, RefusesAStreamCutInItsHeadOrInACommand) {
  const SongBytes headOnly(kChannelHeadSize, 0);
  // A head with no command behind it is accepted; one byte less is refused as cut.
  EXPECT_EQ(CheckCommandStream(headOnly, 6), SongRefusal::kNone);
  EXPECT_EQ(CheckCommandStream(WithHead({0x00, 0x30, 0xFF}), 6), SongRefusal::kNone);
  EXPECT_EQ(CheckCommandStream(SongBytes(9, 0), 6), SongRefusal::kCommandCut);
  // The closing FF is taken as the second byte of the note 00, which then continues past the end.
  EXPECT_EQ(CheckCommandStream(WithHead({0x00, 0x30, 0x00, 0xFF}), 6), SongRefusal::kCommandCut);
  EXPECT_EQ(CheckCommandStream(WithHead({0x8D, 0, 0, 6, 1, 0}), 6), SongRefusal::kCommandCut);
}

TEST(ScanLabels, WithoutLabelCommandsLeavesTheTablesEmpty) {
  ConverterState state;
  // The 8D here is the operand of 87. Only a scan that steps by whole commands avoids taking it
  // for a label command.
  EXPECT_EQ(ScanLabels(WithHead({0x00, 0x30, 0x87, 0x8D, 0xFF}), 6, state), SongRefusal::kNone);
  EXPECT_EQ(state.labelCount, 0);
  EXPECT_EQ(state.sourceLabelTable, SourceLabelTable{});
}

// Rows are channels and columns are labels. The second label's FM1 entry is 26 rather than 20, so
// a row mixed up with its neighbours would show, and the unused third column must stay 0.
TEST(ScanLabels, FillsOneColumnPerLabelId) {
  StreamBuilder fm1;
  fm1.Label(0, {10, 11, 12, 13, 14, 15}).Command({0x00, 0x30}).Label(1, {26, 21, 22, 23, 24, 25});
  fm1.Command({0xFF});
  ConverterState state;
  ASSERT_EQ(ScanLabels(fm1.bytes(), 6, state), SongRefusal::kNone);
  EXPECT_EQ(state.labelCount, 2);
  for (int channel = 0; channel < kSourceChannelCount; ++channel) {
    EXPECT_EQ(state.sourceLabelTable[channel][0], 10 + channel);
    EXPECT_EQ(state.sourceLabelTable[channel][1], channel == 0 ? 26 : 20 + channel);
    EXPECT_EQ(state.sourceLabelTable[channel][2], 0);
  }
}

// The label patch pairs the m-th label command with column m: ids out of order or repeated (a
// damaged song) must not leave a command without its own positions.
TEST(ScanLabels, FillsTheColumnsInTheOrderOfTheCommandsWhateverTheirIds) {
  StreamBuilder fm1;
  fm1.Label(5, {10, 11, 12, 13, 14, 15})
      .Label(5, {26, 21, 22, 23, 24, 25})
      .Label(0, {42, 0, 0, 0, 0, 0});
  fm1.Command({0xFF});
  ConverterState state;
  ASSERT_EQ(ScanLabels(fm1.bytes(), 6, state), SongRefusal::kNone);
  EXPECT_EQ(state.labelCount, 3);
  EXPECT_EQ(state.sourceLabelTable[kFm1Channel][0], 10);
  EXPECT_EQ(state.sourceLabelTable[kFm1Channel][1], 26);
  EXPECT_EQ(state.sourceLabelTable[kFm1Channel][2], 42);
  EXPECT_EQ(state.sourceLabelTable[kSsg3Channel][1], 25);
  // Id 5 was used twice, yet column 5 is untouched: the id does not choose the column.
  EXPECT_EQ(state.sourceLabelTable[kFm1Channel][5], 0);
}

// With n = 3 only FM1 to FM3 have entries; the SSG rows get 10, the position of the first command.
TEST(ScanLabels, TakesEntriesALabelCommandLacksAsTheFirstCommand) {
  StreamBuilder fm1;
  fm1.Label(0, {40, 41, 42}).Command({0xFF});
  ConverterState state;
  ASSERT_EQ(ScanLabels(fm1.bytes(), 3, state), SongRefusal::kNone);
  EXPECT_EQ(state.sourceLabelTable[kFm3Channel][0], 42);
  EXPECT_EQ(state.sourceLabelTable[kSsg1Channel][0], 10);
  EXPECT_EQ(state.sourceLabelTable[kSsg3Channel][0], 10);
}

TEST(ScanLabels, RefusesLabelsItCannotHold) {
  const auto scan = [](const StreamBuilder& fm1) {
    ConverterState state;
    return ScanLabels(fm1.bytes(), 6, state);
  };
  EXPECT_EQ(scan(StreamBuilder().Label(32, {10, 10, 10, 10, 10, 10})),
            SongRefusal::kLabelIdTooLarge);
  EXPECT_EQ(scan(StreamBuilder().Label(31, {10, 10, 10, 10, 10, 10})), SongRefusal::kNone);
  // Five entries make 14 bytes, and the two FF fill up the 16 that n = 6 calls for. The command is
  // therefore not cut, and the differing count is what gets reported.
  EXPECT_EQ(scan(StreamBuilder().Label(0, {10, 10, 10, 10, 10}).Command({0xFF, 0xFF})),
            SongRefusal::kLabelEntryCountDiffers);
  StreamBuilder many;
  // Wrapping the ids at 32 keeps each one valid, so the 33rd command itself is the fault.
  for (int id = 0; id < 33; ++id) many.Label(id % 32, {10, 10, 10, 10, 10, 10});
  EXPECT_EQ(scan(many), SongRefusal::kTooManyLabels);
  // The fault met first along the stream is the one reported.
  StreamBuilder cutLater;
  // Id 40 comes before a note that lacks its second byte, so both faults are present and their
  // order decides.
  cutLater.Label(40, {10, 10, 10, 10, 10, 10}).Command({0x00});
  EXPECT_EQ(scan(cutLater), SongRefusal::kLabelIdTooLarge);
  EXPECT_EQ(scan(StreamBuilder().Command({0x00})), SongRefusal::kCommandCut);
}

}  // namespace
}  // namespace fmwiden
