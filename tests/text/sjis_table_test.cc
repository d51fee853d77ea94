#include "text/sjis_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/catalogue.h"
#include "text/charset.h"

namespace fmwiden {
namespace {

// What iconv itself makes of bytes, by the program's rule: SHIFT_JIS first, then CP932.
std::optional<std::string> Iconv(const char* to, const char* from, std::string in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char output[16];
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = output;
  size_t outLeft = sizeof output;
  const bool converted =
      iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (!converted) return std::nullopt;
  return std::string(output, static_cast<size_t>(outPtr - output));
}

std::optional<std::string> IconvToUtf8(const std::string& sjis) {
  if (auto utf8 = Iconv("UTF-8", "SHIFT_JIS", sjis)) return utf8;
  return Iconv("UTF-8", "CP932", sjis);
}

std::optional<std::string> IconvToSjis(const std::string& utf8) {
  if (auto sjis = Iconv("SHIFT_JIS", "UTF-8", utf8)) return sjis;
  return Iconv("CP932", "UTF-8", utf8);
}

std::string CodeBytes(uint16_t code) {
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The table is a shortcut past iconv, never another answer: each entry is what iconv gives, both
// ways, and what the conversions of the program give.
TEST(SjisTableTest, EveryEntryIsWhatIconvGivesBothWays) {
  ASSERT_GT(SjisTable().size(), 600u);
  for (const SjisTableEntry& entry : SjisTable()) {
    const std::string sjis = CodeBytes(entry.sjis);
    const std::optional<std::string> utf8 = IconvToUtf8(sjis);
    ASSERT_TRUE(utf8.has_value()) << std::hex << entry.sjis;
    EXPECT_EQ(IconvToSjis(*utf8), sjis) << *utf8;
    EXPECT_EQ(SjisToUtf8(sjis), *utf8) << std::hex << entry.sjis;
    std::string back;
    EXPECT_TRUE(Utf8ToSjis(*utf8, back) && back == sjis) << *utf8;
    EXPECT_EQ(TableCharacterOf(entry.sjis), entry.unicode);
    EXPECT_EQ(TableCodeOf(entry.unicode), entry.sjis);
  }
  EXPECT_EQ(TableCharacterOf(0x8140), u'\u3000');      // the first of row 1
  EXPECT_EQ(TableCodeOf(U'\u5909'), 0x95CF);           // 変, of the messages
  EXPECT_FALSE(TableCharacterOf(0x889F).has_value());  // 亜, of no text of the program
  EXPECT_FALSE(TableCodeOf(U'\u4E9C').has_value());
}

// Every text of the program, the originals (the msgids) and their translations, is shown without
// iconv: a new character in a message belongs in the table (tests/tools/sjis_table.cc remakes it).
TEST(SjisTableTest, HoldsEveryCharacterOfTheProgramsTexts) {
  size_t checked = 0;
  for (const EmbeddedPo& po : EmbeddedPoFiles()) {
    std::string error;
    const std::optional<Catalogue> catalogue = ReadPoCatalogue(po.text, error);
    ASSERT_TRUE(catalogue.has_value()) << error;
    for (const auto& [original, translation] : catalogue->entries()) {
      for (std::string_view text : {std::string_view(original), std::string_view(translation)}) {
        for (size_t pos = 0; pos < text.size();) {
          const size_t length = Utf8CharacterLength(text, pos);
          ASSERT_GT(length, 0u) << text;
          if (length > 1) {
            const std::string_view character = text.substr(pos, length);
            std::string sjis;
            ASSERT_TRUE(Utf8ToSjis(character, sjis)) << character;
            uint16_t code = static_cast<unsigned char>(sjis[0]);
            if (sjis.size() == 2)
              code = static_cast<uint16_t>(code << 8 | static_cast<unsigned char>(sjis[1]));
            EXPECT_TRUE(TableCharacterOf(code).has_value()) << character << " in " << text;
            ++checked;
          }
          pos += length;
        }
      }
    }
  }
  EXPECT_GT(checked, 500u);
}

// A run that shows the program's own texts, held at its question under a real terminal, has mapped
// no iconv module and, in the C locale or C.UTF-8, none of the locale's files: a start that needs
// neither pays for neither.
TEST(SjisTableTest, AQuestionOfTheProgramMapsNoConversionModule) {
  if (!FMWIDEN_LINUX_TESTS) GTEST_SKIP() << "reads /proc";
  testing::TempDir dir;
  dir.Write("SONG.KIV", testing::DemoSong());
  ASSERT_EQ(testing::RunIn(dir.path(), {"SONG.KIV", "/NM"}).exitCode, 0);
  std::filesystem::copy_file(dir / "_ONG.KIV", dir / "OLD.KIV");  // 86 data: asked about
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    testing::PtyTerminal run({.arguments = {"OLD.KIV"},
                              .directory = dir.path(),
                              .environment = {{"LANG", locale}, {"LANGUAGE", std::nullopt}}});
    ASSERT_TRUE(run.WaitForText("それでも変換しますか")) << run.ScreenText();
    const std::string maps = testing::ReadFile("/proc/" + std::to_string(run.pid()) + "/maps");
    EXPECT_EQ(maps.find("gconv"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("/locale"), std::string::npos) << maps;
    run.Send("n");
    EXPECT_EQ(run.WaitForExit(), 3) << run.ScreenText();
  }
}

}  // namespace
}  // namespace fmwiden
