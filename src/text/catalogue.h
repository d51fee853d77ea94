// The program's texts in the user's language. Every text stands in the source as the original
// Japanese (UTF-8), which is also its key, the msgid of the translations in po/; a catalogue maps
// those keys to one language, and the empty catalogue is the original itself. The build puts the
// translations into the program (embedded_catalogues.h), so no catalogue is installed beside it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "text/text.h"

namespace fmwiden {

class Catalogue {
 public:
  using Entries = std::map<std::string, std::string, std::less<>>;

  Catalogue() = default;
  explicit Catalogue(Entries entries) : entries_(std::move(entries)) {}

  // The text of `original` in this catalogue's language; the original where it has none. The one
  // way by which every text the user reads is looked up.
  std::string_view Translate(std::string_view original) const;
  // Translate as a program text for the console (Shift-JIS).
  Text Say(std::string_view original) const;
  // Translate, fitted to the cells of the original: as many columns as the original has in
  // Shift-JIS (a double-width character two), padded with blanks after the text, or around it when
  // centred, and cut at a character where it is longer (which the tests do not let happen).
  Text Fitted(std::string_view original, bool centred = false) const;

  // Translate of an original with one "%s" (a name), split there: the text before the name and
  // the text after it. A translation without "%s" gives it all as the text before.
  std::pair<std::string_view, std::string_view> Around(std::string_view original) const;

  const Entries& entries() const { return entries_; }

 private:
  Entries entries_;
};

// The original texts, the catalogue of a run in Japanese.
const Catalogue& OriginalTexts();

// A catalogue read from the text of a .po file: its entries with a msgid and a msgstr, the header
// (empty msgid), fuzzy entries and untranslated ones left out. Nothing, with `error` set, for text
// that is no .po file of that shape.
std::optional<Catalogue> ReadPoCatalogue(std::string_view poText, std::string& error);

// A .po file built into the program, named by its language (the file's name: en for po/en.po).
struct EmbeddedPo {
  std::string_view language;
  std::string_view text;
};
std::span<const EmbeddedPo> EmbeddedPoFiles();

// The built-in catalogue of `language`; the original texts for "ja" and for any language without
// one (also when its .po could not be read, which the tests do not let happen).
Catalogue CatalogueFor(std::string_view language);

// The language of the messages, as gettext picks it: the first entry of `languageList` (LANGUAGE,
// entries separated by ":") that is Japanese or has a built-in catalogue, else the language of
// `locale` (LC_ALL, LC_MESSAGES or LANG, the first that is set, or the system's user interface
// language). "ja" for Japanese, the C or POSIX locale and when nothing is set; a language without
// a catalogue gets English, "en".
std::string MessageLanguage(std::optional<std::string_view> languageList,
                            std::optional<std::string_view> locale);

}  // namespace fmwiden
