// One song file converted in-process on files held in memory: the names, every message as the
// console receives it, the questions and their answers, refusals, file errors and batch behaviour.
#include "driver/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "platform/memory/memory_file_system.h"
#include "song/song_conversion.h"
#include "support/converted_song.h"
#include "support/expected_texts.h"
#include "support/faulty_file_system.h"
#include "support/scripted_console.h"
#include "support/song_builder.h"
#include "support/song_bytes.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

using testing::FaultyFileSystem;
using testing::ScriptedConsole;
using testing::ScriptedKeyboard;

// Each test fills a file system held in memory, runs ConvertSongFile, usually through the
// fixture's Convert, and checks how the call ended, the exact bytes the console received and which
// files remain. The expected transcripts are joined from the strings and helpers that come first
// here. Settings, files, console and diagnostic stream belong to the fixture and carry over
// between calls within a test, so a test that compares a second transcript replaces the console
// before it. The keyboard is scripted anew for every Convert, and a key left unread shows that
// nothing waited for it.
std::string Sj(std::string_view utf8) {
  return Sjis(utf8).Bytes();
}

// What every fresh message screen writes before its message.
const std::string kBanner = Sj(testing::kBannerLine + "\r\n\r\n");
// Has to stay above the three questions that end with it: strings at namespace scope are built in
// the order of their definitions, and the questions copy this one while they are being built.
const std::string kQuestionTail =
    Sj("（ [\x1b[33mY\x1b[37m] or <\x1b[33mCR\x1b[37m> / [\x1b[33mN\x1b[37m] ）  \x1b[m");
const std::string kAlready86Question =
    Sj("\r\n\r\n   \x1b[5;7;31m元が８６データです。\x1b[m\r\n\r\n\x1b[m   "
       "それでも変換しますか？ ") +
    kQuestionTail;
const std::string kSizeQuestion =
    Sj("\r\n\r\n   \x1b[5;7;31m変換後のデータが６５５２０バイトを越えます・・・\x1b[m"
       "\r\n\x1b[m   このままでは、普通のローダーではロードできません。"
       "\r\n\r\n\x1b[m   それでも変換しますか？ ") +
    kQuestionTail;
const std::string kFileQuestion =
    Sj("\r\n\r\n\x1b[m   このデータを変換しますか？ ") + kQuestionTail;
// The answer N brings up a new screen, so a declined question is expected as two WithFilename
// screens: the question, then this.
const std::string kNotConverted =
    Sj("\r\n\r\n\x1b[m   このファイルは変換しませんでした。\r\n\r\n\r\n");
// Has no banner of its own, because the pause follows the last message on the same screen.
const std::string kPause = "\x1b[5;33mHit Any Key !\x1b[m\r\n\r\n";

// The path goes in as its own bytes and not through Sj: the message texts are Shift_JIS, while
// names reach the console in the file system's encoding.
std::string WithFilename(const std::string& path, const std::string& message) {
  return kBanner + Sj("\x1b[37m   Filename : \x1b[33m") + path + message;
}

// This screen appears once the input has been read and before the output is written. A write error
// therefore follows it, and a read error comes without it.
std::string Converting(const std::string& path) {
  return kBanner + "   \x1b[5;33m" + path +
         Sj("\x1b[5;37m を８６データに変換中です・・・\x1b[m\r\n\r\n");
}

// The response file's line keeps its line end even when it is empty, so the destination stands on
// the same row with and without a response file.
std::string Report(const std::string& source, const std::string& destination,
                   const std::string& responseFile = "") {
  return kBanner + "\x1b[m Source      : " + source + "\r\n" +
         (responseFile.empty() ? "" : "\x1b[m(Resp. File  : " + responseFile + ")") + "\r\n" +
         "\r\n Destination : \x1b[33m" + destination +
         Sj("\r\n\r\n\r\n\x1b[m   ８６データに変換しました\r\n\r\n\r\n");
}

std::string Converted(const std::string& source, const std::string& destination) {
  return Converting(source) + Report(source, destination);
}

