// The temporary names every system gives its outputs' files: their pattern, which the sweep of
// dead runs' files trusts, the attempt loop that steps over taken names, and the sweep itself over
// a folder the test plays.
#include "platform/shared/temporary_names.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace fmwiden {
namespace {

TEST(TemporaryNames, NamesAreHiddenOfTheirKindAndNeverRepeated) {
  TemporaryNames names;
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    for (TemporaryKind kind : {TemporaryKind::kWritten, TemporaryKind::kSwapped}) {
      const std::string name = names.Next(kind);
      EXPECT_TRUE(IsTemporaryName(name, kind)) << name;
      EXPECT_FALSE(IsTemporaryName(name, kind == TemporaryKind::kWritten ? TemporaryKind::kSwapped
                                                                         : TemporaryKind::kWritten))
          << name;
      EXPECT_TRUE(seen.insert(name).second) << name;
    }
  }
  // Another run draws another key: its names are not this run's.
  TemporaryNames other;
  EXPECT_FALSE(seen.contains(other.Next(TemporaryKind::kWritten)));
}

TEST(TemporaryNames, OnlyTheProgramsOwnPatternIsTakenForOne) {
  struct Case {
    const char* name;
    bool written;
    bool swapped;
  };
  for (const Case& c : std::vector<Case>{
           {".fmwiden-0123456789abcdef.tmp", true, false},
           {".fmwiden-0123456789abcdef.swp", false, true},
           {".fmwiden-0123456789ABCDEF.tmp", false, false},  // the program writes lower case
           {".fmwiden-0123456789abcde.tmp", false, false},   // 15 digits
           {".fmwiden-0123456789abcdef0.tmp", false, false},
           {".fmwiden-0123456789abcdeg.tmp", false, false},
           {"fmwiden-0123456789abcdef.tmp", false, false},
           {".fmwiden-0123456789abcdef.tmp.KIV", false, false},
           {"._ONG.KIV.4242-0.tmp", false, false},  // an older program's pattern: not swept
           {".fmwiden-.tmp", false, false},
           {"", false, false},
       }) {
    EXPECT_EQ(IsTemporaryName(c.name, TemporaryKind::kWritten), c.written) << c.name;
    EXPECT_EQ(IsTemporaryName(c.name, TemporaryKind::kSwapped), c.swapped) << c.name;
  }
}

constexpr int kMade = 0, kTaken = 17, kRefused = 13;

TEST(TemporaryNames, TakenNamesAreSteppedOverAndOtherErrorsEndTheTries) {
  TemporaryNames names;
  std::vector<std::string> tried;
  EXPECT_EQ(names.TryFreshNames(TemporaryKind::kWritten, kTaken,
                                [&](const std::string& name) {
                                  tried.push_back(name);
                                  return tried.size() < 3 ? kTaken : kMade;
                                }),
            kMade);
  ASSERT_EQ(tried.size(), 3u);
  EXPECT_NE(tried[0], tried[1]);
  EXPECT_NE(tried[1], tried[2]);

  int calls = 0;
  EXPECT_EQ(names.TryFreshNames(TemporaryKind::kWritten, kTaken,
                                [&](const std::string&) { return ++calls, kRefused; }),
            kRefused);
  EXPECT_EQ(calls, 1);

  // A folder where every name is taken is given up on, not tried for ever.
  calls = 0;
  EXPECT_EQ(names.TryFreshNames(TemporaryKind::kSwapped, kTaken,
                                [&](const std::string&) { return ++calls, kTaken; }),
            kTaken);
  EXPECT_GT(calls, 1);
  EXPECT_LE(calls, 1000);
}

TEST(TemporaryNames, EachFolderIsSweptOnce) {
  TemporaryNames names;
  EXPECT_TRUE(names.FirstTimeIn("a"));
  EXPECT_TRUE(names.FirstTimeIn("b"));
  EXPECT_FALSE(names.FirstTimeIn("a"));
}

// A folder whose files are held or not, as the system would prove it.
class PlayedFolder final : public TemporaryFolder {
 public:
  std::map<std::string, bool> held;  // name: held by a live run
  std::vector<std::string> asked;

  void ForEachName(const std::function<void(const std::string&)>& visit) override {
    const std::map<std::string, bool> listed = held;
    for (const auto& [name, isHeld] : listed) visit(name);
  }
  void RemoveIfUnheld(const std::string& name) override {
    asked.push_back(name);
    if (!held.at(name)) held.erase(name);
  }
};

TEST(TemporaryNames, TheSweepAsksOnlyOfWrittenTemporariesAndRemovesTheDeadOnes) {
  PlayedFolder folder;
  folder.held = {{".fmwiden-0123456789abcdef.tmp", false},
                 {".fmwiden-fedcba9876543210.tmp", true},
                 {".fmwiden-0123456789abcdef.swp", false},
                 {"._ONG.KIV.4242-0.tmp", false},
                 {"SONG.KIV", false}};
  RemoveDeadTemporaries(folder);
  EXPECT_EQ(folder.asked, (std::vector<std::string>{".fmwiden-0123456789abcdef.tmp",
                                                    ".fmwiden-fedcba9876543210.tmp"}));
  EXPECT_EQ(folder.held.size(), 4u);
  EXPECT_FALSE(folder.held.contains(".fmwiden-0123456789abcdef.tmp"));
}

}  // namespace
}  // namespace fmwiden
