#include "text/paths.h"

#include <vector>

#include "text/path_characters.h"

namespace fmwiden {
namespace {

// Where the name part of path begins: just after its last separator.
size_t NameStart(std::string_view path, Charset nameEncoding) {
  PathCharacters characters(path, nameEncoding);
  size_t start = 0;
  for (size_t pos = 0; pos < path.size();) {
    size_t length = characters.LengthAt(pos);
    if (length == 1 && IsSeparator(path[pos])) start = pos + 1;
    pos += length;
  }
  return start;
}

// Where the extension of a name begins: its last dot, or the end when it has none.
size_t ExtensionStart(std::string_view name, Charset nameEncoding) {
  PathCharacters characters(name, nameEncoding);
  size_t dot = name.size();
  for (size_t pos = 0; pos < name.size();) {
    size_t length = characters.LengthAt(pos);
    if (length == 1 && name[pos] == '.') dot = pos;
    pos += length;
  }
  return dot;
}

// "/" is never the second byte of a double-byte character, so a native path splits bytewise.
size_t NativeNameStart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

SplitParts SplitAt(std::string_view path, size_t nameStart, Charset nameEncoding) {
  std::string_view file = path.substr(nameStart);
  size_t dot = ExtensionStart(file, nameEncoding);
  return {std::string(path.substr(0, nameStart)), std::string(file.substr(0, dot)),
          std::string(file.substr(dot))};
}

// "*" and "?" against one part of a name. A "*" that failed to reach a match is retried one
// character further on; only the latest "*" needs retrying, since an earlier one can only
// absorb what the later one would.
bool MatchesWildcards(std::string_view text, std::string_view pattern, Charset nameEncoding,
                      SameCharacterRule sameCharacter) {
  PathCharacters textCharacters(text, nameEncoding);
  PathCharacters patternCharacters(pattern, nameEncoding);
  size_t t = 0, p = 0;
  size_t starPattern = std::string_view::npos, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starText = t;
      continue;
    }
    size_t textLength = textCharacters.LengthAt(t);
    if (p < pattern.size()) {
      size_t patternLength = patternCharacters.LengthAt(p);
      if ((patternLength == 1 && pattern[p] == '?') ||
          sameCharacter(text.substr(t, textLength), pattern.substr(p, patternLength))) {
        t += textLength;
        p += patternLength;
        continue;
      }
    }
    if (starPattern == std::string_view::npos) return false;
    p = starPattern;
    starText += textCharacters.LengthAt(starText);
    t = starText;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

SplitParts SplitPath(std::string_view path, Charset nameEncoding) {
  return SplitAt(path, NameStart(path, nameEncoding), nameEncoding);
}

SplitParts SplitNativePath(std::string_view path, Charset nameEncoding) {
  return SplitAt(path, NativeNameStart(path), nameEncoding);
}

std::string NativePath(std::string_view typed, Charset nameEncoding) {
  std::string native(typed);
  PathCharacters characters(typed, nameEncoding);
  for (size_t pos = 0; pos < native.size();) {
    // Measured in the typed text: each "\" turned into "/" would cut the names after it short.
    size_t length = characters.LengthAt(pos);
    if (length == 1 && native[pos] == '\\') native[pos] = '/';
    pos += length;
  }
  return native;
}

std::string AbsolutePath(std::string_view path, std::string_view cwd) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    full.append(cwd);
    full += '/';
  }
  full.append(path);

  std::vector<std::string_view> kept;
  for (std::string_view component : NativeComponents(full)) {
    if (component == ".") continue;
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(component);
  }

  std::string result = "/";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += '/';
    result.append(kept[i]);
  }
  if (!kept.empty() && full.back() == '/') result += '/';
  return result;
}

// Only the last byte is looked at (no charset is at hand here), so a Shift-JIS name whose
// last character has the trail byte 5Ch loses that byte, as it did on DOS.
void StripBackslash(std::string& path) {
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
}

void StripBackslashKeepingRoot(std::string& path) {
  const char drive = path.empty() ? '\0' : static_cast<char>(path[0] & ~0x20);
  const bool driveRoot =
      path.size() == 3 && drive >= 'A' && drive <= 'Z' && path[1] == ':' && IsSeparator(path[2]);
  if (path.size() == 1 || driveRoot) return;
  StripBackslash(path);
}

void AddBackslash(std::string& path) {
  if (path.empty() || !IsSeparator(path.back())) path += '/';
}

bool MatchesPattern(std::string_view name, std::string_view pattern, Charset nameEncoding) {
  return MatchesPattern(name, pattern, nameEncoding, SameCharacterIgnoringCase);
}

bool MatchesPattern(std::string_view name, std::string_view pattern, Charset nameEncoding,
                    SameCharacterRule sameCharacter) {
  std::string_view last = pattern.substr(NameStart(pattern, nameEncoding));
  size_t patternDot = ExtensionStart(last, nameEncoding);
  // A pattern without a dot is matched against the whole name, so that "*" finds names with
  // and without an extension alike.
  if (patternDot == last.size()) return MatchesWildcards(name, last, nameEncoding, sameCharacter);

  size_t nameDot = ExtensionStart(name, nameEncoding);
  std::string_view nameExtension = nameDot < name.size() ? name.substr(nameDot + 1) : "";
  return MatchesWildcards(name.substr(0, nameDot), last.substr(0, patternDot), nameEncoding,
                          sameCharacter) &&
         MatchesWildcards(nameExtension, last.substr(patternDot + 1), nameEncoding, sameCharacter);
}

bool HasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace fmwiden