// The smallest song the tests need: FM1 has to hold data or the song is refused, and FM2 is the
// last stream before the two trailing bytes. Tests count back from the end, so size - 2 is the
// start of the trailing part.
SongBytes SmallSong(std::string_view magic = "KIv") {
  StreamBuilder fm1;
  fm1.Label(0, {26, 10, 10, 10, 10, 10}).Command({0x00, 0x30}).Command({0xFF});
  StreamBuilder fm2;
  fm2.Command({0x91, 0x18}).Command({0xFF});
  return SongBuilder()
      .Magic(magic)
      .Stream(kFm1Channel, fm1)
      .Stream(kFm2Channel, fm2)
      .Trailing({0xAA, 0xBB})
      .Build();
}

// Exactly one of the two members is set in every value made here. The defaulted comparison looks
// at both, so an exit code never equals an outcome.
struct Ending {
  std::optional<FileOutcome> outcome;  // when ConvertSongFile returned
  std::optional<int> exitCode;         // when it ends the run
  bool operator==(const Ending&) const = default;
};
const Ending kConvertedFile{FileOutcome::kConverted, std::nullopt};
const Ending kNotConvertedFile{FileOutcome::kNotConverted, std::nullopt};
const Ending kFailedFile{FileOutcome::kFailed, std::nullopt};
Ending Exit(int code) {
  return Ending{std::nullopt, code};
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, which is why it
// stands in the same namespace as Ending. Without it the failure would show raw bytes.
void PrintTo(const Ending& ending, std::ostream* out) {
  if (ending.outcome) *out << "outcome " << static_cast<int>(*ending.outcome);
  if (ending.exitCode) *out << "exit " << *ending.exitCode;
}

// GoogleTest builds a new fixture object for each test, so changed settings and files do not leak
// from one test into the next.
class ConversionRunTest : public ::testing::Test {
 protected:
  // Outputs go where the songs are, so one listing shows both and an output name can collide with
  // its input.
  ConversionRunTest() { settings.outputDirectory = "/work/"; }

  // The absolute name of an entry of the current directory, where the songs are.
  static std::string PathOf(std::string_view name) { return "/work/" + std::string(name); }

  Ending Convert(std::string_view name, std::string_view keyBytes = "") {
    return ConvertWith(files, name, keyBytes);
  }

  // Folds the two ways a run can end into one Ending: the call is broken off with an exit code, or
  // it returns and leaves a code in run.endCode. The file system is a parameter so that a faulty
  // wrapper can stand in for the plain one.
  Ending ConvertWith(FileSystem& fileSystem, std::string_view name, std::string_view keyBytes) {
    // Kept in the fixture and not in a local, so that the test can ask afterwards whether the keys
    // were used up.
    keys = ScriptedKeyboard::FromBytes(keyBytes);
    Services services{console, keys, fileSystem, diagnostics, Charset::kUtf8};
    RunContext run(Charset::kUtf8, multipleFiles);
    FileOutcome outcome{};
    // When the run is broken off, the assignment to outcome never happens and it keeps its initial
    // value. That is why ended is examined before outcome is used.
    auto ended =
        ExitCodeIfEnded([&] { outcome = ConvertSongFile(PathOf(name), settings, run, services); });
    if (ended) return Exit(*ended);
    // A run of one file ends with the code its refusal leaves.
    if (!multipleFiles && run.endCode != kExitOk) return Exit(run.endCode);
    // In a batch endCode is passed over and the outcome counts: a file that is no song gives
    // Exit(1) when converted alone and kNotSong among several.
    return Ending{outcome, std::nullopt};
  }

  MemoryFileSystem files{"/work"};
  ScriptedConsole console;
  ScriptedKeyboard keys;
  std::ostringstream diagnostics;
  ConversionSettings settings;
  bool multipleFiles = false;  // a fact of the run
};

struct NamingCase {
  std::string onDisk;
  std::string typed;
  bool changeExtension;
  std::string output;
};

// The default name replaces the first character with an underscore. With changeExtension only the
// part after the last dot changes, so my.song.kiv becomes my.song.K86.
TEST_F(ConversionRunTest, ConvertsUnderTheOutputNameAndReports) {
  const NamingCase cases[] = {
      {"SONG.KIV", "SONG.KIV", false, "_ONG.KIV"},
      {"SONG.KIV", "SONG.KIV", true, "SONG.K86"},
      {"song.kiv", "SONG.KIV", false, "_ong.kiv"},  // the real name counts, not the typed one
      {"my.song.kiv", "my.song.kiv", true, "my.song.K86"},
      {"ésquisse.kiv", "ésquisse.kiv", false, "_squisse.kiv"},  // a character, not a byte
  };
  const SongBytes song = SmallSong();
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.onDisk);
    // A fresh file system for each case, because the listing below must hold exactly the input and
    // its output.
    files = MemoryFileSystem("/work");
    settings.changeExtension = c.changeExtension;
    files.AddFile(c.onDisk, song);
    console = ScriptedConsole();
    keys = ScriptedKeyboard();
    Services services{console, keys, files, diagnostics, Charset::kUtf8};
    RunContext run(Charset::kUtf8);
    const std::string typed = PathOf(c.typed);
    EXPECT_EQ(ConvertSongFile(typed, settings, run, services), FileOutcome::kConverted);

    const std::string source = PathOf(c.onDisk);
    const std::string destination = PathOf(c.output);
    std::vector<std::string> both = {c.onDisk, c.output};
    // The order depends on the case of the names: an underscore sorts after capitals but before
    // small letters, so SONG.KIV precedes _ONG.KIV while _ong.kiv precedes song.kiv.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(files.List(), both);
    EXPECT_EQ(files.Read(c.output), ConvertedText(song, settings));
    EXPECT_EQ(console.transcript(), Converted(source, destination));
  }
}

