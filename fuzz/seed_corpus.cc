// Writes the seed corpus of the fuzz targets: songs made like the test fixtures and the demo
// song, each behind the settings bytes that the conversion target reads first, and option
// tokens, response files, paths and keyboard bytes like those of the tests.
//
//   build-fuzz/fuzz/seed_corpus fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings/conversion_settings.h"
#include "settings/response_file.h"
#include "support/converted_song.h"
#include "support/song_builder.h"
#include "support/song_bytes.h"

namespace fmwiden {
namespace {

namespace fs = std::filesystem;

void WriteSeed(const fs::path& directory, const std::string& name, std::string_view bytes) {
  fs::create_directories(directory);
  std::ofstream file(directory / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + (directory / name).string());
}

// The settings bytes of the conversion target: per target its choice (0 none, 1-6 the source,
// 7-9 SSG1-SSG3 killed), delay, detune and volume; the flags (bit 0 /C, 1 ask about 86 data,
// 2 messages, 3 a batch, 4 pauses, 5-7 SSG parts silenced); then bit 0 a voice map follows,
// bits 1-2 the input's name, bit 3 the output directory; then the answers, two bits each.
struct SeedSettings {
  uint8_t choices[3] = {1, 2, 3};
  uint8_t delays[3] = {4, 4, 4};
  int8_t detunes[3] = {-4, -4, -4};
  uint8_t volumes[3] = {100, 100, 100};
  uint8_t flags = 0x06;
  uint8_t more = 0;
  uint8_t answers = 0;  // Y to every question

