#include "text/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "text/charset.h"

namespace fmwiden {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const fs::path kSource = FMWIDEN_SOURCE_DIR;

TEST(CatalogueTest, ReadsThePoFormatTranslatorsWrite) {
  std::string error;
  std::optional<Catalogue> read = ReadPoCatalogue(
      "# a comment\n"
      "msgid \"\"\n"
      "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#. for the translator\n"
      "#, c-format\n"
      "msgid \"ファイル（%s）\"\n"
      "msgstr \"file (%s)\"\n"
      "\n"
      "msgid \"\"\n"
      "\"続き\"\n"
      "\"の行\"\n"
      "msgstr \"continued \\\"quoted\\\" \\\\ line\"\r\n"
      "#, fuzzy\n"
      "msgid \"あいまい\"\n"
      "msgstr \"fuzzy\"\n"
      "msgid \"未訳\"\n"
      "msgstr \"\"\n"
      "msgid \"最後\"\n"
      "msgstr \"last\"",
      error);
  ASSERT_TRUE(read) << error;
  const Catalogue::Entries expected = {{"ファイル（%s）", "file (%s)"},
                                       {"続きの行", "continued \"quoted\" \\ line"},
                                       {"最後", "last"}};
  EXPECT_EQ(read->entries(), expected);
  EXPECT_EQ(read->Translate("未訳"), "未訳");
  EXPECT_EQ(read->Translate("あいまい"), "あいまい");
}

TEST(CatalogueTest, RefusesWhatIsNoPoFileOfThatShape) {
  for (std::string_view text : {
           "msgid \"a\"\n",                            // no msgstr
           "msgstr \"a\"\n",                           // no msgid
           "msgid \"a\"\nmsgid \"b\"\nmsgstr \"\"\n",  // two msgids
           "msgid \"a\nmsgstr \"b\"\n",                // an open string
           "msgid \"a\" x\nmsgstr \"b\"\n",            // more after the string
           "msgid \"\\q\"\nmsgstr \"b\"\n",            // an unknown escape
           "\"a\"\n",                                  // a string without a keyword
           "msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"b\"\n",
           "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n",
       }) {
    std::string error;
    EXPECT_FALSE(ReadPoCatalogue(text, error)) << text;
    EXPECT_TRUE(error.starts_with("line ")) << error;
  }
}

TEST(CatalogueTest, FitsATranslationIntoTheCellsOfTheOriginal) {
  const Catalogue catalogue({{"ボリューム変化", "Volume"},
                             {"しない", "no"},
                             {"す  る", "yes"},
                             {"確定", "confirm"},
                             {"中止", "止め"}});
  EXPECT_EQ(catalogue.Fitted("ボリューム変化").Bytes(), "Volume        ");  // 14 columns
  EXPECT_EQ(catalogue.Fitted("しない", true).Bytes(), "  no  ");
  EXPECT_EQ(catalogue.Fitted("す  る", true).Bytes(), " yes  ");
  EXPECT_EQ(catalogue.Fitted("確定").Bytes(), "conf");  // cut, which the .po's test forbids
  EXPECT_EQ(catalogue.Fitted("中止").Bytes(), Sjis("止め").Bytes());
  // Without a translation the original fills its cells exactly.
  EXPECT_EQ(catalogue.Fitted("変換しない", true).Bytes(), Sjis("変換しない").Bytes());
}

TEST(CatalogueTest, SplitsATextAroundItsName) {
  const Catalogue catalogue({{"%s を変換中", "Converting %s now"}, {"名なし", "no name"}});
  EXPECT_EQ(catalogue.Around("%s を変換中"),
            (std::pair<std::string_view, std::string_view>("Converting ", " now")));
  EXPECT_EQ(OriginalTexts().Around("%s を変換中"),
            (std::pair<std::string_view, std::string_view>("", " を変換中")));
  EXPECT_EQ(catalogue.Around("名なし"),
            (std::pair<std::string_view, std::string_view>("no name", "")));
}

TEST(CatalogueTest, PicksTheLanguageAsGettextReadsTheEnvironment) {
  struct Case {
    std::optional<std::string_view> languageList, locale;
    std::string_view language;
  } cases[] = {
      {std::nullopt, std::nullopt, "ja"},  // nothing set
      {std::nullopt, "", "ja"},
      {std::nullopt, "C", "ja"},
      {std::nullopt, "C.UTF-8", "ja"},
      {std::nullopt, "POSIX", "ja"},
      {std::nullopt, "ja_JP.UTF-8", "ja"},
      {std::nullopt, "ja_JP.SJIS", "ja"},
      {std::nullopt, "en_US.UTF-8", "en"},
      {std::nullopt, "en_GB.ISO-8859-1@euro", "en"},
      {std::nullopt, "de_DE.UTF-8", "en"},  // no German catalogue: English
      {"", "ja_JP.UTF-8", "ja"},            // an empty LANGUAGE counts as unset
      {"en", "C.UTF-8", "en"},              // LANGUAGE wins over the locale
      {"ja", "en_US.UTF-8", "ja"},
      {"ja_JP", "en_US.UTF-8", "ja"},
      {"de:fr:ja", "en_US.UTF-8", "ja"},  // the first entry that has texts
      {"de:en_GB:ja", "C", "en"},
      {"de", "ja_JP.UTF-8", "en"},  // only languages without texts: English
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageLanguage(c.languageList, c.locale), c.language)
        << c.languageList.value_or("(unset)") << " " << c.locale.value_or("(unset)");
  }
}

