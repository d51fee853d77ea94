// The JSON form of a report stays valid JSON whatever bytes a file name or a magic holds.
#include <gtest/gtest.h>

#include "driver/song_report.h"
#include "support/json.h"

namespace fmwiden::testing {
namespace {

TEST(SongReportJson, NamesAndMagicsOfAnyBytesStayValidJson) {
  SongReport report = StartReport(PlanOf(ConversionSettings{}));
  // A quote, a backslash, a control character, a character of two bytes, a byte outside UTF-8, a
  // cut character.
  report.file = std::string("/a\"b\\c\x01\xC3\xA9\xFF\xE3\x81");
  report.fileSize = 3;
  report.kind = SongKind::kNotSong;
  report.exitCode = 1;
  report.refusal = "not a KIV song file";

  const struct {
    std::vector<uint8_t> magic;
    std::string read;
  } magics[] = {
      {{0x00, '"', 0xE9}, std::string("\0\"\xC3\xA9", 4)},
      {{'K', '\\', 'v'}, "K\\v"},
  };
  for (const auto& m : magics) {
    report.magic = m.magic;
    const Json json = ParseJson(FormatReport(report, ReportFormat::kJson));
    EXPECT_EQ(json["file"].String(), "/a\"b\\c\x01\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(json["magic"].String(), m.read);
    EXPECT_TRUE(json["header"].IsNull());
    EXPECT_EQ(json["result"].String(), "not converted");
  }
}

}  // namespace
}  // namespace fmwiden::testing
