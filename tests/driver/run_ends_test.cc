// The screens and exit codes that end a run before its songs are converted, for what the options
// and the editor give back.
#include "driver/run_ends.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/exit_status.h"
#include "support/scripted_console.h"
#include "text/charset.h"

namespace fmwiden::testing {
namespace {

TEST(RunEndsTest, OptionsThatEndTheRun) {
  ScriptedConsole version;
  EXPECT_EQ(EndForOption(OptionOutcome::kVersion, version, OriginalTexts()), kExitVersion);
  EXPECT_EQ(version.transcript(), "");

  ScriptedConsole usage;
  EXPECT_EQ(EndForOption(OptionOutcome::kUsage, usage, OriginalTexts()), kExitUsage);
  EXPECT_NE(usage.transcript().find("usage:  FMWIDEN filename [option]"), std::string::npos);

  // Said whether messages are on or not: the options refuse the directory either way.
  ScriptedConsole badDirectory;
  EXPECT_EQ(EndForOption(OptionOutcome::kBadOutputDirectory, badDirectory, OriginalTexts()),
            kExitBadOutputDir);
  const std::string message =
      Sjis("\x1b[5m   出力ディレクトリ指定が変です・・・\x1b[m\r\n\r\n\r\n").Bytes();
  EXPECT_TRUE(badDirectory.transcript().ends_with(message)) << badDirectory.transcript();
  EXPECT_EQ(badDirectory.RowText(4), "   出力ディレクトリ指定が変です・・・");
}

}  // namespace
}  // namespace fmwiden::testing