// ---- The translations in po/ against the program's sources and the manual page.

struct PoEntry {
  std::string msgstr;
  std::string note;  // the translator's comments (#.)
};

// The built-in .po files, each read as the program reads it, with the notes beside.
std::map<std::string, PoEntry> EntriesOf(const EmbeddedPo& po) {
  std::string error;
  std::optional<Catalogue> catalogue = ReadPoCatalogue(po.text, error);
  EXPECT_TRUE(catalogue) << po.language << ".po: " << error;
  std::map<std::string, PoEntry> entries;
  if (!catalogue) return entries;
  for (const auto& [msgid, msgstr] : catalogue->entries()) entries[msgid].msgstr = msgstr;
  std::istringstream lines{std::string(po.text)};
  std::string note;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#.")) note += line.substr(2);
    if (line.starts_with("msgid \"")) {
      std::string msgid = line.substr(7, line.size() - 8);
      if (entries.contains(msgid)) entries[msgid].note = note;
      note.clear();
    }
  }
  return entries;
}

// Every string literal of a C++ source (comments and character literals passed over), with the
// escapes \" and \\ decoded; others are kept as written, so that a literal with an escape
// sequence in it is never taken for a text.
std::vector<std::string> StringLiterals(const std::string& source) {
  std::vector<std::string> literals;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (source.compare(i, 2, "/*") == 0) {
      i = source.find("*/", i) + 1;
    } else if (source[i] == '\'') {
      for (++i; i < source.size() && source[i] != '\''; ++i) {
        if (source[i] == '\\') ++i;
      }
    } else if (source[i] == '"') {
      std::string literal;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\' && (source[i + 1] == '"' || source[i + 1] == '\\')) ++i;
        literal += source[i];
      }
      literals.push_back(literal);
    }
  }
  return literals;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The texts with characters beyond ASCII that stay as they are in every language: the banner's
// title, the usage text (English already), the channels' names, the arrows.
bool StaysAsItIs(std::string_view literal) {
  static const std::set<std::string_view> kept = {
      " OPN to OPNA Data converter ＦＭＷＩＤＥＮ   Version ",
      "     By  ＬＯＭＡＮ",
      "  Ｆ Ｍ １  ",
      "  Ｆ Ｍ ２  ",
      "  Ｆ Ｍ ３  ",
      "  ＳＳＧ１  ",
      "  ＳＳＧ２  ",
      "  ＳＳＧ３  ",
      " → ",
      " [Ctrl]+[←][→] : ",
  };
  // The usage lines, which end with their line break.
  return kept.contains(literal) || literal.ends_with("\\r\\n");
}

// The texts of the program that are no ASCII, by the file they stand in.
std::map<std::string, std::string> JapaneseLiterals() {
  std::map<std::string, std::string> found;  // literal -> a file it stands in
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
    const fs::path& path = entry.path();
    if (path.extension() != ".cc" && path.extension() != ".h") continue;
    for (const std::string& literal : StringLiterals(ReadText(path))) {
      if (!IsAscii(literal) && !StaysAsItIs(literal)) {
        found.emplace(literal, fs::relative(path, kSource).string());
      }
    }
  }
  return found;
}

