// The one order in which every system refuses what stands at an output's name, as a table: each
// row what a look found and which refusal wins.
#include "platform/shared/occupant_refusal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fmwiden {
namespace {

const RefusalWords kWords{"Is a directory", "Permission denied"};
const FileIdentity kSource{1, 10};
const FileIdentity kInput{1, 20};
const FileIdentity kOther{1, 30};

// Texts as plain pointers, nullptr for none, so that the table stays a table.
struct Case {
  const char* what;
  OccupantKind kind;
  const char* failure;
  bool writable;
  const FileIdentity* occupant;  // the file that stands there
  const char* refusal;
};

std::optional<std::string> Text(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

TEST(OccupantRefusal, TheFirstReasonInTheOrderWins) {
  using K = OccupantKind;
  const char* failed = "Input/output error";
  const std::string& isDirectory = kWords.isDirectory;
  const std::string& notWritable = kWords.notWritable;
  const std::vector<Case> cases = {
      {"nothing", K::kNothing, nullptr, true, nullptr, nullptr},
      {"a link to nothing, however written", K::kLinkToNothing, nullptr, false, &kSource, nullptr},
      {"a file to replace", K::kRegular, nullptr, true, &kOther, nullptr},
      {"a directory before all", K::kDirectory, failed, false, &kSource, isDirectory.c_str()},
      {"another kind of file before a failed look", K::kOther, failed, false, &kSource,
       kNotRegularFile},
      {"a look that failed, where nothing was seen", K::kNothing, failed, true, nullptr, failed},
      {"a file that cannot be read, before it is compared", K::kRegular, failed, false, &kSource,
       failed},
      {"the source before an input", K::kRegular, nullptr, false, &kSource, kLeadsToSource},
      {"an input before the right to write", K::kRegular, nullptr, false, &kInput, kLeadsToInput},
      {"a file this user may not write", K::kRegular, nullptr, false, &kOther, notWritable.c_str()},
  };
  const std::vector<FileIdentity> inputs = {FileIdentity{2, 5}, kInput};
  for (const Case& c : cases) {
    std::vector<FileIdentity> asked;
    const auto isFile = [&](const FileIdentity& file) {
      asked.push_back(file);
      return c.occupant && *c.occupant == file;
    };
    const OccupantLook look{c.kind, Text(c.failure), c.writable};
    EXPECT_EQ(RefusalOf(look, kSource, inputs, isFile, kWords), Text(c.refusal)) << c.what;
    // Only a file that stands there is compared with the run's files.
    if (c.kind != K::kRegular || c.failure) {
      EXPECT_TRUE(asked.empty()) << c.what;
    }
  }
}

TEST(OccupantRefusal, ARunWithoutSourceOrInputsComparesNothing) {
  bool asked = false;
  const OccupantLook look{OccupantKind::kRegular, std::nullopt, true};
  EXPECT_EQ(RefusalOf(
                look, std::nullopt, {}, [&](const FileIdentity&) { return asked = true; }, kWords),
            std::nullopt);
  EXPECT_FALSE(asked);
}

TEST(OccupantRefusal, TheLookAloneRefusesWhatNoComparisonCouldSave) {
  EXPECT_EQ(RefusalOfLook({OccupantKind::kDirectory, std::nullopt, true}, kWords),
            kWords.isDirectory);
  EXPECT_EQ(RefusalOfLook({OccupantKind::kOther, std::nullopt, true}, kWords), kNotRegularFile);
  EXPECT_EQ(RefusalOfLook({OccupantKind::kRegular, std::nullopt, false}, kWords), std::nullopt);
}

}  // namespace
}  // namespace fmwiden
