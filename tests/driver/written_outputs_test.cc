#include "driver/written_outputs.h"

#include <gtest/gtest.h>

namespace fmwiden {
namespace {

TEST(WrittenOutputsTest, AnOutputIsOneNameWhateverTheCaseOfItsLetters) {
  WrittenOutputs written(Charset::kUtf8);
  EXPECT_EQ(written.WrittenFrom("/m/_1.KIV"), std::nullopt);
  written.Record("/m/_1.KIV", "/m/X1.KIV");
  written.Record("/m/_ong.kiv", "/m/song.kiv");
  EXPECT_EQ(written.WrittenFrom("/m/_1.kiv"), "/m/X1.KIV");
  EXPECT_EQ(written.WrittenFrom("/M/_ONG.KIV"), "/m/song.kiv");
  EXPECT_EQ(written.WrittenFrom("/m/_2.KIV"), std::nullopt);
  EXPECT_EQ(written.WrittenFrom("/other/_1.KIV"), std::nullopt);
  // Only ASCII letters: on a system whose names keep the case of other letters, these are two.
  written.Record("/m/_\u00e9.KIV", "/m/X\u00e9.KIV");
  EXPECT_EQ(written.WrittenFrom("/m/_\u00c9.KIV"), std::nullopt);
}

TEST(WrittenOutputsTest, ATrailByteIsNoLetter) {
  // "ズ" (83 5A) and "ホ" (83 7A) differ only in a trail byte that reads as Z or z.
  WrittenOutputs written(Charset::kShiftJis);
  written.Record("_\x83\x5A.KIV", "A\x83\x5A.KIV");
  EXPECT_EQ(written.WrittenFrom("_\x83\x7A.KIV"), std::nullopt);
  EXPECT_EQ(written.WrittenFrom("_\x83\x5A.kiv"), "A\x83\x5A.KIV");
}

}  // namespace
}  // namespace fmwiden
