#include "song/song_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/memory/memory_files.h"
#include "settings/option_lists.h"
#include "song/command_stream.h"
#include "support/converted_song.h"
#include "support/song_builder.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden {
namespace {

// The head of every built target from a plain FM source: byte 9 marks an added channel.
constexpr ChannelHeadBytes kTargetHead = {0x64, 0x0D, 0, 0, 0, 0, 0, 0, 0, 1};

// The three empty forms as a player reads them, written out rather than taken from the table
// under test: a head whose byte 9 says FM (0), SSG (255) or added channel (1), then command 255.
const SongBytes kFmEmpty = {0x64, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF};
const SongBytes kSsgEmpty = {0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
const SongBytes kTargetEmpty = {0x64, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFF};

// Output and expectation differ most readably as hex dumps.
std::string Hex(const SongBytes& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += i % 16 == 0 ? (i == 0 ? "" : "\n") : " ";
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// The core's conversion in memory, with the user's consent to converting 86 data again.
ConvertedSong Converted(const SongBytes& song, const ConversionSettings& settings = {},
                        LargeSong largeSong = LargeSong::kNo) {
  return ConvertSong(song, PlanOf(settings), {.convertAgain = true, .largeSong = largeSong});
}

void ExpectConverts(const SongBytes& song, const ConversionSettings& settings,
                    const SongBytes& expected) {
  const ConvertedSong converted = Converted(song, settings);
  ASSERT_EQ(converted.refusal, SongRefusal::kNone);
  EXPECT_EQ(Hex(converted.bytes), Hex(expected));
}

TEST(SongConversion, WidensLabelsAndCopiesEveryFmChannel) {
  StreamBuilder fm1;
  fm1.Label(0, {44, 10, 10, 10, 10, 10})   // 10
      .Command({0x00, 0x30})               // 26
      .Label(1, {26, 12, 26, 12, 10, 10})  // 28
      .Command({0x89, 0x02})               // 44
      .Command({0x83, 0x10})               // 46: not doubled
      .Command({0x87, 0x64})               // 48
      .Command({0xFF});                    // 50
  StreamBuilder fm2;
  fm2.Command({0x00, 0x18}).Command({0x91, 0x20}).Command({0xFF});
  StreamBuilder fm3;
  fm3.Command({0x84, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})  // 10: not doubled
      .Command({0x01, 0xFF, 0x05})                            // 23
      .Command({0xFF});                                       // 26
  StreamBuilder ssg1(kPlainSsgHead);
  ssg1.Command({0x86, 0x02}).Command({0x00, 0x20}).Command({0xFF});
  StreamBuilder ssg2(kPlainSsgHead);
  ssg2.Command({0xFF});
  StreamBuilder ssg3(kPlainSsgHead);
  ssg3.Command({0x87, 0x0A}).Command({0xFF});
  const std::array<uint16_t, 9> preamble = {3, 0, 2, 0, 0, 0, 0, 0, 1};
  const SongBytes trailing = {0xAA, 0xBB, 0xCC};
  const auto sixChannels = [&](SongBuilder song) {
    return song.PreambleSizes(preamble)
        .Stream(kFm2Channel, fm2)
        .Stream(kFm3Channel, fm3)
        .Stream(kSsg1Channel, ssg1)
        .Stream(kSsg2Channel, ssg2)
        .Stream(kSsg3Channel, ssg3)
        .Trailing(trailing);
  };
  const SongBytes song = sixChannels(SongBuilder()).Stream(kFm1Channel, fm1).Build();

  // Every label command gains 6 bytes; entry 1 moves past the growth of those before it. Entries
  // 7 to 9 are where the labels landed in FM4 to FM6, behind the prefix 89 FC 80 04.
  StreamBuilder fm1Out;
  fm1Out.Label(0, {56, 10, 10, 10, 10, 10, 16, 14, 14})
      .Command({0x00, 0x30})
      .Label(1, {32, 12, 26, 12, 10, 10, 14, 16, 17})
      .Command({0x89, 0x02})
      .Command({0x83, 0x10})
      .Command({0x87, 0x64})
      .Command({0xFF});
  // FM4 plays at 150 %: its head's volume and the 87 command are held at the loudest.
  StreamBuilder fm4({0x7F, 0x0D, 0, 0, 0, 0, 0, 0, 0, 1});
  fm4.Command({0x89, 0xFC, 0x80, 0x04})
      .Command({0x00, 0x30})
      .Command({0x89, 0xFE})
      .Command({0x87, 0x7F})
      .Command({0xFF});
  StreamBuilder fm5(kTargetHead);
  fm5.Command({0x89, 0xFC, 0x80, 0x04}).Command({0x00, 0x18}).Command({0x80, 0x20});
  fm5.Command({0xFF});
  // Label 0 stood on the dropped 84: it lands on the next command written.
  StreamBuilder fm6(kTargetHead);
  fm6.Command({0x89, 0xFC, 0x80, 0x04}).Command({0x01, 0xFF, 0x05}).Command({0xFF});
  const SongBytes expected = sixChannels(SongBuilder())
                                 .Magic("tam")
                                 .Stream(kFm1Channel, fm1Out)
                                 .Stream(kFm4Channel, fm4)
                                 .Stream(kFm5Channel, fm5)
                                 .Stream(kFm6Channel, fm6)
                                 .Build();
  ConversionSettings settings;
  settings.targets[kFm4].volume = 150;
  ExpectConverts(song, settings, expected);

  // Fed back, the output is read as the converter wrote it: with the same settings it comes out
  // as it went in, and with others as the song itself would.
  ExpectConverts(expected, settings, expected);
  ConversionSettings other;
  other.targets[kFm4] = {.volume = 80, .detune = 3, .delay = 0, .source = 5};
  other.targets[kFm5].source = 1;
  other.targets[kFm6] = {.volume = 100, .detune = -1, .delay = 9, .source = 4, .extendedFm = true};
  other.ssgKilled[0] = true;
  ExpectConverts(expected, other, ConvertedBytes(song, other));
}

// Entry 1 of a widened label command moves by the growth of the label commands before the place
// it names, not of one that stands there. An entry so far past the stream's end that the growth
// would wrap it round to the stream's start stays as it is: moved, it would name a command.
TEST(SongConversion, MovesFm1EntriesByTheLabelCommandsBeforeThem) {
  StreamBuilder fm1;
  fm1.Label(0, {10, 10, 10, 10, 10, 10})       // 10: names itself
      .Label(1, {26, 10, 10, 10, 10, 10})      // 26: names itself
      .Label(2, {0xFFFE, 10, 10, 10, 10, 10})  // 42: names no place of the stream
      .Command({0x00, 0x30})                   // 58
      .Command({0xFF});
  const SongBytes song = SongBuilder().Stream(kFm1Channel, fm1).Build();

  StreamBuilder fm1Out;
  fm1Out.Label(0, {10, 10, 10, 10, 10, 10, 14, 10, 10})
      .Label(1, {32, 10, 10, 10, 10, 10, 14, 10, 10})
      .Label(2, {0xFFFE, 10, 10, 10, 10, 10, 0, 10, 10})
      .Command({0x00, 0x30})
      .Command({0xFF});
  StreamBuilder fm4(kTargetHead);
  fm4.Command({0x89, 0xFC, 0x80, 0x04}).Command({0x00, 0x30}).Command({0xFF});
  const SongBytes expected = SongBuilder()
                                 .Magic("tam")
                                 .Stream(kFm1Channel, fm1Out)
                                 .Stream(kFm2Channel, kFmEmpty)
                                 .Stream(kFm3Channel, kFmEmpty)
                                 .Stream(kSsg1Channel, kSsgEmpty)
                                 .Stream(kSsg2Channel, kSsgEmpty)
                                 .Stream(kSsg3Channel, kSsgEmpty)
                                 .Stream(kFm4Channel, fm4)
                                 .Stream(kFm5Channel, kTargetEmpty)
                                 .Stream(kFm6Channel, kTargetEmpty)
                                 .Build();
  ExpectConverts(song, {}, expected);
}

// Converting a song with settings A and then its output with settings B gives what B alone gives,
// when all six channels hold data and A silences no SSG part. Each label command of the output is
// walked at its own count: 22 bytes in FM1, and in the other streams whatever the song had.
TEST(SongConversion, ConvertsItsOwnOutputAsItWouldTheSong) {
  const auto songWith = [](uint16_t word0, uint16_t word1) {
    const uint32_t n = uint32_t{word0} + word1;
    // n entries: those given, the last of them repeated for a song of more channels.
    const auto entries = [n](std::initializer_list<uint16_t> all) {
      std::vector<uint16_t> taken(all.begin(), all.begin() + std::min<size_t>(n, all.size()));
      taken.resize(n, *(all.end() - 1));
      return taken;
    };
    const auto label = [&](uint8_t id, std::initializer_list<uint16_t> all) {
      SongBytes bytes = {0x8D, id, 0x55, static_cast<uint8_t>(n)};
      for (uint16_t entry : entries(all)) {
        bytes.push_back(static_cast<uint8_t>(entry));
        bytes.push_back(static_cast<uint8_t>(entry >> 8));
      }
      return bytes;
    };
    const size_t labelSize = LabelCommandSize(n);
    const uint16_t fm1Second = static_cast<uint16_t>(10 + labelSize + 2);
    StreamBuilder fm1;
    fm1.Command(label(0, {static_cast<uint16_t>(10 + labelSize), 10, 10, 12, 10, 10}))
        .Command({0x00, 0x30})
        .Command(label(1, {static_cast<uint16_t>(fm1Second + labelSize), 12, 14, 10, 12, 12}))
        .Command({0x87, 0x50})
        .Command({0xFF});
    StreamBuilder fm2;
    // A label command outside FM1 is only stepped over, at the song's count.
    fm2.Command({0x00, 0x18}).Command({0x91, 0x20}).Command(label(7, {1, 2, 3, 4, 5, 6}));
    fm2.Command({0x89, 0x7E}).Command({0xFF});
    StreamBuilder fm3;
    fm3.Command({0x01, 0xFF, 0x05}).Command({0x83, 0x01}).Command({0x00, 0x08}).Command({0xFF});
    StreamBuilder ssg1(kPlainSsgHead);
    ssg1.Command({0x86, 0x02}).Command({0x87, 0x09}).Command({0xFF});
    StreamBuilder ssg2(kPlainSsgHead);
    ssg2.Command({0x00, 0x20}).Command({0x86, 0x07}).Command({0xFF});
    StreamBuilder ssg3(kPlainSsgHead);
    ssg3.Command({0x88, 0x01}).Command({0x00, 0x20}).Command({0x86, 0x19}).Command({0xFF});
    return SongBuilder()
        .Word(0, word0)
        .Word(1, word1)
        .PreambleSizes({2, 0, 0, 0, 0, 0, 0, 0, 1})
        .Stream(kFm1Channel, fm1)
        .Stream(kFm2Channel, fm2)
        .Stream(kFm3Channel, fm3)
        .Stream(kSsg1Channel, ssg1)
        .Stream(kSsg2Channel, ssg2)
        .Stream(kSsg3Channel, ssg3)
        .Trailing({0xAA, 0xBB})
        .Build();
  };
  // source, delay, detune, volume of FM4 to FM6; a source above 6 is an SSG part as Extended FM
  // with the part silenced.
  using Targets = std::array<std::array<int, 4>, kTargetCount>;
  const auto settingsOf = [](const Targets& targets) {
    ConversionSettings settings;
    settings.confirm86Data = false;
    for (int t = 0; t < kTargetCount; ++t) {
      const auto [source, delay, detune, volume] = targets[t];
      TargetSettings& target = settings.targets[t];
      target.extendedFm = source > 6;
      target.source = static_cast<uint8_t>(source > 6 ? source - 3 : source);
      if (target.extendedFm) settings.ssgKilled[target.source - 4] = true;
      target.delay = static_cast<uint8_t>(delay);
      target.detune = static_cast<int8_t>(detune);
      target.volume = static_cast<uint8_t>(volume);
    }
    return settings;
  };
  const std::vector<Targets> firsts = {
      {{{1, 4, -4, 100}, {2, 4, -4, 100}, {3, 4, -4, 100}}},
      {{{3, 0, -4, 50}, {2, 0, -4, 50}, {1, 0, -4, 50}}},
      {{{4, 4, 5, 100}, {5, 4, -2, 100}, {6, 4, 2, 100}}},
      {{{2, 4, -4, 100}, {0, 4, -4, 100}, {0, 4, -4, 100}}},
      {{{0, 4, -4, 100}, {0, 4, -4, 100}, {0, 4, -4, 100}}},
  };
  const std::vector<Targets> seconds = {
      firsts[0],
      {{{7, 4, -4, 100}, {8, 4, -4, 100}, {9, 4, -4, 100}}},
      {{{6, 99, -4, 250}, {1, 0, -4, 250}, {0, 7, -4, 250}}},
      {{{1, 4, -128, 100}, {0, 4, -4, 100}, {0, 4, -4, 100}}},
  };
  for (const auto& [word0, word1] : {std::pair{3, 3}, {2, 2}, {5, 4}, {1, 0}}) {
    const SongBytes song = songWith(static_cast<uint16_t>(word0), static_cast<uint16_t>(word1));
    for (const auto& first : firsts) {
      const SongBytes output = ConvertedBytes(song, settingsOf(first));
      for (const auto& second : seconds) {
        SCOPED_TRACE(::testing::Message()
                     << "n " << word0 + word1 << ", targets " << first[0][0] << first[1][0]
                     << first[2][0] << " then " << second[0][0] << second[1][0] << second[2][0]);
        const ConversionSettings b = settingsOf(second);
        ExpectConverts(output, b, ConvertedBytes(song, b));
      }
    }
  }
}

// A file of 86 data that fits neither the form the converter writes nor that of a song stays
// refused, with what is wrong with it as an output when its header holds the lengths of FM4 to
// FM6, and as a song otherwise.
TEST(SongConversion, RefusesA86FileThatFitsNeitherForm) {
  const std::string demo = testing::DemoSong();
  const SongBytes song(demo.begin(), demo.end());
  const SongBytes output = ConvertedBytes(song);
  const size_t fm1Label =
      kPreambleOffset +
      ParseSongHeader(std::span(output).subspan(kHeaderOffset).first<kHeaderSize>())
          .PreambleSize() +
      10;
  ASSERT_EQ(output[fm1Label], 0x8D);
  struct Case {
    const char* what;
    SongBytes bytes;
    SongRefusal refusal;
  };
  SongBytes narrower = output;
  narrower[fm1Label + kLabelEntryCountOffset] = 8;
  ASSERT_GT(output.size(), 20u);
  const SongBytes cut(output.begin(), output.end() - 20);  // into FM6
  SongBytes noTargets = output;
  for (size_t word = 10; word <= 12; ++word) {
    noTargets[kHeaderOffset + 2 * word] = 0;
    noTargets[kHeaderOffset + 2 * word + 1] = 0;
  }
  SongBytes shortTarget = output;
  shortTarget[kHeaderOffset + 2 * 11] = 9;  // FM5 shorter than a head
  shortTarget[kHeaderOffset + 2 * 11 + 1] = 0;
  const Case cases[] = {
      {"a label command of 8 entries", narrower, SongRefusal::kLabelEntryCountDiffers},
      {"cut inside FM6", cut, SongRefusal::kFileCut},
      // Without the lengths of FM4 to FM6 it is read as a song, whose label commands then hold
      // 9 entries where its header says 6.
      {"no FM4 to FM6", noTargets, SongRefusal::kLabelEntryCountDiffers},
      {"FM5 shorter than a head", shortTarget, SongRefusal::kLabelEntryCountDiffers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Converted(c.bytes).refusal, c.refusal);
  }
  // A song under the magic of 86 data, its label commands as the header says, is read as a song.
  SongBytes asSong = song;
  asSong[0] = 't', asSong[1] = 'a', asSong[2] = 'm';
  EXPECT_EQ(Converted(asSong).refusal, SongRefusal::kNone);
}

TEST(SongConversion, WritesChannelsWithoutDataInTheirEmptyForms) {
  ConversionSettings settings;
  settings.targets[kFm4].delay = 0;
  settings.ssgKilled[2] = true;
  StreamBuilder fm1;
  fm1.Label(0, {26, 0x1234, 12, 12, 0x0BAD, 12}).Command({0x00, 0x30}).Command({0xFF});
  StreamBuilder fm3;
  fm3.Command({0x00, 0x10}).Command({0xFF});
  StreamBuilder ssg1(kPlainSsgHead);
  ssg1.Command({0x86, 0x03}).Command({0xFF});
  StreamBuilder ssg3(kPlainSsgHead);
  ssg3.Command({0x87, 0x0A}).Command({0xFF});
  const SongBytes song = SongBuilder()
                             .Stream(kFm1Channel, fm1)
                             .Stream(kFm3Channel, fm3)
                             .Stream(kSsg1Channel, ssg1)
                             .Stream(kSsg3Channel, ssg3)
                             .Build();

  // FM2 and SSG2 have no data and SSG3 is killed: their entries point at the FF of their empty
  // stream. Without FM2, FM5 is not built, and so neither is FM6.
  StreamBuilder fm1Out;
  fm1Out.Label(0, {32, 10, 12, 12, 10, 10, 12, 10, 10}).Command({0x00, 0x30}).Command({0xFF});
  StreamBuilder fm4(kTargetHead);
  fm4.Command({0x89, 0xFC}).Command({0x00, 0x30}).Command({0xFF});
  const SongBytes expected = SongBuilder()
                                 .Magic("tam")
                                 .Stream(kFm1Channel, fm1Out)
                                 .Stream(kFm2Channel, kFmEmpty)
                                 .Stream(kFm3Channel, fm3)
                                 .Stream(kSsg1Channel, ssg1)
                                 .Stream(kSsg2Channel, kSsgEmpty)
                                 .Stream(kSsg3Channel, kSsgEmpty)
                                 .Stream(kFm4Channel, fm4)
                                 .Stream(kFm5Channel, kTargetEmpty)
                                 .Stream(kFm6Channel, kTargetEmpty)
                                 .Build();
  ExpectConverts(song, settings, expected);
}

TEST(SongConversion, MovesAKilledSsgPartOntoFm) {
  ConversionSettings settings;
  settings.targets[kFm4] = {.volume = 50, .detune = 1, .delay = 40, .source = 4};
  settings.targets[kFm5].source = kNoSource;
  settings.ssgKilled[0] = true;
  settings.voiceMap[2] = 0x42;
  settings.voiceMap[5] = 0x55;
  StreamBuilder fm1;
  fm1.Label(0, {26, 0, 0, 18, 0, 0})   // 10
      .Command({0x00, 0x30})           // 26
      .Label(1, {44, 0, 0, 11, 0, 0})  // 28: SSG1's entry is inside a command
      .Command({0x00, 0x40})           // 44
      .Command({0xFF});
  StreamBuilder ssg1({0x0F, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xFF});
  ssg1.Command({0x86, 0x05})  // 10
      .Command({0x87, 0x08})  // 12
      .Command({0x89, 0x7F})  // 14
      .Command({0x86, 0x30})  // 16: a voice past 21 takes the map's last entry
      .Command({0x88, 0x01})  // 18: not doubled
      .Command({0x00, 0x10})  // 20
      .Command({0xFF});
  const SongBytes song = SongBuilder().Stream(kFm1Channel, fm1).Stream(kSsg1Channel, ssg1).Build();

  // Label 1 is not met in SSG1, so FM4's entry keeps what FM1's own copy recorded (16).
  StreamBuilder fm1Out;
  fm1Out.Label(0, {32, 10, 10, 10, 10, 10, 22, 10, 10})
      .Command({0x00, 0x30})
      .Label(1, {56, 10, 10, 10, 10, 10, 16, 10, 10})
      .Command({0x00, 0x40})
      .Command({0xFF});
  StreamBuilder fm4({0x3F, 0x42, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00, 0x01});
  fm4.Command({0x89, 0x01, 0x80, 0x28})
      .Command({0x85, 0x55})
      .Command({0x87, 0x23})
      .Command({0x89, 0x80})
      .Command({0x85, 0x66})
      .Command({0x00, 0x10})
      .Command({0xFF});
  const SongBytes expected = SongBuilder()
                                 .Magic("tam")
                                 .Stream(kFm1Channel, fm1Out)
                                 .Stream(kFm2Channel, kFmEmpty)
                                 .Stream(kFm3Channel, kFmEmpty)
                                 .Stream(kSsg1Channel, kSsgEmpty)
                                 .Stream(kSsg2Channel, kSsgEmpty)
                                 .Stream(kSsg3Channel, kSsgEmpty)
                                 .Stream(kFm4Channel, fm4)
                                 .Stream(kFm5Channel, kTargetEmpty)
                                 .Stream(kFm6Channel, kTargetEmpty)
                                 .Build();
  ExpectConverts(song, settings, expected);
}

TEST(SongConversion, LeavesATargetWhoseSourceHasNoDataEmptyWithLabelsOnItsOnlyCommand) {
  ConversionSettings settings;
  settings.targets[kFm4].source = 5;  // SSG2, which has no data
  StreamBuilder fm1;
  fm1.Label(0, {26, 10, 10, 10, 10, 10}).Command({0x00, 0x30}).Command({0xFF});
  StreamBuilder fm2;
  fm2.Command({0xFF});
  const SongBytes song = SongBuilder().Stream(kFm1Channel, fm1).Stream(kFm2Channel, fm2).Build();

  StreamBuilder fm1Out;
  fm1Out.Label(0, {32, 10, 10, 10, 10, 10, 10, 10, 10}).Command({0x00, 0x30}).Command({0xFF});
  const SongBytes expected = SongBuilder()
                                 .Magic("tam")
                                 .Stream(kFm1Channel, fm1Out)
                                 .Stream(kFm2Channel, fm2)
                                 .Stream(kFm3Channel, kFmEmpty)
                                 .Stream(kSsg1Channel, kSsgEmpty)
                                 .Stream(kSsg2Channel, kSsgEmpty)
                                 .Stream(kSsg3Channel, kSsgEmpty)
                                 .Stream(kFm4Channel, kTargetEmpty)
                                 .Stream(kFm5Channel, kTargetEmpty)
                                 .Stream(kFm6Channel, kTargetEmpty)
                                 .Build();
  ExpectConverts(song, settings, expected);
}

TEST(SongConversion, ReadsLabelCommandsOfFewerEntriesAsPointingAtTheFirstCommand) {
  StreamBuilder fm1;
  fm1.Label(0, {16}).Command({0x00, 0x30}).Command({0xFF});  // n = 1: 6 bytes
  StreamBuilder fm2;
  fm2.Command({0xFF});
  const SongBytes song =
      SongBuilder().Word(0, 1).Word(1, 0).Stream(kFm1Channel, fm1).Stream(kFm2Channel, fm2).Build();
  const ConvertedSong converted = Converted(song);
  ASSERT_EQ(converted.refusal, SongRefusal::kNone);
  // Entry 1 grows by 2 x (9 - 1); FM2, FM3 and the SSG channels take 10; FM4's label lands on
  // the first command behind the prefix.
  const SongBytes label =
      LabelCommandBytes(0, std::array<uint16_t, 9>{32, 10, 10, 10, 10, 10, 14, 14, 10});
  const SongBytes written(converted.bytes.begin() + 63 + 10, converted.bytes.begin() + 63 + 32);
  EXPECT_EQ(Hex(written), Hex(label));
}

TEST(SongConversion, CarriesEverythingAfterSsg3InPieces) {
  StreamBuilder fm1;
  fm1.Command({0xFF});
  SongBytes trailing(150000);
  for (size_t i = 0; i < trailing.size(); ++i) trailing[i] = static_cast<uint8_t>(i % 251);
  // Words 10 to 12 of an earlier conversion are not lengths of anything read.
  const SongBytes song = SongBuilder()
                             .Word(10, 7)
                             .Word(11, 7)
                             .Word(12, 7)
                             .Stream(kFm1Channel, fm1)
                             .Trailing(trailing)
                             .Build();
  ConversionSettings settings;
  settings.targets[kFm4].delay = 0;
  // The output file is above the loader's limit: the user consents.
  const ConvertedSong converted = Converted(song, settings, LargeSong::kAccepted);
  ASSERT_EQ(converted.refusal, SongRefusal::kNone);
  const size_t streams = 11 + 11 * 5 + 13 + 11 * 2;
  ASSERT_EQ(converted.bytes.size(), 63 + streams + trailing.size());
  EXPECT_TRUE(std::equal(trailing.begin(), trailing.end(), converted.bytes.begin() + 63 + streams));
  EXPECT_EQ(converted.bytes[3 + 2 * 10], 13);
  EXPECT_EQ(converted.bytes[3 + 2 * 11], 11);
  EXPECT_EQ(converted.bytes[3 + 2 * 12], 11);
}

TEST(SongConversion, SizesTheSongForTheLoaderAndMarksALargeOne) {
  SongBytes fm1(1000, 0x90);
  std::copy(kPlainFmHead.begin(), kPlainFmHead.end(), fm1.begin());
  SongBytes ssg1(500, 0x90);
  std::copy(kPlainSsgHead.begin(), kPlainSsgHead.end(), ssg1.begin());
  const SongBytes song = SongBuilder().Stream(kFm1Channel, fm1).Stream(kSsg1Channel, ssg1).Build();
  ConversionSettings settings;
  settings.targets[kFm6].delay = 0;
  // Every prefix counts, built or not: 4 + 4 + 2.
  EXPECT_EQ(Converted(song, settings).convertedSize, 500u + 2 * 1000 + 10);

  const auto magicOf = [](const SongBytes& output) {
    return std::string(output.begin(), output.begin() + 3);
  };
  EXPECT_EQ(magicOf(Converted(song, settings).bytes), "tam");
  // Marked only where the user was asked and said yes: a song above the limit.
  EXPECT_EQ(magicOf(Converted(song, settings, LargeSong::kAccepted).bytes), "tam");
  const SongBytes large = SongOfOutputSize(kLoadableSongSize + 1);
  EXPECT_EQ(magicOf(Converted(large, {}, LargeSong::kAccepted).bytes), "K86");
  const ConvertedSong unconsented = Converted(large);
  EXPECT_EQ(unconsented.verdict, SongVerdict::kTooLarge);
  EXPECT_TRUE(unconsented.bytes.empty());
}

// A stream of exactly length bytes: a head, one-byte commands and the final FF.
SongBytes FilledStream(size_t length, const ChannelHeadBytes& head = kPlainFmHead) {
  SongBytes stream(length, 0x90);
  std::copy(head.begin(), head.end(), stream.begin());
  stream.back() = 0xFF;
  return stream;
}

// Copies of SSG parts are counted as they are, not as if they were FM parts: /T4,5,6 on a song of
// big SSG parts passes the first estimate and not the second.
TEST(SongConversion, SizeEstimatesSeeWhatTheChosenCopiesAdd) {
  SongHeader header;
  for (int channel = kFm1Channel; channel <= kFm3Channel; ++channel) {
    header.SetStreamLength(channel, 100);
  }
  for (int channel = kSsg1Channel; channel <= kSsg3Channel; ++channel) {
    header.SetStreamLength(channel, 5000);
  }
  struct Case {
    std::string channels;  // the /T argument
    uint32_t fmCopies, chosenCopies;
  } cases[] = {
      {"1,2,3", 15600 + 12, 15300 + 300 + 12},
      {"4,5,6", 15600 + 12, 15300 + 15000 + 12},
      {"A,2", 15600 + 12, 15300 + 5100 + 12},  // FM6 copies nothing
      {"1", 15600 + 12, 15300 + 100 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    ConversionSettings settings;
    ApplyChannelList(c.channels, settings);
    const TargetPrefixes prefixes = BuildTargetPrefixes(PlanOf(settings));
    EXPECT_EQ(SizeWithFmCopies(header, prefixes), c.fmCopies);
    EXPECT_EQ(SizeWithChosenCopies(header, PlanOf(settings),
                                   ChooseBuiltTargets(header, PlanOf(settings)), prefixes),
              c.chosenCopies);
  }
  // A target that is not built adds nothing: FM5 has no FM2 to pair with.
  header.SetStreamLength(kFm2Channel, 0);
  ConversionSettings settings;
  ApplyChannelList("4,5,6", settings);
  const ConversionPlan plan = PlanOf(settings);
  EXPECT_EQ(SizeWithChosenCopies(header, plan, ChooseBuiltTargets(header, plan),
                                 BuildTargetPrefixes(plan)),
            15200u + 5000 + 12);
}

TEST(SongConversion, TheLargerEstimateIsTheConvertedSize) {
  const SongBytes song = SongBuilder()
                             .Stream(kFm1Channel, FilledStream(100))
                             .Stream(kFm2Channel, FilledStream(100))
                             .Stream(kFm3Channel, FilledStream(100))
                             .Stream(kSsg1Channel, FilledStream(5000, kPlainSsgHead))
                             .Build();
  ConversionSettings settings;
  EXPECT_EQ(Converted(song, settings).convertedSize, 5000u + 600 + 12);
  ApplyChannelList("4,1,2", settings);
  EXPECT_EQ(Converted(song, settings).convertedSize, 5300u + 5000 + 200 + 12);
}

SongBytes WithLabels(SongBytes stream, int count) {
  for (int id = 0; id < count; ++id) {
    const SongBytes label = LabelCommandBytes(static_cast<uint8_t>(id % 32),
                                              std::array<uint16_t, 6>{10, 10, 10, 10, 10, 10});
    std::copy(label.begin(), label.end(), stream.begin() + 10 + 16 * id);
  }
  return stream;
}

SongBytes Fm1Song(SongBytes fm1) {
  return SongBuilder().Stream(kFm1Channel, std::move(fm1)).Build();
}

struct RefusalCase {
  std::string name;
  SongBytes song;
  SongRefusal refusal;
};

TEST(SongConversion, RefusesWhatItCannotConvertBeforeWritingAnything) {
  const SongBytes plain = Fm1Song(FilledStream(20));
  SongBytes headerCut(plain.begin(), plain.begin() + 62);
  SongBytes fileCut = plain;
  fileCut.pop_back();
  SongBytes commandCut =
      SongBuilder()
          .Stream(kFm1Channel, FilledStream(20))
          .Stream(kSsg2Channel, StreamBuilder(kPlainSsgHead).Command({0x00, 0xFF}))
          .Build();
  SongBytes headCut = SongBuilder()
                          .Stream(kFm1Channel, FilledStream(20))
                          .Stream(kFm3Channel, SongBytes{0x64, 0x0D, 0, 0, 0})
                          .Build();
  const SongBytes wrongCount = Fm1Song(
      StreamBuilder().Label(0, {10, 10, 10, 10, 10, 10, 10, 10, 10}).Command({0xFF}).bytes());

  const RefusalCase cases[] = {
      {"header cut", headerCut, SongRefusal::kHeaderCut},
      {"no FM1", SongBuilder().Stream(kFm2Channel, FilledStream(20)).Build(), SongRefusal::kNoFm1},
      {"file cut", fileCut, SongRefusal::kFileCut},
      {"preamble of 30000",
       SongBuilder()
           .PreambleSizes({29999, 0, 0, 0, 0, 0, 0, 0, 1})
           .Stream(kFm1Channel, FilledStream(20))
           .Build(),
       SongRefusal::kNone},
      {"preamble above 30000",
       SongBuilder()
           .PreambleSizes({30000, 0, 0, 0, 0, 0, 0, 0, 1})
           .Stream(kFm1Channel, FilledStream(20))
           .Build(),
       SongRefusal::kPreambleTooLarge},
      {"SSG stream of 30000",
       SongBuilder()
           .Stream(kFm1Channel, FilledStream(20))
           .Stream(kSsg3Channel, FilledStream(30000, kPlainSsgHead))
           .Build(),
       SongRefusal::kNone},
      {"SSG stream above 30000",
       SongBuilder()
           .Stream(kFm1Channel, FilledStream(20))
           .Stream(kSsg3Channel, FilledStream(30001, kPlainSsgHead))
           .Build(),
       SongRefusal::kStreamTooLarge},
      {"rewritten FM1 of 30000", Fm1Song(WithLabels(FilledStream(29988), 2)), SongRefusal::kNone},
      {"rewritten FM1 above 30000", Fm1Song(WithLabels(FilledStream(29989), 2)),
       SongRefusal::kStreamTooLarge},
      {"target of 30000", Fm1Song(FilledStream(29996)), SongRefusal::kNone},
      {"target above 30000", Fm1Song(FilledStream(29997)), SongRefusal::kStreamTooLarge},
      {"label id 32",
       Fm1Song(StreamBuilder().Label(32, {10, 10, 10, 10, 10, 10}).Command({0xFF}).bytes()),
       SongRefusal::kLabelIdTooLarge},
      {"32 labels", Fm1Song(WithLabels(FilledStream(10 + 16 * 32 + 1), 32)), SongRefusal::kNone},
      {"33 labels", Fm1Song(WithLabels(FilledStream(10 + 16 * 33 + 1), 33)),
       SongRefusal::kTooManyLabels},
      {"entry count differs", wrongCount, SongRefusal::kLabelEntryCountDiffers},
      {"n of 9",
       SongBuilder()
           .Word(0, 5)
           .Word(1, 4)
           .Stream(kFm1Channel,
                   StreamBuilder().Label(0, {10, 10, 10, 10, 10, 10, 10, 10, 10}).Command({0xFF}))
           .Build(),
       SongRefusal::kNone},
      {"n above 9",
       SongBuilder().Word(0, 5).Word(1, 5).Stream(kFm1Channel, FilledStream(20)).Build(),
       SongRefusal::kTooManyLabelEntries},
      {"command cut", commandCut, SongRefusal::kCommandCut},
      {"head cut", headCut, SongRefusal::kCommandCut},
  };
  for (const RefusalCase& c : cases) {
    const ConvertedSong converted = Converted(c.song);
    EXPECT_EQ(converted.refusal, c.refusal) << c.name;
    if (c.refusal != SongRefusal::kNone) {
      EXPECT_TRUE(converted.bytes.empty()) << c.name;
    }
  }
}

// A song of every kind of command on all six channels, labels in FM1 pointing at them; with cut,
// SSG2 ends inside a command.
SongBytes MixedSong(int notes, uint8_t firstVolume, bool cut = false) {
  StreamBuilder fm1;
  fm1.Label(0, {10, 10, 10, 10, 10, 10});
  std::array<StreamBuilder, kSourceChannelCount> others;
  for (int channel = kFm2Channel; channel < kSourceChannelCount; ++channel) {
    others[channel] = StreamBuilder(IsSsgChannel(channel) ? kPlainSsgHead : kPlainFmHead);
  }
  for (int i = 0; i < notes; ++i) {
    const auto value = static_cast<uint8_t>(i);
    for (StreamBuilder* stream :
         {&fm1, &others[1], &others[2], &others[3], &others[4], &others[5]}) {
      stream->Command({value, 0x18}).Command({0x87, static_cast<uint8_t>(firstVolume + i % 8)});
      stream->Command({0x89, value}).Command({0x91, 0xFF, value}).Command({0x86, value});
      stream->Command({0x84, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).Command({0x83, value});
    }
  }
  fm1.Label(1, {20, 24, 28, 32, 36, 10}).Command({0xFF});
  SongBuilder song;
  song.Stream(kFm1Channel, fm1);
  for (int channel = kFm2Channel; channel < kSourceChannelCount; ++channel) {
    const bool cutHere = cut && channel == kSsg2Channel;
    song.Stream(channel,
                others[channel].Command(cutHere ? SongBytes{0x84, 1, 2} : SongBytes{0xFF}));
  }
  return song.Trailing({1, 2, 3}).Build();
}

// The work areas stay with the converter state from song to song: what one song leaves in them
// must not reach the next.
TEST(SongConversion, ConvertsEachSongAsIfAloneWhenTheStateIsReused) {
  ConversionSettings settings;
  settings.targets = {TargetSettings{.source = 1}, TargetSettings{.source = 4},
                      TargetSettings{.source = 3}};
  const SongBytes large = MixedSong(60, 10);
  const SongBytes small = MixedSong(3, 40);
  const SongBytes cut = MixedSong(20, 20, true);
  ConverterState state;
  for (const SongBytes* song : {&large, &cut, &small, &large}) {
    MemoryInputFile input(*song);
    MemoryOutputFile output;
    const SongRefusal refusal =
        ConvertSong(input, PlanOf(settings), state, output, {.convertAgain = true}).refusal;
    const ConvertedSong alone = Converted(*song, settings);
    ASSERT_EQ(refusal, song == &cut ? SongRefusal::kCommandCut : SongRefusal::kNone);
    ASSERT_EQ(alone.refusal, refusal);
    if (refusal != SongRefusal::kNone) continue;
    EXPECT_EQ(Hex(output.bytes()), Hex(alone.bytes));
  }
}

// The one call refuses by the magic before reading further, and converts 86 data or a song above
// the loader's limit only with the consent given for it; what it refuses is not written.
TEST(SongConversion, TheOneCallConvertsWhatItHasConsentFor) {
  const std::string demo = testing::DemoSong();
  const SongBytes cut(demo.begin(), demo.begin() + 40);
  const SongBytes large = SongOfOutputSize(kLoadableSongSize + 1);
  const ConversionPlan plan = PlanOf({});
  struct Case {
    const char* what;
    SongBytes song;
    Consent consent;
    SongVerdict verdict;
  };
  const Case cases[] = {
      {"a song", AsBytes(demo), {}, SongVerdict::kConverted},
      {"no song", AsBytes(WithMagic(demo, "XYZ")), {.convertAgain = true}, SongVerdict::kNotSong},
      {"K86", AsBytes(WithMagic(demo, "K86")), {.convertAgain = true}, SongVerdict::kLarge86},
      {"86 data", AsBytes(WithMagic(demo, "tam")), {}, SongVerdict::kAlready86},
      {"86 data, consented",
       AsBytes(WithMagic(demo, "TaM")),
       {.convertAgain = true},
       SongVerdict::kConverted},
      {"no FM1",
       SongBuilder().Stream(kFm2Channel, FilledStream(20)).Build(),
       {},
       SongVerdict::kNoFm1},
      {"cut", cut, {}, SongVerdict::kDamaged},
      {"large", large, {}, SongVerdict::kTooLarge},
      {"large, consented", large, {.largeSong = LargeSong::kAccepted}, SongVerdict::kConverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ConvertedSong converted = ConvertSong(c.song, plan, c.consent);
    EXPECT_EQ(converted.verdict, c.verdict);
    EXPECT_EQ(converted.bytes.empty(), c.verdict != SongVerdict::kConverted);
  }
}

// A stream that no added channel copies is only checked; a look into the song still finds its
// commands and voices, as it does where the stream is copied.
TEST(SongConversion, ALookFindsTheCommandsOfStreamsThatAreNotCopied) {
  const std::string demo = testing::DemoSong();
  const SongBytes song(demo.begin(), demo.end());
  ConversionSettings copiesSsg;
  copiesSsg.targets = {TargetSettings{.source = 4}, TargetSettings{.source = 5},
                       TargetSettings{.source = 6}};
  ConverterState checkedState, copiedState;
  const ConversionPlan checkedPlan = PlanOf(ConversionSettings{}), copiedPlan = PlanOf(copiesSsg);
  SongConversion checked(checkedPlan, checkedState), copied(copiedPlan, copiedState);
  MemoryInputFile checkedInput(song), copiedInput(song);
  ASSERT_EQ(checked.Prepare(checkedInput, SongKind::kOpnSong), SongRefusal::kNone);
  ASSERT_EQ(copied.Prepare(copiedInput, SongKind::kOpnSong), SongRefusal::kNone);
  for (int channel = kSsg1Channel; channel <= kSsg3Channel; ++channel) {
    EXPECT_GT(copied.CommandCount(channel), 0u);
    EXPECT_EQ(checked.CommandCount(channel), copied.CommandCount(channel)) << channel;
    EXPECT_EQ(checked.SsgVoices(channel), copied.SsgVoices(channel)) << channel;
  }
}

TEST(SongConversion, RefusesToWriteASongItDidNotAccept) {
  ConverterState state;
  const ConversionPlan plan = PlanOf(ConversionSettings{});
  SongConversion conversion(plan, state);
  MemoryInputFile input(Fm1Song(SongBytes(5, 0)));
  MemoryOutputFile output;
  EXPECT_NE(conversion.Prepare(input, SongKind::kOpnSong), SongRefusal::kNone);
  EXPECT_THROW(conversion.Write(input, output, LargeSong::kNo), std::logic_error);
  EXPECT_TRUE(output.bytes().empty());
}

}  // namespace
}  // namespace fmwiden