  std::string Bytes() const {
    std::string bytes;
    for (int t = 0; t < 3; ++t) {
      bytes += static_cast<char>(choices[t]);
      bytes += static_cast<char>(delays[t]);
      bytes += static_cast<char>(detunes[t]);
      bytes += static_cast<char>(volumes[t]);
    }
    bytes += static_cast<char>(flags);
    bytes += static_cast<char>(more);
    bytes += static_cast<char>(answers);
    return bytes;
  }
};

SongBytes LabelledSong() {
  StreamBuilder fm1;
  fm1.Label(0, {44, 10, 10, 10, 10, 10})
      .Command({0x00, 0x30})
      .Label(1, {26, 12, 26, 12, 10, 10})
      .Command({0x89, 0x02})
      .Command({0x83, 0x10})
      .Command({0x87, 0x64})
      .Command({0xFF});
  StreamBuilder fm2;
  fm2.Command({0x00, 0x18}).Command({0x91, 0x20}).Command({0xFF});
  StreamBuilder fm3;
  fm3.Command({0x84, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
      .Command({0x01, 0xFF, 0x05})
      .Command({0xFF});
  StreamBuilder ssg1(kPlainSsgHead);
  ssg1.Command({0x86, 0x02}).Command({0x00, 0x20}).Command({0xFF});
  StreamBuilder ssg2(kPlainSsgHead);
  ssg2.Command({0xFF});
  StreamBuilder ssg3(kPlainSsgHead);
  ssg3.Command({0x87, 0x0A}).Command({0x8C, 1, 2, 3, 4, 0xFF, 7}).Command({0xFF});
  return SongBuilder()
      .PreambleSizes({3, 0, 2, 0, 0, 0, 0, 0, 1})
      .Stream(kFm1Channel, fm1)
      .Stream(kFm2Channel, fm2)
      .Stream(kFm3Channel, fm3)
      .Stream(kSsg1Channel, ssg1)
      .Stream(kSsg2Channel, ssg2)
      .Stream(kSsg3Channel, ssg3)
      .Trailing({0xAA, 0xBB, 0xCC})
      .Build();
}

// A damaged song: the label ids are not 0, 1, 2, ... in the order of the commands.
SongBytes LabelsOutOfOrderSong() {
  StreamBuilder fm1;
  fm1.Label(1, {44, 10, 10, 10, 10, 10})
      .Command({0x00, 0x30})
      .Label(1, {26, 10, 10, 10, 10, 10})
      .Command({0x89, 0x02})
      .Command({0x87, 0x64})
      .Command({0xFF});
  return SongBuilder().Stream(kFm1Channel, fm1).Build();
}

SongBytes SsgSourceSong() {
  StreamBuilder fm1;
  fm1.Label(0, {26, 0, 0, 18, 0, 0})
      .Command({0x00, 0x30})
      .Label(1, {44, 0, 0, 20, 0, 0})
      .Command({0x00, 0x40})
      .Command({0xFF});
  StreamBuilder ssg1({0x0F, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xFF});
  ssg1.Command({0x86, 0x05})
      .Command({0x87, 0x08})
      .Command({0x89, 0x7F})
      .Command({0x86, 0x30})
      .Command({0x88, 0x01})
      .Command({0x00, 0x10})
      .Command({0xFF});
  return SongBuilder().Stream(kFm1Channel, fm1).Stream(kSsg1Channel, ssg1).Build();
}

SongBytes FewEntriesSong() {
  StreamBuilder fm1;
  fm1.Label(0, {16}).Command({0x00, 0x30}).Command({0xFF});
  StreamBuilder fm2;
  fm2.Command({0xFF});
  return SongBuilder()
      .Word(0, 1)
      .Word(1, 0)
      .Stream(kFm1Channel, fm1)
      .Stream(kFm2Channel, fm2)
      .Build();
}

SongBytes ReadSong(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return SongBytes(std::istreambuf_iterator<char>(file), {});
}

void WriteSongSeeds(const fs::path& directory, const fs::path& demoPath) {
  const SongBytes demo = ReadSong(demoPath);
  const SeedSettings defaults;
  WriteSeed(directory, "demo-defaults", defaults.Bytes() + AsText(demo));

  SeedSettings killed;
  killed.choices[0] = 7;  // SSG1 killed into FM4
  killed.choices[1] = 5;
  killed.choices[2] = 0;
  killed.delays[0] = 0;
  killed.volumes[1] = 250;
  killed.more = 0x01 | 0x08;  // a voice map follows; output to /out
  std::string voiceMap;
  for (int v = 0; v < kVoiceMapSize; ++v) voiceMap += static_cast<char>(v * 11);
  WriteSeed(directory, "demo-killed-voices", killed.Bytes() + voiceMap + AsText(demo));

  WriteSeed(directory, "labels-defaults", defaults.Bytes() + AsText(LabelledSong()));
  SeedSettings changed = defaults;
  changed.flags = 0x01 | 0x04 | 0x08 | 0x10;  // /C in a batch with pauses
  changed.answers = 0x0E;                     // N, then RETURN
  WriteSeed(directory, "labels-batch", changed.Bytes() + AsText(LabelledSong()));

  SeedSettings fromSsg;
  fromSsg.choices[0] = 4;
  fromSsg.choices[1] = 0;
  fromSsg.delays[0] = 40;
  fromSsg.detunes[0] = 1;
  fromSsg.volumes[0] = 50;
  fromSsg.flags = 0x06 | 0x20;  // SSG1 silenced as well
  WriteSeed(directory, "ssg-source", fromSsg.Bytes() + AsText(SsgSourceSong()));
  WriteSeed(directory, "few-entries", defaults.Bytes() + AsText(FewEntriesSong()));
  WriteSeed(directory, "labels-out-of-order", defaults.Bytes() + AsText(LabelsOutOfOrderSong()));

  // Already converted, large, refused and damaged songs.
  SongBytes converted = ConvertedBytes(LabelledSong());
  WriteSeed(directory, "converted-again", defaults.Bytes() + AsText(converted));
  converted[0] = 'K', converted[1] = '8', converted[2] = '6';
  WriteSeed(directory, "large-86", defaults.Bytes() + AsText(converted));
  WriteSeed(directory, "not-a-song", defaults.Bytes() + "MZ\x90");
  WriteSeed(directory, "header-cut", defaults.Bytes() + AsText(LabelledSong()).substr(0, 40));
  SeedSettings ownName = defaults;
  ownName.more = 0x02;  // _ONG.KIV converted into its own directory
  WriteSeed(directory, "own-name", ownName.Bytes() + AsText(LabelledSong()));
}

void WriteOptionSeeds(const fs::path& directory) {
  WriteSeed(directory, "lists", "/D3\n/D5,-2\n-d-3\n/E10,20\n/V80,,60\n/V1,2,3,4\n/D200\n");
  WriteSeed(directory, "channels", "/T1,2,B\n/T456\n/TA\n/T1\n/T,2,3\n/T9\n/t1234\n");
  WriteSeed(directory, "voices", "/S30-7\n/S1-2,-5\n/S5\n/S1-\n/S256-3,4-5-6\n");
  WriteSeed(directory, "flags", "/RX\n/A\n/C\n/P\n/Q\n/X\n/NM\n/Nx\n/\n-\n");
  WriteSeed(directory, "directories", "/Oout\n/O/music/songs/\n-o..\\OUT\\\n/Oplain\n");
  WriteSeed(directory, "response", "/@R\n/@\n/@nothing.txt\n/V7\n");
  WriteSeed(directory, "ends", "/V9\n/!\n");
  WriteSeed(directory, "usage", "/?\n");
}

void WriteResponseSeeds(const fs::path& directory) {
  ConversionSettings settings;
  const std::string written = ResponseFileText("SONG", ".KIV", settings);
  WriteSeed(directory, "written", std::string(1, '\x04') + written);
  settings.targets[kFm4] = {
      .volume = 44, .detune = -128, .delay = 99, .source = 6, .extendedFm = true};
  settings.targets[kFm6].source = kNoSource;
  WriteSeed(directory, "written-changed",
            std::string(1, '\x04') + ResponseFileText("LONGNAME", ".K86", settings));
  WriteSeed(directory, "line-format",
            std::string("\x00", 1) + "a\tb   c\t \td\rx\ny\r\nz\n;comment /V9\n ;/V8\n" +
                std::string(120, ' ') + "/V50 /E9\n/T1\x1a/V1");
  WriteSeed(directory, "self", std::string(1, '\x04') + "/V1 /@R /E+1");
  // Once read 32^8 times over: the depth alone did not bound the files read.
  std::string fanOut(1, '\x04');
  for (int k = 0; k < 32; ++k) fanOut += "/@R\r\n";
  WriteSeed(directory, "self-in-every-token", fanOut);
  WriteSeed(directory, "each-other",
            std::string(1, '\x06') + "/@S /V2" + std::string(1, '\0') + "/@R /@R /D-3");
  WriteSeed(directory, "options", std::string(1, '\x04') + "/oout /c /R\r\n/NM song.kiv /!");
  WriteSeed(directory, "sjis", std::string(1, '\x01') + "/Sa-b \x83\x5c\x83\x93.KIV /e3");
}

void WritePathSeeds(const fs::path& directory) {
  // Charset and current directory, column, row and attribute, then the text.
  const std::string utf8 = std::string("\x02\x00\x00\xE1", 4);
  const std::string sjis = std::string("\x05\x1B\x02\xC1", 4);
  WriteSeed(directory, "drive-relative", utf8 + "a:song.kiv");
  WriteSeed(directory, "dots", utf8 + "C:\\A\\B\\..\\C\\.\\D\\..\\..\\..\\..\\X");
  WriteSeed(directory, "trailing", utf8 + "../x/./y/");
  WriteSeed(directory, "long-name", utf8 + "C:\\DIR\\VERYLONGNAME.KIVX");
  WriteSeed(directory, "sjis-backslash", sjis + "\x83\x5c\\\x83\x5c.KIV");
  WriteSeed(directory, "arrow",
            sjis +
                "SSG\x81\xa8"
                "FM");
  WriteSeed(directory, "wraps",
            std::string("\x00\x4F\x18\xA1", 4) + std::string(60, 'x') + "\x95\xcf");
  WriteSeed(directory, "lone-lead", sjis + "ab\x95");
}

// Choices (bit 0 a pipe, bit 1 pauses between reads) and the seed of the reads' lengths, then the
// keys as a terminal and a script send them.
void WriteKeySeeds(const fs::path& directory) {
  WriteSeed(
      directory, "cursor-keys",
      std::string("\x02\x07", 2) + "\x1b[A\x1b[B\x1bOC\x1bOD\x1b[1;5C\x1b[1;2A\x1b[5~\x1b[6;5~");
  WriteSeed(directory, "lone-escapes",
            std::string("\x02\x03", 2) + "\x1b\x1b\x1b[\x1bx\x1b[[A\x1b\r");
  WriteSeed(directory, "answers", std::string("\x01\x00", 2) + "y\r\nN\n\n+ -\x0c\x03");
  WriteSeed(directory, "characters",
            std::string("\x00\x05", 2) + "\xc3\xa9\x83\x41\xe3\x81\x82\r\n");
  WriteSeed(directory, "runaway",
            std::string("\x02\x09", 2) + "\x1b[" + std::string(40, '1') + "A");
}

}  // namespace
}  // namespace fmwiden

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seed_corpus CORPUS_DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  try {
    fmwiden::WriteSongSeeds(corpus / "convert_song", FMWIDEN_SOURCE_DIR "/examples/DEMO.KIV");
    fmwiden::WriteOptionSeeds(corpus / "option_parser");
    fmwiden::WriteResponseSeeds(corpus / "response_file");
    fmwiden::WritePathSeeds(corpus / "path_text");
    fmwiden::WriteKeySeeds(corpus / "key_decoder");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "seed_corpus: %s\n", error.what());
    return 1;
  }
  return 0;
}