TEST_F(ConversionRunTest, ReportNamesTheResponseFileThatWasRead) {
  settings.responseFileRead = true;
  settings.responseFileName = "/home/user/LIVE.RES";
  files.AddFile("SONG.KIV", SmallSong());
  EXPECT_EQ(Convert("SONG.KIV"), kConvertedFile);
  EXPECT_EQ(console.transcript(),
            Converting(PathOf("SONG.KIV")) +
                Report(PathOf("SONG.KIV"), PathOf("_ONG.KIV"), "/home/user/LIVE.RES"));
}

TEST_F(ConversionRunTest, AnOutputDirectoryIsTakenAsTyped) {
  settings.outputDirectory = "/work/OUT";  // another case, no separator at the end
  files.AddDirectory("out");
  files.AddFile("SONG.KIV", SmallSong());
  EXPECT_EQ(Convert("SONG.KIV"), kConvertedFile);
  // The file lands in the existing directory although its name was typed in capitals, and the
  // report shows the name on disk with the separator added: /work/OUT leads to /work/out/_ONG.KIV.
  EXPECT_TRUE(files.Exists("out/_ONG.KIV"));
  EXPECT_EQ(console.transcript(), Converted(PathOf("SONG.KIV"), PathOf("out/_ONG.KIV")));
}

struct RefusalCase {
  std::string name;
  SongBytes bytes;
  int exitCode;
  std::string message;  // after the Filename line; empty: the not-a-song message
};