TEST(TranslationsTest, EveryTextOfTheProgramHasATranslationAndEveryTranslationATextOfTheProgram) {
  const std::map<std::string, std::string> texts = JapaneseLiterals();
  ASSERT_GT(texts.size(), 40u);  // the scan found the program's texts
  ASSERT_FALSE(EmbeddedPoFiles().empty());
  for (const EmbeddedPo& po : EmbeddedPoFiles()) {
    SCOPED_TRACE(std::string(po.language) + ".po");
    const std::map<std::string, PoEntry> entries = EntriesOf(po);
    for (const auto& [text, file] : texts) {
      EXPECT_TRUE(entries.contains(text))
          << "no translation of \"" << text << "\" (" << file << ")";
    }
    for (const auto& [msgid, entry] : entries) {
      EXPECT_TRUE(texts.contains(msgid)) << "a translation of no text of the program: " << msgid;
    }
  }
}

// The columns that an "Editor: N columns" note gives, if the note has one.
std::optional<size_t> EditorColumns(const std::string& note) {
  constexpr std::string_view kLead = "Editor: ";
  const size_t at = note.find(kLead);
  if (at == std::string::npos) return std::nullopt;
  size_t end = at + kLead.size();
  while (end < note.size() && note[end] >= '0' && note[end] <= '9') ++end;
  if (end == at + kLead.size() || note.compare(end, 8, " columns") != 0) return std::nullopt;
  return std::stoul(note.substr(at + kLead.size(), end - at - kLead.size()));
}

// The text between the quotes of a macro line such as `.B "text"`, if the line is one.
std::optional<std::string> QuotedArgument(const std::string& line, std::string_view macro) {
  const std::string lead = std::string(macro) + " \"";
  if (!line.starts_with(lead) || !line.ends_with("\"") || line.size() <= lead.size() + 1) {
    return std::nullopt;
  }
  std::string text = line.substr(lead.size(), line.size() - lead.size() - 1);
  if (text.find('"') != std::string::npos) return std::nullopt;
  return text;
}

TEST(TranslationsTest, EveryTranslationCanBeShownAndKeepsItsNameAndItsCells) {
  for (const EmbeddedPo& po : EmbeddedPoFiles()) {
    for (const auto& [msgid, entry] : EntriesOf(po)) {
      SCOPED_TRACE(std::string(po.language) + ".po: " + msgid);
      std::string sjis;
      // The screen is the PC-98's: its characters are those of Shift-JIS.
      EXPECT_TRUE(Utf8ToSjis(entry.msgstr, sjis)) << entry.msgstr;
      EXPECT_EQ(msgid.find("%s") == std::string::npos,
                entry.msgstr.find("%s") == std::string::npos);
      if (std::optional<size_t> columns = EditorColumns(entry.note)) {
        const size_t width = *columns;
        EXPECT_EQ(Sjis(msgid).Bytes().size(), width) << "the note names the original's columns";
        EXPECT_LE(sjis.size(), width) << entry.msgstr;
      }
    }
  }
}

// The manual page gives every text of the program with its English: under DIAGNOSTICS the
// messages, under EDITOR the labels, each an entry whose tag is the original in quotes and whose
// first line the English, in italics.
TEST(TranslationsTest, TheManualPageShowsEveryTextWithItsEnglish) {
  std::istringstream page(ReadText(kSource / "doc" / "fmwiden.1.in"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(page, line);) lines.push_back(line);
  std::map<std::string, std::string> shown;
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    std::optional<std::string> original = QuotedArgument(lines[i + 1], ".B");
    std::optional<std::string> english = QuotedArgument(lines[i + 2], ".I");
    if (original && english) shown[*original] = *english;
  }
  std::map<std::string, std::string> english;
  for (const EmbeddedPo& po : EmbeddedPoFiles()) {
    if (po.language != "en") continue;
    for (const auto& [msgid, entry] : EntriesOf(po)) english[msgid] = entry.msgstr;
  }
  EXPECT_EQ(shown, english);
}

}  // namespace
}  // namespace fmwiden
