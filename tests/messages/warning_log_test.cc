/*
 * Checks that the log drops repeated lines, joins pieces into lines and ends an unfinished last
 * line with a newline.
 */
#include "messages/warnings.h"

#include <gtest/gtest.h>

namespace fmwiden {
namespace {

TEST(WarningLogTest, HoldsEveryLineOnceInTheOrderFirstWritten) {
  WarningLog log;
  EXPECT_EQ(log.HeldLines(), "");
  log << "fmwiden: /Z is no option; ignored\n";
  // Two writes form one line, so repeats are judged by whole lines.
  log << "fmwiden: no file matches "
      << "A.KIV\n";
  log << "fmwiden: /Z is no option; ignored\n";
  log << "fmwiden: last";
  EXPECT_EQ(log.HeldLines(),
            "fmwiden: /Z is no option; ignored\n"
            "fmwiden: no file matches A.KIV\n"
            "fmwiden: last\n");
}

}  // namespace
}  // namespace fmwiden