TEST_F(ConversionRunTest, RefusesInARunOfOneFileWithTheMessageAndCodeOfItsReason) {
  SongBytes cut = SmallSong();
  // Takes off the two trailing bytes and the last two of the three in FM2's stream, so the header
  // promises more than the file holds.
  cut.resize(cut.size() - 4);  // into FM2's stream
  SongBytes huge = SmallSong();
  // The bound is 16 << 20 = 16777216 bytes. The added bytes are zeros behind an otherwise valid
  // song, so only the length can cause the refusal.
  huge.resize((16u << 20) + 1);  // a song with a long trailing part, one byte above the bound
  const RefusalCase cases[] = {
      {"CASE.KIV", SmallSong("kIv"), 1, ""},
      {"SHORT.KIV", SongBytes{'K', 'I'}, 1, ""},
      {"EMPTY.KIV", SongBytes{}, 1, ""},
      {"HUGE.KIV", huge, 1, ""},
      {"LARGE.KIV", SmallSong("K86"), 4,
       Sj("\r\n\r\n\x1b[5;37m   このファイルは、変換しても意味が無いです(^^;\x1b[m\r\n\r\n\r\n")},
      {"NOFM1.KIV", SongBuilder().Stream(kFm2Channel, StreamBuilder().Command({0xFF})).Build(), 5,
       Sj("\r\n\r\n\x1b[5;37m   ＦＭ １ｃｈ を使用していないので変換できません\x1b[m\r\n\r\n\r\n")},
      {"CUT.KIV", cut, 1,
       Sj("\r\n\r\n\x1b[5;37m   ファイルがヘッダの示す長さより短いです\x1b[m\r\n\r\n\r\n")},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    console = ScriptedConsole();
    files.AddFile(c.name, c.bytes);
    // The y is there to be left over: a question asked by mistake would consume it and fail the
    // check on the keys below.
    EXPECT_EQ(Convert(c.name, "y"), Exit(c.exitCode));
    const std::string path = PathOf(c.name);
    // The not-a-song message carries the path inside its sentence and has no Filename line, so it
    // cannot be built with WithFilename.
    const std::string expected =
        c.message.empty() ? kBanner + "   \x1b[33m" + path +
                                Sj("\x1b[5;37m って KIV ファイルじゃないですよ〜\x1b[m\r\n\r\n\r\n")
                          : WithFilename(path, c.message);
    EXPECT_EQ(console.transcript(), expected);
    EXPECT_FALSE(keys.exhausted());  // nothing asked
    EXPECT_EQ(files.Read(c.name), AsText(c.bytes));
    EXPECT_EQ(files.List().size(), 1u) << "only the input";
    // The next case expects a single file in the listing, so this input has to go.
    files.Remove(c.name);
  }
}

struct AnswerCase {
  std::string keys;
  bool converts;
};

TEST_F(ConversionRunTest, AsksBeforeConvertingDataThatIsAlreadyOpna) {
  const AnswerCase cases[] = {
      {"y", true},  {"Y", true},   {"\r", true}, {"x?y", true},  // other keys are ignored
      {"n", false}, {"xN", false}, {"", false},                  // the end of the input is N
  };
  for (const std::string_view magic : {"tam", "TaM"}) {
    const SongBytes song = SmallSong(magic);
    files.AddFile("OPNA.KIV", song);
    for (const AnswerCase& c : cases) {
      SCOPED_TRACE(std::string(magic) + " answered \"" + c.keys + "\"");
      console = ScriptedConsole();
      const std::string in = PathOf("OPNA.KIV");
      const std::string out = PathOf("_PNA.KIV");
      if (c.converts) {
        EXPECT_EQ(Convert("OPNA.KIV", c.keys), kConvertedFile);
        EXPECT_EQ(console.transcript(), WithFilename(in, kAlready86Question) + Converted(in, out));
        EXPECT_EQ(files.Read("_PNA.KIV"), ConvertedText(song, settings));
        // The output begins with tam whichever spelling the input had.
        EXPECT_EQ(files.Read("_PNA.KIV").substr(0, 3), "tam");
        // Must go before the next case: an output left here would make the check after a declined
        // question fail.
        files.Remove("_PNA.KIV");
      } else {
        EXPECT_EQ(Convert("OPNA.KIV", c.keys), Exit(kExitAlready86));
        EXPECT_EQ(console.transcript(),
                  WithFilename(in, kAlready86Question) + WithFilename(in, kNotConverted));
        EXPECT_FALSE(files.Exists("_PNA.KIV"));
      }
    }
  }
}

TEST_F(ConversionRunTest, Already86DataWithoutMessagesIsRefusedUnlessConfirmationIsOff) {
  files.AddFile("OPNA.KIV", SmallSong("tam"));
  settings.showMessages = false;
  // With messages off the question cannot be shown, so the file is refused as if N had been
  // answered. The waiting y is not read.
  EXPECT_EQ(Convert("OPNA.KIV", "y"), Exit(kExitAlready86));
  EXPECT_FALSE(keys.exhausted());
  EXPECT_FALSE(files.Exists("_PNA.KIV"));

  settings.confirm86Data = false;
  // With confirmation off the file is converted without a question, so even the waiting n stays
  // unread.
  EXPECT_EQ(Convert("OPNA.KIV", "n"), kConvertedFile);
  EXPECT_FALSE(keys.exhausted());
  EXPECT_TRUE(files.Exists("_PNA.KIV"));
  EXPECT_EQ(console.transcript(), "");
}

