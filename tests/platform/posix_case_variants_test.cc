#include "platform/posix/case_variants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix/file_system.h"
#include "support/temp_dir.h"

namespace fmwiden {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The names are kept between look-ups: every change made to the directory in between, by this
// process or another, must show in the next answer.
TEST(CaseVariantsTest, LookUpsFollowChangesToTheDirectory) {
  TempDir dir;
  CaseVariants variants(Charset::kUtf8);
  const std::string path = dir.str();
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), std::nullopt);

  dir.Write("song.kiv", "a");
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), "song.kiv");
  dir.Write("Song.kiv", "b");
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), "Song.kiv");  // the first in byte order
  fs::rename(dir / "Song.kiv", dir / "other.kiv");
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), "song.kiv");
  EXPECT_EQ(variants.Find(path, "OTHER.KIV"), "other.kiv");
  fs::remove(dir / "song.kiv");
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), std::nullopt);

  // Another directory in between, then the first again under a new directory of the same name.
  TempDir elsewhere;
  elsewhere.Write("B.KIV", "c");
  EXPECT_EQ(variants.Find(elsewhere.str(), "b.kiv"), "B.KIV");
  fs::create_directory(dir / "sub");
  dir.Write("sub/Deep.kiv", "d");
  EXPECT_EQ(variants.Find((dir / "sub").string(), "DEEP.KIV"), "Deep.kiv");
  fs::rename(dir / "sub", dir / "old");
  fs::create_directory(dir / "sub");
  dir.Write("sub/DEEP.kiv", "e");
  EXPECT_EQ(variants.Find((dir / "sub").string(), "deep.kiv"), "DEEP.kiv");
  EXPECT_EQ(variants.Find((dir / "gone").string(), "deep.kiv"), std::nullopt);
}

// A directory untouched for a while is held and followed as one that keeps changing: where the
// system tells of no change, its times are what tells.
TEST(CaseVariantsTest, ADirectoryQuietForAWhileIsFollowedToo) {
  TempDir dir;
  dir.Write("d/a.kiv", "a");
  const std::string path = (dir / "d").string();
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto quiet = [&] { fs::last_write_time(dir / "d", anHourAgo); };
  quiet();
  CaseVariants variants(Charset::kUtf8);
  for (int look = 0; look < 3; ++look) EXPECT_EQ(variants.Find(path, "A.KIV"), "a.kiv");
  dir.Write("d/Song.kiv", "b");
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), "Song.kiv");
  quiet();
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), "Song.kiv");
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), "Song.kiv");
  fs::remove(dir / "d/Song.kiv");
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), std::nullopt);
  quiet();
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), std::nullopt);
  EXPECT_EQ(variants.Find(path, "SONG.KIV"), std::nullopt);
  // Another directory under the name, with the same time.
  fs::rename(dir / "d", dir / "old");
  dir.Write("d/A.KIV", "c");
  quiet();
  EXPECT_EQ(variants.Find(path, "a.kiv"), "A.KIV");
}

// In Shift-JIS the second byte of a character may look like an ASCII letter: it keeps its case.
TEST(CaseVariantsTest, OnlyLettersThatStandAloneIgnoreCase) {
  TempDir dir;
  dir.Write("\x83\x41x.kiv", "a");
  CaseVariants variants(Charset::kShiftJis);
  EXPECT_EQ(variants.Find(dir.str(), "\x83\x41X.KIV"), "\x83\x41x.kiv");
  EXPECT_EQ(variants.Find(dir.str(), "\x83\x61x.kiv"), std::nullopt);
}

// The output of a batch: one new name after another in a directory that keeps changing.
TEST(CaseVariantsTest, NewFilesOfABatchAreFoundInTheirRealCase) {
  TempDir dir;
  PosixFileSystem files(Charset::kUtf8);
  for (const char* name : {"_A.KIV", "_b.kiv", "_C.KIV"}) {
    const std::string resolved = files.ResolvePath(dir.str() + "/" + name);
    EXPECT_EQ(resolved, dir.str() + "/" + name);
    auto output = files.CreateAtomically(resolved);
    output->Commit();
  }
  EXPECT_EQ(files.ResolvePath(dir.str() + "/_B.KIV"), dir.str() + "/_b.kiv");
  EXPECT_EQ(files.ResolvePath(dir.str() + "/_c.kiv"), dir.str() + "/_C.KIV");
}

}  // namespace
}  // namespace fmwiden
