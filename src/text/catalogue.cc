/*
 * Turns .po text into a map from original to translated text, answers lookups in that map and
 * picks the language of the messages. PoReader works line by line and moves each finished entry
 * into the map; the first malformed line ends the reading with its line number and no catalogue.
 * Lookups go through Translate, which falls back to the original, so an empty catalogue is a
 * working one. Say and Fitted convert that result to Shift-JIS, while Around splits it.
 * MessageLanguage returns a short language name of the kind CatalogueFor takes.
 */
#include "text/catalogue.h"

#include <algorithm>
#include <cstddef>

#include "text/charset.h"

namespace fmwiden {
namespace {

// The language of a locale name or an entry of LANGUAGE: ll of ll_CC.codeset@modifier.
std::string_view LanguageOf(std::string_view name) {
  // Without a delimiter find_first_of gives npos and the whole name is kept: "de_DE.UTF-8" becomes
  // "de", "ja" stays "ja".
  return name.substr(0, name.find_first_of("_.@"));
}

bool IsOriginalLanguage(std::string_view language) {
  return language == "ja" || language == "C" || language == "POSIX";
}

bool HasCatalogue(std::string_view language) {
  std::span<const EmbeddedPo> files = EmbeddedPoFiles();
  return std::any_of(files.begin(), files.end(),
                     [&](const EmbeddedPo& po) { return po.language == language; });
}

// One line of a .po file at a time, with the string literals of its keywords decoded.
class PoReader {
 public:
  explicit PoReader(std::string_view text) : text_(text) {}

  // A small state machine: `entry` gathers one msgid and msgstr, and Finish stores it once
  // something shows that it is over, which is a blank line, a comment, the next msgid or the end
  // of the text.
  std::optional<Catalogue> Read(std::string& error) {
    Catalogue::Entries entries;
    Entry entry;
    std::string* last = nullptr;  // the string that a continuing literal adds to
    for (size_t pos = 0; pos < text_.size();) {
      std::string_view line = NextLine(pos);
      ++lineNumber_;
      if (line.empty() || line[0] == '#') {
        // A comment or an empty line after a msgstr begins the next entry.
        if (entry.hasMsgstr) Finish(entry, entries);
        // Tested after Finish, which resets the entry; the other way round the flag would be lost
        // with the entry before. The flag belongs to the msgid that follows.
        if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) {
          entry.fuzzy = true;
        }
        // A literal must follow its keyword directly, so one after a blank line or a comment is an
        // error.
        last = nullptr;
        continue;
      }
      if (line[0] == '"') {
        if (last == nullptr) return Fail(error, "a string without a keyword before it");
        if (!AppendLiteral(line, *last)) return Fail(error, "a malformed string");
        continue;
      }
      std::string_view keyword = line.substr(0, line.find(' '));
      // A keyword without a blank fills the whole line, and size + 1 would lie beyond its end. The
      // minimum makes `rest` empty instead, which AppendLiteral then rejects.
      std::string_view rest = line.substr(std::min(line.size(), keyword.size() + 1));
      if (keyword == "msgid") {
        if (entry.hasMsgstr) Finish(entry, entries);
        if (entry.started) return Fail(error, "a msgid without a msgstr");
        entry.started = true;
        last = &entry.msgid;
      } else if (keyword == "msgstr") {
        if (!entry.started || entry.hasMsgstr) return Fail(error, "a msgstr without a msgid");
        entry.hasMsgstr = true;
        last = &entry.msgstr;
      } else if (keyword == "msgctxt" || keyword == "msgid_plural" ||
                 keyword.starts_with("msgstr[")) {
        return Fail(error, "contexts and plural forms are not used here");
      } else {
        return Fail(error, "an unknown keyword");
      }
      // `last` is set here, since the branches that leave it alone have returned. The keyword's
      // own literal may be "" with the text on continuing lines, which are added to the same
      // string.
      if (!AppendLiteral(rest, *last)) return Fail(error, "a malformed string");
    }
    if (entry.started && !entry.hasMsgstr) return Fail(error, "a msgid without a msgstr");
    // The last entry has no line after it that would store it. For text without entries this does
    // nothing, and the catalogue is empty.
    Finish(entry, entries);
    return Catalogue(std::move(entries));
  }

 private:
  struct Entry {
    bool started = false;
    bool hasMsgstr = false;
    bool fuzzy = false;
    std::string msgid;
    std::string msgstr;
  };

  std::string_view NextLine(size_t& pos) {
    if (pos >= text_.size()) return {};
    size_t end = text_.find('\n', pos);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos, end - pos);
    // May lie one past the end of the text when the last line has no line feed; the loop in Read
    // stops there.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
  }