TEST_F(ConversionRunTest, ABreakAtAQuestionLeavesNoOutput) {
  files.AddFile("OPNA.KIV", SmallSong("tam"));
  // The byte 3 is what Ctrl+C sends. It ends the run itself instead of counting as N, hence
  // another exit code than for a declined question.
  EXPECT_EQ(Convert("OPNA.KIV", "\x03"), Exit(kExitBreak));
  EXPECT_EQ(files.List(), std::vector<std::string>{"OPNA.KIV"});
}

// The question is asked when the estimate S (or S') or the output file itself is above 65520
// bytes. Without added channels the output is far smaller than S, which counts FM twice; with
// them it is larger.
TEST_F(ConversionRunTest, AsksAboutASongAboveTheLoadableSize) {
  // The cases point to copies because the loop assigns to settings. A pointer to settings itself
  // would follow whichever case ran last.
  const ConversionSettings defaults = settings;
  ConversionSettings withoutTargets = settings;
  for (TargetSettings& target : withoutTargets.targets) target.source = kNoSource;
  struct Case {
    const char* what;
    SongBytes song;
    const ConversionSettings* settings;
    bool asks;
  };
  // Each pair straddles the limit: 65520 bytes pass silently and 65521 bring the question, once
  // for the estimate and once for the output file.
  const Case cases[] = {
      {"S 65520", SongOfConvertedSize(65520), &withoutTargets, false},
      {"S 65521", SongOfConvertedSize(65521), &withoutTargets, true},
      {"output 65520", SongOfOutputSize(65520), &defaults, false},
      {"output 65521", SongOfOutputSize(65521), &defaults, true},
  };
  const std::string in = PathOf("BIG.KIV");
  const std::string out = PathOf("_IG.KIV");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings = *c.settings;
    files.AddFile("BIG.KIV", c.song);
    // The previous case may have left its output, which would spoil the check that a declined song
    // writes nothing.
    if (files.Exists("_IG.KIV")) files.Remove("_IG.KIV");
    console = ScriptedConsole();
    if (!c.asks) {
      // An n is waiting, so a question asked by mistake would end in a refusal and not pass
      // unnoticed.
      EXPECT_EQ(Convert("BIG.KIV", "n"), kConvertedFile);
      EXPECT_EQ(console.transcript(), Converted(in, out));
      EXPECT_EQ(files.Read("_IG.KIV"), ConvertedText(c.song, settings));
      EXPECT_EQ(files.Read("_IG.KIV").substr(0, 3), "tam");
      continue;
    }
    EXPECT_EQ(Convert("BIG.KIV", "n"), Exit(kExitNotConverted));
    EXPECT_EQ(console.transcript(),
              WithFilename(in, kSizeQuestion) + WithFilename(in, kNotConverted));
    EXPECT_FALSE(files.Exists("_IG.KIV"));

    console = ScriptedConsole();
    EXPECT_EQ(Convert("BIG.KIV", "\r"), kConvertedFile);
    EXPECT_EQ(console.transcript(), WithFilename(in, kSizeQuestion) + Converted(in, out));
    // A song accepted above the limit is written with the magic K86 in place of tam, so the
    // reference conversion must be told of the acceptance too.
    EXPECT_EQ(files.Read("_IG.KIV"), ConvertedText(c.song, settings, LargeSong::kAccepted));
    EXPECT_EQ(files.Read("_IG.KIV").substr(0, 3), "K86");
  }
  // Checks the helper behind the cases above: its song really converts to 65520 bytes, so the
  // boundary lies where the cases claim.
  EXPECT_EQ(ConvertedBytes(SongOfOutputSize(65520)).size(), 65520u);
}

