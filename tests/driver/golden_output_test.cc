// The built program's outputs for the demo song, byte for byte against the files kept in
// golden/ (golden/README.md says how they were made). Nothing here runs the conversion library
// inside the test: a wrong byte in it cannot pass on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(FMWIDEN_SOURCE_DIR) / "tests/driver/golden";

// Empty when the bytes are equal; otherwise where they first differ.
std::string Difference(const std::string& made, const std::string& kept) {
  if (made == kept) return "";
  const auto at = std::mismatch(made.begin(), made.end(), kept.begin(), kept.end());
  return "made " + std::to_string(made.size()) + " bytes, kept " + std::to_string(kept.size()) +
         ", first difference at byte " + std::to_string(at.first - made.begin());
}

TEST(GoldenOutput, TheDemoSongConvertsToTheKeptBytes) {
  const struct {
    const char* folder;  // under golden/: every file the run writes besides the input
    std::vector<std::string> options;
  } cases[] = {
      {"defaults", {}},
      {"ssg-copies", {"/T4,5,6"}},
      {"extended-fm", {"/TA,B,C", "/S0-7,2-40,4-3,5-99"}},
      {"extremes", {"/E0", "/D-128", "/V300"}},
      {"k86-and-response", {"/C", "/R"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TempDir dir;
    dir.Write("DEMO.KIV", DemoSong());
    std::vector<std::string> arguments = {"DEMO.KIV"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = RunIn(dir.path(), arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;

    std::vector<std::string> kept{"DEMO.KIV"};
    for (const fs::directory_entry& entry : fs::directory_iterator(kGolden / c.folder)) {
      kept.push_back(entry.path().filename().string());
    }
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(dir.List(), kept);
    for (const std::string& name : kept) {
      if (name == "DEMO.KIV") continue;
      EXPECT_EQ(Difference(dir.Read(name), ReadFile(kGolden / c.folder / name)), "") << name;
    }
  }
}

}  // namespace
}  // namespace fmwiden::testing
