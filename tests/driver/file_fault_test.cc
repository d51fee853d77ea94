// The whole program in-process on real files, with faults planted in the file services: an
// output that cannot be created, a disk that fills up halfway, an input that fails after it was
// opened, a read-only output directory, a response file or its backup that cannot be written.
// Each run ends with the file-error message and exit code 8, and afterwards no partial or
// temporary file exists and no earlier file has changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "driver/program.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "support/faulty_file_system.h"
#include "support/scripted_console.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/text.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::string>;

// Every file under the directory, hidden ones included, by its path relative to it.
Snapshot SnapshotOf(const fs::path& root) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[PathText(fs::relative(entry.path(), root))] = ReadFile(entry.path());
    }
  }
  return files;
}

std::string FileErrorMessage(const std::string& path, FileAccess access, int error) {
  const char* words =
      access == FileAccess::kRead ? "ファイルが読めません（" : "ファイルに書き込めません（";
  return Sjis("\x1b[37m   Filename : \x1b[33m").Bytes() + path +
         Sjis(std::string("\r\n\r\n\x1b[5;37m   ") + words).Bytes() + std::strerror(error) +
         Sjis("）\x1b[m\r\n\r\n\r\n").Bytes();
}

class FileFaultTest : public ::testing::Test {
 protected:
  FileFaultTest() {
    fs::create_directory(dir / "out");
    dir.Write("SONG.KIV", song);
    dir.Write("out/_ONG.KIV", "the older output");
    dir.Write("out/SONG.RES", "; the former response file\r\n/V50\r\n\x1a");
  }

  int Run(std::vector<std::string> arguments) {
    Services services{console, keyboard, files, diagnostics, Charset::kUtf8};
    return RunProgram(arguments, {}, standardOutput, services);
  }

  std::string At(const std::string& name) const { return PathText(dir / name); }

  const std::string song = DemoSong();
  TempDir dir;
  std::unique_ptr<FileSystem> realFiles = MakeFileSystem(Charset::kUtf8);
  FileSystem& real = *realFiles;
  FaultyFileSystem files{real};
  ScriptedConsole console;
  ScriptedKeyboard keyboard;
  std::ostringstream diagnostics;
  std::ostringstream standardOutput;
};

TEST_F(FileFaultTest, AFailedConversionLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(FaultyFileSystem&)> plant;
    std::string failing;  // the file the message names
    FileAccess access;
    int error;
  } cases[] = {
      {"output cannot be created", [](auto& f) { f.FailCreating("_ONG.KIV", EACCES); },
       "out/_ONG.KIV", FileAccess::kWrite, EACCES},
      {"read-only output directory", [&](auto& f) { f.MakeReadOnly(At("out")); }, "out/_ONG.KIV",
       FileAccess::kWrite, EACCES},
      {"disk full halfway", [&](auto& f) { f.FailWritingAfter("_ONG.KIV", song.size() / 2); },
       "out/_ONG.KIV", FileAccess::kWrite, ENOSPC},
      // The write's failure, not the signal, since SIGXFSZ is ignored.
      {"past the file size limit", [](auto& f) { f.FailCreating("_ONG.KIV", EFBIG); },
       "out/_ONG.KIV", FileAccess::kWrite, EFBIG},
      {"input fails after its magic", [](auto& f) { f.FailReadingFrom("SONG.KIV", 3); }, "SONG.KIV",
       FileAccess::kRead, EIO},
      // The trailing part is read while the output is written.
      {"input fails while the output is written",
       [&](auto& f) { f.FailReadingFrom("SONG.KIV", TrailingStart(AsBytes(song)) + 1); },
       "SONG.KIV", FileAccess::kRead, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFileSystem faulty(real);
    c.plant(faulty);
    const Snapshot before = SnapshotOf(dir.path());
    console = ScriptedConsole();
    Services services{console, keyboard, faulty, diagnostics, Charset::kUtf8};
    EXPECT_EQ(RunProgram({At("SONG.KIV"), "-O" + At("out")}, {}, standardOutput, services),
              kExitFileError);
    EXPECT_NE(console.transcript().find(FileErrorMessage(At(c.failing), c.access, c.error)),
              std::string::npos)
        << console.transcript();
    EXPECT_EQ(SnapshotOf(dir.path()), before);
  }
}