// Turning off confirm86Data lifts only the question about 86 data. The size question still counts
// as declined when it cannot be shown.
TEST_F(ConversionRunTest, WithoutMessagesASongAboveTheLoadableSizeIsRefused) {
  files.AddFile("BIG.KIV", SongOfConvertedSize(65521));
  settings.showMessages = false;
  settings.confirm86Data = false;
  EXPECT_EQ(Convert("BIG.KIV", "y"), Exit(kExitNotConverted));
  EXPECT_FALSE(keys.exhausted());
  EXPECT_EQ(console.transcript(), "");
  EXPECT_EQ(files.List(), std::vector<std::string>{"BIG.KIV"});
}

TEST_F(ConversionRunTest, Already86DataAskedOnceAndThenAboutItsSize) {
  // The kind's question comes first; 86 data never gets the batch's per-file question.
  files.AddFile("BIG.KIV", SongOfConvertedSize(65521));
  std::string song = files.Read("BIG.KIV");
  // Only the magic changes, so the song is both 86 data and too large, and both questions apply.
  song.replace(0, 3, "TaM");
  files.AddFile("BIG.KIV", song);
  multipleFiles = true;
  const std::string in = PathOf("BIG.KIV");
  // One y for the kind, one for the size and p for the pause. That all three are used and no more
  // are wanted shows that the per-file question was left out.
  EXPECT_EQ(Convert("BIG.KIV", "yyp"), kConvertedFile);
  EXPECT_EQ(console.transcript(), WithFilename(in, kAlready86Question) +
                                      WithFilename(in, kSizeQuestion) +
                                      Converted(in, PathOf("_IG.KIV")) + kPause);
  EXPECT_TRUE(keys.exhausted());
}

TEST_F(ConversionRunTest, InABatchEachSongIsAskedForAndFollowedByThePause) {
  files.AddFile("SONG.KIV", SmallSong());
  multipleFiles = true;
  const std::string in = PathOf("SONG.KIV");
  const std::string out = PathOf("_ONG.KIV");

  // The y answers the question and the p ends the pause; any key would do for the second.
  EXPECT_EQ(Convert("SONG.KIV", "yp"), kConvertedFile);
  EXPECT_EQ(console.transcript(), WithFilename(in, kFileQuestion) + Converted(in, out) + kPause);
  EXPECT_TRUE(keys.exhausted());
  files.Remove("_ONG.KIV");

  console = ScriptedConsole();
  EXPECT_EQ(Convert("SONG.KIV", "np"), kNotConvertedFile);
  EXPECT_EQ(console.transcript(),
            WithFilename(in, kFileQuestion) + WithFilename(in, kNotConverted) + kPause);
  EXPECT_TRUE(keys.exhausted());
  EXPECT_FALSE(files.Exists("_ONG.KIV"));

  // Without messages the song still waits for its answer, and the pause for its key.
  console = ScriptedConsole();
  settings.showMessages = false;
  EXPECT_EQ(Convert("SONG.KIV", "np"), kNotConvertedFile);
  EXPECT_TRUE(keys.exhausted());
  EXPECT_EQ(console.transcript(), "");
  EXPECT_FALSE(files.Exists("_ONG.KIV"));

  // Without key waits nobody is asked and nothing pauses.
  console = ScriptedConsole();
  settings.showMessages = true;
  settings.keyWait = false;
  // The n stays unread and the song is converted, so switching off key waits amounts to consent to
  // the per-file question.
  EXPECT_EQ(Convert("SONG.KIV", "n"), kConvertedFile);
  EXPECT_FALSE(keys.exhausted());
  EXPECT_EQ(console.transcript(), Converted(in, out));
}

TEST_F(ConversionRunTest, InABatchARefusalIsReportedAndPausedAndTheRunGoesOn) {
  files.AddFile("NOTE.KIV", "a text file");
  multipleFiles = true;
  // The only key is for the pause, so the refusal comes before the per-file question. The
  // parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(Convert("NOTE.KIV", "p"), (Ending{FileOutcome::kNotSong, std::nullopt}));
  EXPECT_EQ(console.transcript(), kBanner + "   \x1b[33m" + PathOf("NOTE.KIV") +
                                      Sj("\x1b[5;37m って KIV ファイルじゃないですよ〜\x1b[m"
                                         "\r\n\r\n\r\n") +
                                      kPause);
  EXPECT_TRUE(keys.exhausted());
}

