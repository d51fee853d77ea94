// The inputs of a run are looked at when an output first needs them: at the first output whose
// name a file stands at, or at the last moment, when a file takes a name that was found free.
// The built program on real files, with the file system double of support/file_system_moments.cc
// for the moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A link to a later input of the run, planted at a free output name just before the output takes
// it, is found to lead to that input, which stays as it was.
TEST(InputIdentities, ALinkPlantedAtAFreeNameToALaterInputIsRefused) {
  TempDir dir;
  dir.Write("AONG.KIV", DemoSong());
  const std::string later = WithMagic(DemoSong(), "tam");  // 86 data: no song the rule keeps
  dir.Write("ZZZ.KIV", later);
  fs::create_symlink("ZZZ.KIV", dir / "PLANTED");
  const ProgramResult result =
      fmwiden::testing::Run({.arguments = {"AONG.KIV", "ZZZ.KIV", "/X", "/P", "/NM"},
                             .directory = dir.path(),
                             .environment = {{"LD_PRELOAD", FMWIDEN_FILE_SYSTEM_MOMENTS},
                                             {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                             {"FMWIDEN_PLANT_AT", (dir / "_ONG.KIV").string()},
                                             {"FMWIDEN_PLANT_FROM", (dir / "PLANTED").string()}}});
  EXPECT_EQ(result.exitCode, 8) << result.err;
  EXPECT_NE(result.err.find("the name leads to an input file of the run"), std::string::npos)
      << result.err;
  EXPECT_EQ(dir.Read("ZZZ.KIV"), later);
  EXPECT_TRUE(fs::is_symlink(dir / "_ONG.KIV"));
}

}  // namespace
}  // namespace fmwiden::testing
