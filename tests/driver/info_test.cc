// --info, --json and --json-lines: the built program looks into song files and writes nothing.
// The report of the demo song, output sizes that match what a conversion then writes, and damaged
// or foreign files reported with the exit code their conversion ends with while the run goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "driver/program.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "song/song_format.h"
#include "support/faulty_file_system.h"
#include "support/json.h"
#include "support/run_program.h"
#include "support/scripted_console.h"
#include "support/song_builder.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// Returns a copy of the song with one 16-bit header word replaced, low byte first: 0x1234 is
// stored as 0x34, then 0x12. The word parameter is an index, not a byte offset, so word 3 lands at
// kHeaderOffset + 6 and + 7. The song is taken by value, which leaves the caller's string as it
// was. Nothing checks the range, so the song must be long enough to hold the word.
std::string WithWord(std::string song, int word, uint16_t value) {
  song[kHeaderOffset + 2 * word] = static_cast<char>(value & 0xFF);
  song[kHeaderOffset + 2 * word + 1] = static_cast<char>(value >> 8);
  return song;
}

// Reads back what WithWord stores, but takes a byte offset instead of a word index. The casts to
// uint8_t matter where char is signed: a low byte of 0xFF would otherwise widen to -1 and its set
// bits would swamp the high byte. Bytes 0x34 0x12 give 0x1234. The offset and the byte after it
// must lie inside the string.
uint16_t WordAt(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// --json-lines: one document per line.
std::vector<Json> JsonLines(const std::string& out) {
  // Each line has to parse by itself, so a report spread over several lines does not pass as one.
  // The newline that ends the last report gives no extra empty line from getline, and empty output
  // gives an empty vector, so the size is the number of lines written.
  std::vector<Json> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(ParseJson(line));
  return lines;
}

// --json: one document, the array of the reports.
std::vector<Json> JsonReports(const std::string& out) {
  // The result is returned by value, so the reports outlive the parsed document, which is a
  // temporary here.
  return ParseJson(out).Items();
}

// The report of each file by the file's name (--json).
std::map<std::string, Json> ReportsByName(const std::string& out) {
  std::map<std::string, Json> reports;
  // Each report is taken by value so that it can be moved into the map. The key is read from it
  // first: std::move is only a cast, and the move itself happens inside emplace, after the key
  // string has been built. Files of the same name in different directories would share a key, and
  // emplace would keep the first.
  for (Json report : JsonReports(out)) {
    reports.emplace(fs::path(report["file"].String()).filename().string(), std::move(report));
  }
  return reports;
}

TEST(Info, TheDemoSongIsDescribedAndNothingIsWritten) {
  TempDir dir;
  dir.Write("DEMO.KIV", DemoSong());
  // /R and /A would write a response file and open the editor in a conversion.
  const ProgramResult result = RunIn(dir.path(), {"--info", "DEMO.KIV", "/R", "/A"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // An exact list of the directory, so an output song or a response file left behind by the run
  // fails here.
  EXPECT_EQ(dir.List(), (Names{"DEMO.KIV"}));
  const std::string d = dir.str();
  // The whole text is compared, so a change of wording or spacing in the report has to be made
  // here too. The figures agree with each other: the six input streams add up to 202 of the 294
  // bytes, the nine output streams to 310 of the 402, which leaves 92 bytes outside the streams
  // both times. The growth of 108 bytes is 12 more in FM1 and 96 for FM4 to FM6.
  EXPECT_EQ(result.out,
            d +
                "/DEMO.KIV\n"
                "  kind: OPN song (magic \"KIv\"), 294 bytes\n"
                "  header: n 6, preamble 12 bytes, trailing part 17 bytes\n"
                "  streams: FM1 70, FM2 42, FM3 21, SSG1 23, SSG2 19, SSG3 27\n"
                "  FM1: 16 commands, 2 label commands (ids 0, 1)\n"
                "  FM2: 9 commands\n"
                "  FM3: 6 commands\n"
                "  SSG1: 7 commands, voices 2 (to FM 19), 5 (to FM 214)\n"
                "  SSG2: 5 commands, voices 2 (to FM 19), 4 (to FM 19)\n"
                "  SSG3: 9 commands, voices 0 (to FM 183), 2 (to FM 19)\n"
                "  FM4: FM1, delay 4 (40 ms), detune -4, volume 100 %\n"
                "  FM5: FM2, delay 4 (40 ms), detune -4, volume 100 %\n"
                "  FM6: FM3, delay 4 (40 ms), detune -4, volume 100 %\n"
                "  SSG silenced: none\n"
                "  output: " +
                d +
                "/_EMO.KIV, 402 bytes, magic \"tam\"\n"
                "  output streams: FM1 82, FM2 42, FM3 21, SSG1 23, SSG2 19, SSG3 27, FM4 40, "
                "FM5 33, FM6 23\n"
                "  size question: no (S 347 bytes, S' 347 bytes: estimate 347 bytes; output 402 "
                "bytes; limit 65520)\n"
                "  result: converted\n");
}

TEST(Info, TheOptionsShowInTheReport) {
  TempDir dir;
  dir.Write("DEMO.KIV", DemoSong());
  const ProgramResult result =
      RunIn(dir.path(), {"--info", "--json", "DEMO.KIV", "/TA,5", "/E0,12", "/D3", "/S2-77,30-9"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<Json> lines = JsonReports(result.out);
  ASSERT_EQ(lines.size(), 1u);
  const Json& report = lines[0];

  // The /T and /E lists are taken by position, starting at FM4. A gives FM4 the source SSG1 as
  // extended FM with delay 0, and 5 gives FM5 the source SSG2 with delay 12. The list has no third
  // entry, so FM6 has no source and is not built. The detune is given once, as 3.
  const Json& fm4 = report["targets"]["FM4"];
  EXPECT_EQ(fm4["source"].String(), "SSG1");
  EXPECT_TRUE(fm4["extendedFm"].Boolean());
  EXPECT_EQ(fm4["delay"].Int(), 0);
  EXPECT_EQ(fm4["detune"].Int(), 3);
  EXPECT_EQ(report["targets"]["FM5"]["source"].String(), "SSG2");
  EXPECT_EQ(report["targets"]["FM5"]["delay"].Int(), 12);
  EXPECT_TRUE(report["targets"]["FM6"]["source"].IsNull());
  EXPECT_FALSE(report["targets"]["FM6"]["built"].Boolean());
  // Only the source named by a letter is silenced. SSG2, named by the digit 5, is copied and stays
  // out of the list. The silenced SSG1 is 11 bytes long in the output, against 23 in the song
  // itself.
  ASSERT_EQ(report["silenced"].Items().size(), 1u);
  EXPECT_EQ(report["silenced"][0].String(), "SSG1");
  EXPECT_EQ(report["output"]["streams"]["SSG1"].Int(), 11);

  // Voice 2 is mapped by /S; the map's entry 21 holds /S30's voice for every voice from 21 on.
  const Json& voices = report["channels"]["SSG1"]["voices"];
  // SSG1 uses voices 2 and 5. Voice 2 takes 77 from /S2-77, and as it is below 21 it has a map
  // entry of its own, so sharedEntry is false although /S30-9 is given as well.
  ASSERT_EQ(voices.Items().size(), 2u);
  EXPECT_EQ(voices[0]["voice"].Int(), 2);
  EXPECT_EQ(voices[0]["fmVoice"].Int(), 77);
  EXPECT_FALSE(voices[0]["sharedEntry"].Boolean());
  EXPECT_EQ(report["channels"]["FM1"]["labelCount"].Int(), 2);
  EXPECT_EQ(report["channels"]["FM1"]["labelIds"][1].Int(), 1);
}

TEST(Info, TheReportedOutputIsTheFileAConversionWrites) {
  struct Case {
    const char* what;
    std::string song;
    std::vector<std::string> options;
    // An empty string also says that no question is expected: the report's list of questions must
    // be empty exactly when this is.
    std::string answers;  // for the conversion's questions
    const char* outputName;
  };
  const Case cases[] = {
      {"defaults", DemoSong(), {}, "", "_ONG.KIV"},
      {"SSG sources, delays, volumes",
       DemoSong(),
       {"/TA,5,C", "/E0,30", "/V250,20"},
       "",
       "_ONG.KIV"},
      {"one target", DemoSong(), {"/T2", "/C"}, "", "SONG.K86"},
      {"above the size limit, accepted", AsText(SongOfConvertedSize(65521)), {}, "y", "_ONG.KIV"},
      {"already 86 data, accepted", WithMagic(DemoSong(), "TaM"), {}, "y", "_ONG.KIV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", c.song);
    std::vector<std::string> arguments = {"--json", "SONG.KIV"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult info = RunIn(dir.path(), arguments);
    // These are ASSERTs because the code below indexes the first report and compares it with a
    // written file; going on without either would only add misleading failures.
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::vector<Json> reports = JsonReports(info.out);
    ASSERT_EQ(reports.size(), 1u);
    const Json& report = reports[0];
    EXPECT_EQ(report["result"].String(), "converted");
    EXPECT_EQ(report["questions"].Items().empty(), c.answers.empty());

    // The report option was put first so that it can be dropped here. The conversion then gets the
    // same song name and options as the look did, which is what makes the two comparable.
    arguments.erase(arguments.begin());
    // The name is qualified in full because a TEST body is a member of a class derived from
    // gtest's Test, where a bare Run would find Test::Run first. RunIn is not used here since the
    // answers have to reach the program's input.
    const ProgramResult conversion = fmwiden::testing::Run(
        {.arguments = arguments, .directory = dir.path(), .input = c.answers});
    ASSERT_EQ(conversion.exitCode, 0) << conversion.out << conversion.err;
    const std::string written = dir.Read(c.outputName);
    const Json& output = report["output"];
    EXPECT_EQ(output["file"].String(), (dir / c.outputName).string());
    // The size is checked in two places of the report, the output and the size check, against the
    // length of the file really written.
    EXPECT_EQ(output["size"].Int(), static_cast<int64_t>(written.size()));
    EXPECT_EQ(report["sizeCheck"]["output"].Int(), static_cast<int64_t>(written.size()));
    EXPECT_EQ(output["magic"].String(), written.substr(0, kMagicSize));
    for (int channel = 0; channel < kOutputChannelCount; ++channel) {
      // The stream lengths are read from the written file's own header, one word of two bytes per
      // channel from kFirstLengthWord on, so the report is held against the file and not against
      // another calculation.
      EXPECT_EQ(output["streams"][std::string(ChannelName(channel))].Int(),
                WordAt(written, kHeaderOffset + 2 * (kFirstLengthWord + channel)))
          << ChannelName(channel);
    }
    EXPECT_EQ(report["size"].Int(), static_cast<int64_t>(c.song.size()));
  }
}

// The size question names what asks it: S, S' or the output file, each above 65520 bytes.
TEST(Info, TheSizeCheckSaysWhatAsks) {
  struct Case {
    const char* what;
    SongBytes song;
    std::vector<std::string> options;
    // The names used in the JSON report, in the order it lists them; the vectors are compared
    // whole, so the order counts. The text line has its own words for them, such as S' for
    // sChosen.
    std::vector<std::string> askedBy;
    const char* line;  // the end of the text report's line
  };
  // The limit itself is still allowed: 65520 asks nothing and 65521 asks. In the first two rows
  // the estimates stay near 65400, so the output alone decides. In the /T4 rows S stays at 65520
  // or 65521 while S' drops to about half, which shows that S does not follow the chosen targets,
  // and that S can ask even when the output is only 32893 bytes.
  const Case cases[] = {
      {"nothing",
       SongOfOutputSize(65520),
       {},
       {},
       "no (S 65399 bytes, S' 65399 bytes: estimate 65399 bytes; output 65520 bytes; limit 65520)"},
      {"the output",
       SongOfOutputSize(65521),
       {},
       {"output"},
       "yes, asked by the output (S 65400 bytes, S' 65400 bytes: estimate 65400 bytes; output "
       "65521 bytes; limit 65520)"},
      // FM4 copies the small SSG1 alone: the output is half of what S takes FM to double. At the
      // limit S asks nothing.
      {"S at the limit",
       SongOfConvertedSize(65520),
       {"/T4"},
       {},
       "no (S 65520 bytes, S' 32781 bytes: estimate 65520 bytes; output 32891 bytes; limit "
       "65520)"},
      {"S",
       SongOfConvertedSize(65521),
       {"/T4"},
       {"s"},
       "yes, asked by S (S 65521 bytes, S' 32783 bytes: estimate 65521 bytes; output 32893 "
       "bytes; limit 65520)"},
      {"all three",
       SongOfConvertedSize(65521),
       {},
       {"s", "sChosen", "output"},
       "yes, asked by S, S', the output (S 65521 bytes, S' 65521 bytes: estimate 65521 bytes; "
       "output 65624 bytes; limit 65520)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SONG.KIV", AsText(c.song));
    std::vector<std::string> arguments = {"--json", "SONG.KIV"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult json = RunIn(dir.path(), arguments);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<Json> reports = JsonReports(json.out);
    ASSERT_EQ(reports.size(), 1u);
    const Json& check = reports[0]["sizeCheck"];
    std::vector<std::string> askedBy;
    for (const Json& asker : check["askedBy"].Items()) askedBy.push_back(asker.String());
    EXPECT_EQ(askedBy, c.askedBy);
    EXPECT_EQ(check["question"].Boolean(), !c.askedBy.empty());
    EXPECT_EQ(check["output"].Int(), reports[0]["output"]["size"].Int());

    // Only the format option is replaced, so the text report describes the same song with the same
    // options as the JSON one above.
    arguments[0] = "--info";
    const ProgramResult text = RunIn(dir.path(), arguments);
    // The newline at the end of the searched text makes the line end there, so anything added
    // after the expected words is noticed.
    EXPECT_NE(text.out.find(std::string("  size question: ") + c.line + "\n"), std::string::npos)
        << text.out;
  }
}

struct Damaged {
  const char* name;
  std::string bytes;
  const char* kind;  // nullptr: not read
  int exitCode;
  // A part of the expected reason, searched for in the report. It is empty for the song that
  // converts, whose reason must be null.
  const char* reason;
  bool header;  // the header was read
};

std::vector<Damaged> DamagedSongs() {
  const std::string demo = DemoSong();
  StreamBuilder bigLabel;
  // Ids up to 31 are accepted, so 40 is refused.
  bigLabel.Label(40, {10, 10, 10, 10, 10, 10}).Command({0xFF});
  // A stream that ends inside a command: FM2 holds the first 3 bytes of a 13-byte command.
  StreamBuilder cutCommand;
  cutCommand.Command({0x84, 0x01, 0x02});
  // Each row is meant to end at a different point. HEADCUT.KIV stops at 40 bytes, inside the
  // header, while SHORT.KIV at 200 bytes still has all of it. _SELF.KIV is a sound song whose
  // output name, made by putting an underscore in place of the first character, is its own name;
  // it is refused before its header is read. The quotes in the last name have to be escaped in the
  // JSON, and that song must still convert.
  return {
      {"TEXT.KIV", "plain words, no song", "not a song", 1, "not a KIV song file", false},
      {"EMPTY.KIV", "", "not a song", 1, "not a KIV song file", false},
      {"LARGE86.KIV", WithMagic(demo, "K86"), "size-limit 86 data", 4, "makes no sense", false},
      {"OPNA.KIV", WithMagic(demo, "tam"), "already 86 data", 3, "answered N", true},
      {"HEADCUT.KIV", demo.substr(0, 40), "OPN song", 1, "header is cut short", false},
      {"NOFM1.KIV", WithWord(demo, kFirstLengthWord, 0), "OPN song", 5, "does not use FM1", true},
      {"SHORT.KIV", demo.substr(0, 200), "OPN song", 1, "shorter than its header says", true},
      {"LABEL40.KIV", AsText(SongBuilder().Stream(kFm1Channel, bigLabel).Build()), "OPN song", 1,
       "label id is 32 or more", true},
      {"CUT.KIV",
       AsText(SongBuilder()
                  .Stream(kFm1Channel, FilledStream(12))
                  .Stream(kFm2Channel, cutCommand)
                  .Build()),
       "OPN song", 1, "ends inside a command", true},
      {"BIG.KIV", AsText(SongOfConvertedSize(65521)), "OPN song", 2, "exceed 65520 bytes", true},
      {"_SELF.KIV", demo, "OPN song", 8, "would be the input file itself", false},
      {"say \"hi\".KIV", demo, "OPN song", 0, "", true},
  };
}

TEST(Info, DamagedAndForeignFilesAreReportedWithTheExitCodeOfTheirConversion) {
  TempDir dir;
  const std::vector<Damaged> songs = DamagedSongs();
  for (const Damaged& song : songs) dir.Write(song.name, song.bytes);

  // With /NM the questions count as answered with N, so OPNA.KIV and BIG.KIV are reported as not
  // converted, with codes 3 and 2. Without it such songs are reported as converted, with the
  // question listed.
  const ProgramResult result = RunIn(dir.path(), {"--json", "*", "/NM"});
  EXPECT_EQ(result.exitCode, 0) << result.err;  // every file could be read
  EXPECT_EQ(result.err, "");
  const std::map<std::string, Json> reports = ReportsByName(result.out);
  ASSERT_EQ(reports.size(), songs.size()) << result.out;
  // The number of files is unchanged, so the look wrote no output even for the song that converts.
  EXPECT_EQ(dir.List().size(), songs.size());

  for (const Damaged& song : songs) {
    SCOPED_TRACE(song.name);
    // The map is const, so at() is used: a song without a report throws and fails the test.
    const Json& report = reports.at(song.name);
    EXPECT_EQ(report["kind"].String(), song.kind);
    EXPECT_EQ(report["size"].Int(), static_cast<int64_t>(song.bytes.size()));
    EXPECT_EQ(report["exitCode"].Int(), song.exitCode);
    EXPECT_EQ(report["header"].IsNull(), !song.header);
    if (song.exitCode == 0) {
      EXPECT_EQ(report["result"].String(), "converted");
      EXPECT_TRUE(report["reason"].IsNull());
    } else {
      EXPECT_EQ(report["result"].String(), "not converted");
      EXPECT_NE(report["reason"].String().find(song.reason), std::string::npos)
          << report["reason"].String();
      EXPECT_TRUE(report["output"].IsNull());
    }

    // The conversion of the file alone, with the same options, ends as the report says.
    TempDir alone;
    // A directory for each song keeps the files written by one conversion away from the next, and
    // leaves dir unchanged for the --info run further down.
    alone.Write(song.name, song.bytes);
    const ProgramResult conversion = RunIn(alone.path(), {song.name, "/NM"});
    EXPECT_EQ(conversion.exitCode, song.exitCode) << conversion.err;
  }
  // A length of 0 for FM1 is still a readable header, so it is shown although the song is refused.
  // SHORT.KIV has no trailing part to show: its header promises 202 bytes of streams, more than
  // the 200 bytes of the whole file.
  EXPECT_EQ(reports.at("NOFM1.KIV")["header"]["streams"]["FM1"].Int(), 0);
  EXPECT_TRUE(reports.at("SHORT.KIV")["header"]["trailing"].IsNull());
  EXPECT_TRUE(reports.at("BIG.KIV")["sizeCheck"]["question"].Boolean());
  EXPECT_EQ(reports.at("BIG.KIV")["sizeCheck"]["s"].Int(), 65521);

  // The text form: a report per file, an empty line between them, each ending with its result.
  const ProgramResult text = RunIn(dir.path(), {"--info", "*", "/NM"});
  EXPECT_EQ(text.exitCode, 0);
  std::map<std::string, std::string> lastLines;
  // Empty lines stand between the reports but not after the last one. The added newline gives the
  // last report its empty line too, so the loop below stores it like the others.
  std::istringstream blocks(text.out + "\n");
  std::string file, line, last;
  while (std::getline(blocks, line)) {
    // An empty line closes a report: the line before it, kept in last, is stored under the file
    // name from the report's first line. Clearing file marks that the next line opens a new
    // report. This holds only as long as no report has an empty line inside it.
    if (line.empty()) {
      lastLines[fs::path(file).filename().string()] = last;
      file.clear();
    } else if (file.empty()) {
      file = line;
    }
    last = line;
  }
  ASSERT_EQ(lastLines.size(), songs.size()) << text.out;
  for (const Damaged& song : songs) {
    // A song missing from the map gives an empty string here, which then fails the comparison.
    const std::string& result = lastLines[song.name];
    if (song.exitCode == 0) {
      EXPECT_EQ(result, "  result: converted") << song.name;
    } else {
      // The text must carry the JSON report's reason in full, where the JSON was only searched for
      // a part of it.
      EXPECT_EQ(result, "  result: not converted, exit code " + std::to_string(song.exitCode) +
                            ": " + reports.at(song.name)["reason"].String())
          << song.name;
    }
  }
}

TEST(Info, EveryFileNamedIsReportedAndAnOutputTakenEarlierInTheRunIsRefusedAsInAConversion) {
  TempDir dir;
  dir.Write("X1.KIV", DemoSong());
  dir.Write("Y1.KIV", DemoSong());
  // Y1 and Y1.KIV name the same file, since a name without an extension gets .KIV, so three
  // arguments give two reports. They come in the order of the arguments, not of the alphabet. Both
  // songs would be written to _1.KIV: Y1 comes first and gets the name, and X1 is refused,
  // although the look has written nothing.
  const ProgramResult result = RunIn(dir.path(), {"--json-lines", "Y1", "X1", "Y1.KIV"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<Json> reports = JsonLines(result.out);
  ASSERT_EQ(reports.size(), 2u) << result.out;
  EXPECT_EQ(reports[0]["file"].String(), (dir / "Y1.KIV").string());
  EXPECT_EQ(reports[0]["result"].String(), "converted");
  EXPECT_EQ(reports[1]["file"].String(), (dir / "X1.KIV").string());
  EXPECT_EQ(reports[1]["exitCode"].Int(), kExitFileError);
  EXPECT_NE(reports[1]["reason"].String().find("was already written from"), std::string::npos);

  // The conversion bears the report out: it ends with the same code as X1's report, and one output
  // stands beside the two songs.
  const ProgramResult conversion = RunIn(dir.path(), {"Y1", "X1", "/NM", "/P"});
  EXPECT_EQ(conversion.exitCode, kExitFileError);
  EXPECT_EQ(dir.List(), (Names{"X1.KIV", "Y1.KIV", "_1.KIV"}));
}

TEST(Info, AFileThatCannotBeReadIsReportedAndTheRunGoesOnToEndWith8) {
  TempDir dir;
  dir.Write("A.KIV", DemoSong());
  dir.Write("B.KIV", DemoSong());
  // This test calls RunProgram inside the test process instead of starting the built program,
  // because the read error has to be put in through the services. The real file system is declared
  // before the faulty one built on it, and so is destroyed after it.
  const std::unique_ptr<FileSystem> real = MakeFileSystem(Charset::kUtf8);
  FaultyFileSystem files(*real);
  files.FailReadingFrom("A.KIV", 100);
  ScriptedConsole console;
  ScriptedKeyboard keyboard;
  std::ostringstream diagnostics;
  std::ostringstream out;
  Services services{console, keyboard, files, diagnostics, Charset::kUtf8};

  // The full path is needed because the test process does not run in the temporary directory, as a
  // program started by RunIn does. A file that cannot be read makes the whole run end with the
  // file error, while files that are read but refused leave the exit code at 0.
  EXPECT_EQ(RunProgram({"--json", (dir / "*").string()}, {}, out, services), kExitFileError);
  const std::vector<Json> reports = JsonReports(out.str());
  ASSERT_EQ(reports.size(), 2u) << out.str();
  EXPECT_EQ(reports[0]["file"].String(), (dir / "A.KIV").string());
  EXPECT_EQ(reports[0]["result"].String(), "unreadable");
  EXPECT_EQ(reports[0]["exitCode"].Int(), kExitFileError);
  // The expected text comes from strerror because the system's wording for EIO differs between
  // platforms.
  EXPECT_EQ(reports[0]["reason"].String(), std::strerror(EIO));
  EXPECT_EQ(reports[1]["result"].String(), "converted");
  // A report shows nothing on the console and leaves every file as it was.
  EXPECT_EQ(console.transcript(), "");
  EXPECT_EQ(dir.List(), (Names{"A.KIV", "B.KIV"}));
}

// --json is one document for one file and for several, an array that a strict reader takes whole;
// --json-lines holds the same reports, one a line. A run that finds nothing is still a document.
TEST(Info, JsonIsOneDocumentAndJsonLinesOneReportALine) {
  TempDir dir;
  dir.Write("A.KIV", DemoSong());
  // A file that is no song still gets its report, so the pattern must give two.
  dir.Write("B.KIV", "not a song");
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"A.KIV"}, std::vector<std::string>{"*.KIV"}}) {
    SCOPED_TRACE(names[0]);
    std::vector<std::string> arguments = names;
    arguments.push_back("--json");
    const ProgramResult document = RunIn(dir.path(), arguments);
    EXPECT_EQ(document.exitCode, 0) << document.err;
    const std::vector<Json> reports = JsonReports(document.out);
    // The option was added last so that it can be swapped in place, and both runs see the same
    // names.
    arguments.back() = "--json-lines";
    const ProgramResult lines = RunIn(dir.path(), arguments);
    const std::vector<Json> lineReports = JsonLines(lines.out);
    ASSERT_EQ(reports.size(), names[0] == "A.KIV" ? 1u : 2u) << document.out;
    ASSERT_EQ(lineReports.size(), reports.size()) << lines.out;
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i]["file"].String(), lineReports[i]["file"].String());
      EXPECT_EQ(reports[i]["result"].String(), lineReports[i]["result"].String());
    }
  }
  // The output must still parse as an array, now an empty one, while the exit code says that
  // nothing matched.
  const ProgramResult nothing = RunIn(dir.path(), {"--json", "NOTHING"});
  EXPECT_EQ(nothing.exitCode, kExitNoMatch);
  EXPECT_TRUE(JsonReports(nothing.out).empty());
  EXPECT_EQ(dir.List(), (Names{"A.KIV", "B.KIV"}));
}

// A JSON form holds wherever it stands beside --info, as every long option does.
TEST(Info, AJsonFormatHoldsWhereverInfoStands) {
  TempDir dir;
  dir.Write("A.KIV", DemoSong());
  // These two runs without --info are the reference. The cases below must give the same output
  // byte for byte, in the same directory so that the paths agree.
  const std::string document = RunIn(dir.path(), {"A.KIV", "--json"}).out;
  const std::string lines = RunIn(dir.path(), {"A.KIV", "--json-lines"}).out;
  ASSERT_EQ(JsonReports(document).size(), 1u);
  ASSERT_EQ(JsonLines(lines).size(), 1u);
  const struct {
    std::vector<std::string> arguments;
    // Refers to one of the two strings above, which outlive the array. If the last option simply
    // won, the cases that put --info after a JSON form would give the text report and fail.
    const std::string& out;
  } cases[] = {
      {{"--info", "--json", "A.KIV"}, document},
      {{"--json", "--info", "A.KIV"}, document},
      {{"A.KIV", "--info", "/P", "--json"}, document},
      {{"--json-lines", "--info", "A.KIV"}, lines},
      {{"A.KIV", "--json-lines", "/P", "--info"}, lines},
  };
  for (const auto& c : cases) {
    const ProgramResult result = RunIn(dir.path(), c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(result.out, c.out) << c.arguments[0] << " " << c.arguments[1];
  }
}

// A bad /O ends a look as it ends a conversion, with 7, but said on standard error alone.
TEST(Info, ABadOutputDirectoryEndsTheLookWith7AndALine) {
  TempDir dir;
  dir.Write("A.KIV", DemoSong());
  const ProgramResult result = RunIn(dir.path(), {"--info", "A.KIV", "/Ono/such/dir"});
  EXPECT_EQ(result.exitCode, kExitBadOutputDir);
  // A.KIV is a good song, yet no report of it appears: the directory is checked before any report
  // is written.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "fmwiden: /Ono/such/dir: no such directory\n");
}

TEST(Info, NoMatchingFileIsSaidOnStandardErrorWithExitCode6) {
  TempDir dir;
  const ProgramResult result = RunIn(dir.path(), {"--info", "NOTHING"});
  EXPECT_EQ(result.exitCode, kExitNoMatch);
  EXPECT_EQ(result.out, "");
  // The message shows the name as it was searched for, with .KIV added. Standard output stays
  // empty here, unlike with --json, which still writes its empty array.
  EXPECT_EQ(result.err, "fmwiden: no file matches NOTHING.KIV\n");
}

}  // namespace
}  // namespace fmwiden::testing