struct SameFileCase {
  std::string name;
  bool changeExtension;
};

TEST_F(ConversionRunTest, RefusesAnOutputThatWouldOverwriteTheInput) {
  const std::string message =
      Sj("\r\n\r\n\x1b[5;37m   出力ファイルが元のファイルと同じです\x1b[m\r\n\r\n\r\n");
  // Each name maps to itself: the first character already is an underscore, or the extension
  // already is K86.
  const SameFileCase cases[] = {{"_X.KIV", false}, {"_x.kiv", false}, {"SONG.K86", true}};
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    files = MemoryFileSystem("/work");
    settings.changeExtension = c.changeExtension;
    const SongBytes song = SmallSong("tam");  // its question would come later: none is asked
    files.AddFile(c.name, song);
    console = ScriptedConsole();
    keys = ScriptedKeyboard::FromBytes("y");
    Services services{console, keys, files, diagnostics, Charset::kUtf8};
    RunContext run(Charset::kUtf8);
    const std::string path = PathOf(c.name);
    ConvertSongFile(path, settings, run, services);
    // The outcome is not looked at here; in a run of one file the refusal shows in endCode.
    EXPECT_EQ(run.endCode, kExitFileError) << "converted onto itself";
    EXPECT_EQ(console.transcript(), WithFilename(path, message));
    EXPECT_EQ(files.List(), std::vector<std::string>{c.name});
    EXPECT_EQ(files.Read(c.name), AsText(song));
  }
}

TEST_F(ConversionRunTest, WithoutMessagesTheOverwriteRefusalIsToldOnTheDiagnosticStream) {
  files.AddFile("_X.KIV", SmallSong());
  settings.showMessages = false;
  multipleFiles = true;
  settings.keyWait = false;
  // With messages and key waits both off there is no screen, question or pause, so the diagnostic
  // line is all the user gets.
  EXPECT_EQ(Convert("_X.KIV"), (Ending{FileOutcome::kOutputIsInput, std::nullopt}));
  EXPECT_EQ(console.transcript(), "");
  EXPECT_EQ(diagnostics.str(), "fmwiden: " + PathOf("_X.KIV") +
                                   ": refused: the output file would be the input file itself; /O "
                                   "writes it into another directory, /C under .K86\n");
}

// The reason is the system's own text for the error and goes in unchanged between the Shift_JIS
// brackets.
std::string ReadError(const std::string& path, const char* reason) {
  return WithFilename(path, Sj("\r\n\r\n\x1b[5;37m   ファイルが読めません（") + reason +
                                Sj("）\x1b[m\r\n\r\n\r\n"));
}

std::string WriteError(const std::string& path, const char* reason) {
  return WithFilename(path, Sj("\r\n\r\n\x1b[5;37m   ファイルに書き込めません（") + reason +
                                Sj("）\x1b[m\r\n\r\n\r\n"));
}

TEST_F(ConversionRunTest, AnInputThatCannotBeReadIsAFileError) {
  files.AddDirectory("DIR.KIV");
  // A directory with a song's name can be found but not read as a file. The failure comes before
  // the conversion screen, so the message stands alone.
  EXPECT_EQ(Convert("DIR.KIV"), Exit(kExitFileError));
  EXPECT_EQ(console.transcript(), ReadError(PathOf("DIR.KIV"), std::strerror(EISDIR)));
  EXPECT_EQ(files.List(), std::vector<std::string>{"DIR.KIV"});
}