  // A C string literal, its escapes decoded, appended to `into`.
  static bool AppendLiteral(std::string_view literal, std::string& into) {
    // The size is tested first because a single quote would pass as both the opening and the
    // closing one.
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return false;
    literal = literal.substr(1, literal.size() - 2);
    for (size_t i = 0; i < literal.size(); ++i) {
      char c = literal[i];
      if (c == '"') return false;
      if (c != '\\') {
        into += c;
        continue;
      }
      // The closing quote is already removed, so a backslash at the end had escaped it: "abc\" is
      // no complete literal.
      if (++i == literal.size()) return false;
      switch (literal[i]) {
        case 'n':
          into += '\n';
          break;
        case 't':
          into += '\t';
          break;
        case 'r':
          into += '\r';
          break;
        case '"':
          into += '"';
          break;
        case '\\':
          into += '\\';
          break;
        default:
          return false;
      }
    }
    return true;
  }

  static void Finish(Entry& entry, Catalogue::Entries& entries) {
    if (entry.started && !entry.fuzzy && !entry.msgid.empty() && !entry.msgstr.empty()) {
      // When a msgid occurs twice, the later translation replaces the earlier.
      entries.insert_or_assign(std::move(entry.msgid), std::move(entry.msgstr));
    }
    // Runs for dropped entries too, so that neither the flags nor the moved-from strings reach the
    // next entry.
    entry = Entry();
  }

  std::optional<Catalogue> Fail(std::string& error, std::string_view what) const {
    error = "line " + std::to_string(lineNumber_) + ": " + std::string(what);
    return std::nullopt;
  }

  std::string_view text_;
  int lineNumber_ = 0;
};

}  // namespace

std::string_view Catalogue::Translate(std::string_view original) const {
  // The map's transparent comparison takes the view without building a string. The view returned
  // points into this catalogue or at the caller's text, and is valid only as long as that is.
  auto found = entries_.find(original);
  return found == entries_.end() ? original : std::string_view(found->second);
}

std::pair<std::string_view, std::string_view> Catalogue::Around(std::string_view original) const {
  std::string_view text = Translate(original);
  size_t name = text.find("%s");
  if (name == std::string_view::npos) return {text, {}};
  return {text.substr(0, name), text.substr(name + 2)};
}

Text Catalogue::Say(std::string_view original) const {
  return Sjis(Translate(original));
}

Text Catalogue::Fitted(std::string_view original, bool centred) const {
  // In Shift-JIS the byte count is the column count: two for a double-byte character, one for
  // ASCII and half-width katakana.
  const size_t width = Sjis(original).Bytes().size();
  std::string text = Say(original).Bytes();
  if (text.size() > width) {
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
      size_t next = i + (IsLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1);
      // `end` moves by whole characters only. With a width of 5 and three double-byte characters
      // it reaches 4, the next step would be 6, and the text is cut to 4 bytes; one blank then
      // fills the fifth column.
      if (next > width) break;
      end = i = next;
    }
    text.resize(end);
  }
  const size_t spare = width - text.size();
  // An odd blank goes after the text: 3 spare columns give 1 before and 2 after.
  const size_t before = centred ? spare / 2 : 0;
  return SjisBytes(std::string(before, ' ') + text + std::string(spare - before, ' '));
}

const Catalogue& OriginalTexts() {
  static const Catalogue original;
  return original;
}

std::optional<Catalogue> ReadPoCatalogue(std::string_view poText, std::string& error) {
  return PoReader(poText).Read(error);
}

Catalogue CatalogueFor(std::string_view language) {
  for (const EmbeddedPo& po : EmbeddedPoFiles()) {
    if (po.language != language) continue;
    std::string error;
    if (std::optional<Catalogue> catalogue = ReadPoCatalogue(po.text, error)) return *catalogue;
  }
  return Catalogue();
}

std::string MessageLanguage(std::optional<std::string_view> languageList,
                            std::optional<std::string_view> locale) {
  if (languageList && !languageList->empty()) {
    std::string_view list = *languageList;
    while (!list.empty()) {
      std::string_view entry = list.substr(0, list.find(':'));
      // The minimum covers the last entry, which has no colon after it. "de:en" loses 3 characters
      // and leaves "en"; "en" then loses its 2.
      list.remove_prefix(std::min(list.size(), entry.size() + 1));
      std::string_view language = LanguageOf(entry);
      if (IsOriginalLanguage(language)) return "ja";
      if (HasCatalogue(language)) return std::string(language);
    }
    return "en";
  }
  if (!locale || locale->empty()) return "ja";
  std::string_view language = LanguageOf(*locale);
  if (IsOriginalLanguage(language)) return "ja";
  return HasCatalogue(language) ? std::string(language) : "en";
}

}  // namespace fmwiden
