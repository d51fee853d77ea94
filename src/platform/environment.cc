/*
 * Looks names up in a list of NAME=value strings that the caller hands in; the process's own
 * environment is neither read nor changed here. Both look-ups stop at the first entry that
 * matches, and the questions about colour and locale are built on the exact one.
 */
#include "platform/environment.h"

#include "text/path_characters.h"

namespace fmwiden {

std::string UpperCasedEnvValue(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    size_t equals = entry.find('=');
    // An entry without "=" names no variable.
    if (equals == std::string::npos) continue;
    std::string_view entryName = std::string_view(entry).substr(0, equals);
    // Variable names are ASCII; comparing them byte by byte is all the charset could add.
    if (!SameNameIgnoringCase(entryName, name, Charset::kUtf8)) continue;
    std::string value = entry.substr(equals + 1);
    for (char& c : value) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return value;
  }
  return {};
}

std::optional<std::string_view> ExactEnvValue(const std::vector<std::string>& environment,
                                              std::string_view name) {
  for (const std::string& entry : environment) {
    // The size test comes first, so that entry[name.size()] exists; the test for "=" keeps LANG
    // from matching LANGUAGE=de.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      // The view points into the entry's own string, so it must not outlive environment.
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

bool AsksForNoColour(const std::vector<std::string>& environment) {
  const std::optional<std::string_view> noColour = ExactEnvValue(environment, "NO_COLOR");
  return noColour && !noColour->empty();
}

std::optional<std::string_view> MessagesLocale(const std::vector<std::string>& environment) {
  for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string_view> value = ExactEnvValue(environment, name);
    // An empty value counts as unset: LC_ALL= with LANG=de_DE gives de_DE.
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

}  // namespace fmwiden