TEST_F(ConversionRunTest, AnOutputThatCannotBeCreatedIsAFileError) {
  files.AddFile("SONG.KIV", SmallSong());
  files.AddDirectory("_ONG.KIV");  // the output's name is taken
  const std::string in = PathOf("SONG.KIV");
  EXPECT_EQ(Convert("SONG.KIV"), Exit(kExitFileError));
  EXPECT_EQ(console.transcript(),
            Converting(in) + WriteError(PathOf("_ONG.KIV"), std::strerror(EISDIR)));
  // Nothing was put inside the directory that holds the output's name either.
  EXPECT_TRUE(files.List("_ONG.KIV").empty());

  // A missing output directory is not created; the write fails with ENOENT and the listing stays
  // the same.
  settings.outputDirectory = "/work/gone/";
  console = ScriptedConsole();
  EXPECT_EQ(Convert("SONG.KIV"), Exit(kExitFileError));
  EXPECT_EQ(console.transcript(),
            Converting(in) + WriteError(PathOf("gone/_ONG.KIV"), std::strerror(ENOENT)));
  EXPECT_EQ(files.List(), (std::vector<std::string>{"SONG.KIV", "_ONG.KIV"}));
}

TEST_F(ConversionRunTest, AFailureWhileWritingKeepsTheOlderOutputWhole) {
  const SongBytes song = SmallSong();
  files.AddFile("SONG.KIV", song);
  files.AddFile("_ONG.KIV", "the older output");
  const std::string in = PathOf("SONG.KIV");
  const std::string out = PathOf("_ONG.KIV");
  // SmallSong ends with its two trailing bytes, so the fault strikes after all the streams have
  // been read.
  const uint64_t trailingOffset = song.size() - 2;

  struct Fault {
    const char* what;
    std::function<void(FaultyFileSystem&)> plant;
    Ending ending;
    std::string transcript;
  };
  const Fault faults[] = {
      {"write", [](auto& f) { f.FailWritingAfter("_ONG.KIV", kPreambleOffset); },
       Exit(kExitFileError), Converting(in) + WriteError(out, std::strerror(ENOSPC))},
      // The trailing part is read with the rest of the song, before the output is written: the
      // input is named.
      {"read", [&](auto& f) { f.FailReadingFrom("SONG.KIV", trailingOffset); },
       Exit(kExitFileError), ReadError(in, std::strerror(EIO))},
      {"break", [](auto& f) { f.BreakWritingAfter("_ONG.KIV", kPreambleOffset + 4); },
       Exit(kExitBreak), Converting(in)},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // A new wrapper for each case keeps the faults apart. It works on the fixture's files, so the
    // checks below see what really remained.
    FaultyFileSystem faulty(files);
    fault.plant(faulty);
    console = ScriptedConsole();
    EXPECT_EQ(ConvertWith(faulty, "SONG.KIV", ""), fault.ending);
    EXPECT_EQ(console.transcript(), fault.transcript);
    // Exactly two names: an interrupted write leaves no temporary file beside the older output.
    EXPECT_EQ(files.List(), (std::vector<std::string>{"SONG.KIV", "_ONG.KIV"}));
    EXPECT_EQ(files.Read("_ONG.KIV"), "the older output");
  }
}

TEST_F(ConversionRunTest, InABatchAFileErrorIsReportedPausedAndReturned) {
  files.AddFile("SONG.KIV", SmallSong());
  files.AddDirectory("_ONG.KIV");
  multipleFiles = true;
  const std::string in = PathOf("SONG.KIV");
  // The y accepts the song and the p ends the pause, which follows a failed file just as it does a
  // converted one.
  EXPECT_EQ(Convert("SONG.KIV", "yp"), kFailedFile);
  EXPECT_EQ(console.transcript(), WithFilename(in, kFileQuestion) + Converting(in) +
                                      WriteError(PathOf("_ONG.KIV"), std::strerror(EISDIR)) +
                                      kPause);
  EXPECT_TRUE(keys.exhausted());
  const std::string line = "fmwiden: " + PathOf("SONG.KIV") + ": failed: cannot write " +
                           PathOf("_ONG.KIV") + ": " + std::strerror(EISDIR) + "\n";
  EXPECT_EQ(diagnostics.str(), line);

  // Without messages the reason reaches the diagnostic stream alone.
  settings.showMessages = false;
  console = ScriptedConsole();
  // The stream collects across calls, so the first line has to be cleared before the second is
  // compared.
  diagnostics.str("");
  EXPECT_EQ(Convert("SONG.KIV", "yp"), kFailedFile);
  EXPECT_EQ(console.transcript(), "");
  EXPECT_EQ(diagnostics.str(), line);
}

}  // namespace
}  // namespace fmwiden