TEST_F(FileFaultTest, WithoutMessagesTheFileErrorIsToldOnStandardError) {
  files.FailWritingAfter("_ONG.KIV", 100);
  const Snapshot before = SnapshotOf(dir.path());
  EXPECT_EQ(Run({At("SONG.KIV"), "-O" + At("out"), "/NM"}), kExitFileError);
  EXPECT_EQ(console.transcript(), "");
  EXPECT_EQ(diagnostics.str(), "fmwiden: " + At("SONG.KIV") + ": failed: cannot write " +
                                   At("out/_ONG.KIV") + ": " + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(SnapshotOf(dir.path()), before);
}

TEST_F(FileFaultTest, InABatchTheFailedFileIsToldAndTheOthersConverted) {
  dir.Write("SONG2.KIV", song);
  files.FailWritingAfter("_ONG.KIV", 100);
  EXPECT_EQ(Run({At("SONG*.KIV"), "-O" + At("out"), "/P"}), kExitFileError);
  EXPECT_NE(
      console.transcript().find(FileErrorMessage(At("out/_ONG.KIV"), FileAccess::kWrite, ENOSPC)),
      std::string::npos);
  EXPECT_EQ(dir.Read("out/_ONG.KIV"), "the older output");
  EXPECT_TRUE(dir.Exists("out/_ONG2.KIV"));
}

// The song converts; then the response file of /R, or the backup of the former one, fails: said on
// the screen, or on the diagnostic stream with messages off. The former response file stays
// whole, and a backup exists only when it was written completely.
TEST_F(FileFaultTest, AFailedResponseFileKeepsTheFormerOne) {
  const std::string former = dir.Read("out/SONG.RES");
  struct Case {
    const char* what;
    std::function<void(FaultyFileSystem&)> plant;
    std::string failing;
    int error;
    bool backupMade;
  } cases[] = {
      {"backup cannot be created", [](auto& f) { f.FailCreating("SONG.R$$", EACCES); },
       "out/SONG.R$$", EACCES, false},
      {"disk full in the new file", [](auto& f) { f.FailWritingAfter("SONG.RES", 10); },
       "out/SONG.RES", ENOSPC, false},
  };
  for (const Case& c : cases) {
    for (bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (quiet ? ", quiet" : ""));
      fs::remove(dir / "out/SONG.R$$");
      FaultyFileSystem faulty(real);
      c.plant(faulty);
      console = ScriptedConsole();
      diagnostics.str("");
      Services services{console, keyboard, faulty, diagnostics, Charset::kUtf8};
      std::vector<std::string> arguments = {At("SONG.KIV"), "-O" + At("out"), "/R"};
      if (quiet) arguments.push_back("/NM");
      EXPECT_EQ(RunProgram(arguments, {}, standardOutput, services), kExitFileError);
      if (quiet) {
        EXPECT_EQ(diagnostics.str(),
                  "fmwiden: cannot write " + At(c.failing) + ": " + std::strerror(c.error) + "\n");
      } else {
        EXPECT_NE(
            console.transcript().find(FileErrorMessage(At(c.failing), FileAccess::kWrite, c.error)),
            std::string::npos)
            << console.transcript();
      }

      Snapshot expected = {{"SONG.KIV", song}, {"out/SONG.RES", former}};
      expected["out/_ONG.KIV"] = dir.Read("out/_ONG.KIV");  // converted before the failure
      if (c.backupMade) expected["out/SONG.R$$"] = former;
      EXPECT_EQ(SnapshotOf(dir.path()), expected);
      EXPECT_NE(dir.Read("out/_ONG.KIV"), "the older output");
    }
  }
}

}  // namespace
}  // namespace fmwiden::testing
