#include "song/command_starts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "song/command_stream.h"
#include "support/song_builder.h"

namespace fmwiden {
namespace {

// Find must give exactly the commands the walk from position 10 visits.
void ExpectSameAsTheWalk(const SongBytes& stream, uint32_t n) {
  std::vector<size_t> walked;
  size_t end = kChannelHeadSize;
  const WalkEnd walk = WalkStream(stream, n, [&](size_t position, size_t length) {
    walked.push_back(position);
    end = position + length;
    return true;
  });
  CommandStarts starts;
  starts.Find(stream, n);
  std::vector<size_t> found;
  for (size_t position = 0; position < stream.size() + 64; ++position) {
    if (starts.IsStart(position)) found.push_back(position);
  }
  ASSERT_EQ(found, walked) << "stream of " << stream.size() << " bytes, n " << n;
  EXPECT_EQ(starts.complete(), walk == WalkEnd::kComplete);
  EXPECT_EQ(starts.end(), end);
  // Checked only, over what a Find left: the same end, and no command known.
  starts.Check(stream, n);
  EXPECT_FALSE(starts.marked());
  EXPECT_EQ(starts.complete(), walk == WalkEnd::kComplete);
  EXPECT_EQ(starts.end(), end);
  EXPECT_EQ(starts.Count(), 0u);
  for (size_t position : walked) EXPECT_FALSE(starts.IsStart(position));
}

SongBytes Stream(std::initializer_list<uint8_t> head, size_t size, uint8_t fill) {
  SongBytes stream(head);
  stream.resize(size, fill);
  return stream;
}

TEST(CommandStarts, AgreeWithTheWalkOnLongAndCutCommands) {
  for (size_t size : {10u, 11u, 13u, 14u, 21u, 1001u, 1002u, 4097u}) {
    ExpectSameAsTheWalk(Stream({}, size, 0x00), 6);
  }
  // One note continued over most of the stream.
  SongBytes longNote(kChannelHeadSize, 0);
  longNote.push_back(0x00);
  longNote.resize(3000, 0xFF);
  longNote.push_back(0x05);
  longNote.push_back(0x90);
  ExpectSameAsTheWalk(longNote, 6);
  longNote.pop_back();
  ExpectSameAsTheWalk(longNote, 6);  // cut: the last note continues past the end
  // 84 takes 13 bytes, label commands 4 + 2n.
  ExpectSameAsTheWalk(Stream({}, 2000, 0x84), 6);
  for (uint32_t n : {0u, 3u, 9u}) ExpectSameAsTheWalk(Stream({}, 999, 0x8D), n);
}

TEST(CommandStarts, AgreeWithTheWalkOnRandomStreams) {
  std::mt19937 random(20240601);
  // Bytes that start commands of every shape, FF that continues them, and anything else.
  const uint8_t common[] = {0x00, 0x10, 0x7F, 0x80, 0x81, 0x84, 0x86, 0x87, 0x89,
                            0x8C, 0x8D, 0x90, 0x91, 0x92, 0xFE, 0xFF, 0xFF, 0xFF};
  for (int round = 0; round < 400; ++round) {
    const size_t size = round < 100 ? random() % 64 : random() % 6000;
    SongBytes stream(size);
    for (auto& byte : stream) {
      byte =
          random() % 4 == 0 ? static_cast<uint8_t>(random()) : common[random() % std::size(common)];
    }
    ExpectSameAsTheWalk(stream, random() % 10);
  }
}

}  // namespace
}  // namespace fmwiden
