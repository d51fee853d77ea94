/*
 * Runs the songgen program in temporary directories and checks its exit code, output text and
 * files. Generated songs go back through ConvertSong, and the sized ones also have their streams
 * walked, so that label offsets can be matched with command starts. The help and refusal tests
 * check the text and confirm that no file appears.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "song/command_stream.h"
#include "song/song_conversion.h"
#include "support/converted_song.h"
#include "support/run_program.h"
#include "support/song_builder.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden {
namespace {

using testing::ProgramRun;
using testing::TempDir;

// Runs in the temporary directory, so relative names such as a.kiv land where dir.Read and
// dir.List look.
testing::ProgramResult Songgen(const TempDir& dir, std::vector<std::string> arguments) {
  ProgramRun run;
  run.program = FMWIDEN_SONGGEN;
  run.directory = dir.path();
  run.arguments = std::move(arguments);
  return testing::Run(run);
}

TEST(Songgen, CommittedDemoSongIsWhatTheGeneratorMakes) {
  TempDir dir;
  ASSERT_EQ(Songgen(dir, {"demo", "DEMO.KIV"}).exitCode, 0);
  EXPECT_EQ(dir.Read("DEMO.KIV"), testing::DemoSong());
  EXPECT_EQ(ConvertSong(AsBytes(dir.Read("DEMO.KIV")), PlanOf({})).verdict,
            SongVerdict::kConverted);
}

TEST(Songgen, SizedSongsConvertWithTheirLabelsOnCommandsOfEveryChannel) {
  TempDir dir;
  for (const char* size : {"1024", "20000", "57344"}) {
    for (const char* seed : {"1", "77"}) {
      SCOPED_TRACE(std::string(size) + " bytes, seed " + seed);
      ASSERT_EQ(Songgen(dir, {"sized", size, seed, "a.kiv"}).exitCode, 0);
      // A second run with the same size and seed must give identical bytes, which rules out output
      // that varies from run to run.
      ASSERT_EQ(Songgen(dir, {"sized", size, seed, "b.kiv"}).exitCode, 0);
      const SongBytes song = AsBytes(dir.Read("a.kiv"));
      EXPECT_EQ(dir.Read("a.kiv"), dir.Read("b.kiv"));
      EXPECT_EQ(song.size(), std::stoul(size));

      ConverterState state;
      SongBytesInput input(song);
      SongBytesOutput output;
      // The largest outputs are above the loader's limit: the user consents.
      const ConversionResult inspection =
          ConvertSong(input, PlanOf({}), state, output, {.largeSong = LargeSong::kAccepted});
      // A failed conversion ends the test here, before its header and label table are used.
      ASSERT_EQ(inspection.verdict, SongVerdict::kConverted);
      ASSERT_EQ(inspection.refusal, SongRefusal::kNone);
      EXPECT_LE(inspection.convertedSize, kLoadableSongSize);
      // Without at least one label, the loop over label ids would pass without checking anything.
      EXPECT_GE(state.labelCount, 1);
      EXPECT_GT(inspection.header.PreambleSize(), 0u);
      const uint32_t streamsEnd =
          kPreambleOffset + inspection.header.PreambleSize() + inspection.header.ChannelAreaSize();
      EXPECT_LT(streamsEnd, song.size());  // a trailing part follows
      for (int channel = 0; channel < kSourceChannelCount; ++channel) {
        // Stream places count from the start of the channel area, so the preamble's offset and
        // size are added to get a file position.
        const auto stream =
            std::span(song).subspan(kPreambleOffset + inspection.header.PreambleSize() +
                                        inspection.header.StreamPlace(channel),
                                    inspection.header.StreamLength(channel));
        EXPECT_GT(stream.size(), kChannelHeadSize + 1) << "channel " << channel;
        std::set<size_t> starts;
        // The comma expression drops insert's result, so the callback returns true for every
        // command.
        WalkStream(stream, 6,
                   [&](size_t position, size_t) { return starts.insert(position), true; });
        for (int id = 0; id < state.labelCount; ++id) {
          // Label offsets are relative to the channel's own stream, as are the walked positions;
          // one pointing inside a command is missing from the set.
          EXPECT_TRUE(starts.contains(state.sourceLabelTable[channel][id]))
              << "channel " << channel << ", label " << id;
        }
      }
    }
  }
}

TEST(Songgen, HelpGoesToStandardOutput) {
  TempDir dir;
  // The second case puts --help where SEED belongs and leaves out FILE, yet help wins over an
  // argument error.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"sized", "2048", "--help"}}) {
    const auto result = Songgen(dir, arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("songgen demo FILE"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("songgen sized BYTES SEED FILE   (BYTES 1024 to 57344)"),
              std::string::npos)
        << result.out;
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(Songgen, RefusesBadArgumentsSayingWhatIsWrong) {
  TempDir dir;
  // 1023 and 57345 lie one outside each end of the accepted range, 1024 to 57344.
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{}, "no command given"},
      {{"demo"}, "demo takes one argument"},
      {{"tune", "x"}, "unknown command: tune"},
      {{"sized", "1023", "1", "x"}, "BYTES is not a size from the range below: 1023"},
      {{"sized", "57345", "1", "x"}, "BYTES is not a size from the range below: 57345"},
      {{"sized", "2048", "seed", "x"}, "SEED is not a whole number: seed"},
      {{"sized", "2048", "1"}, "sized takes three arguments"},
  };
  for (const auto& [arguments, reason] : cases) {
    const auto result = Songgen(dir, arguments);
    EXPECT_EQ(result.exitCode, 2) << reason;
    EXPECT_EQ(result.out, "") << reason;
    EXPECT_NE(result.err.find("songgen: " + reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("usage: songgen"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(dir.List().empty());
}

}  // namespace
}  // namespace fmwiden
