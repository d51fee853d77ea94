// Path texts as the user types them: "/" and "\" both separate directories, and letter case does
// not matter when a name is looked up (file_system.h). These rules know no drive letters; a file
// system with drives makes its absolute paths itself (FileSystem::AbsolutePath). In a Shift-JIS
// charset a lead byte protects the byte after it, so a trail byte 5Ch is no separator.
#pragma once

#include <string>
#include <string_view>

#include "console/charset.h"

namespace fmwiden {

bool IsSeparator(char c);

struct SplitParts {
  std::string dir;   // everything up to and including the last separator
  std::string name;  // from there to the last "." (or the end)
  std::string ext;   // the rest, dot included
  bool operator==(const SplitParts&) const = default;
};

SplitParts SplitPath(std::string_view path, Charset nameEncoding);

// The absolute form of path against the current directory cwd (absolute, "/"-separated):
// separators become "/", "." components go and ".." takes the component before it with it (at
// the root only itself). A trailing separator stays. Letter case is kept.
std::string ExpandPath(std::string_view path, std::string_view cwd, Charset nameEncoding);

// Removes one trailing separator.
void StripBackslash(std::string& path);
// Appends "/" when the path is empty or does not end with a separator.
void AddBackslash(std::string& path);

// DOS-style wildcard match of a file name against the last component of a search pattern: name
// and extension (split at the last dot) are matched apart, "*" matches any run of characters and
// "?" one character, ASCII letters without regard to case. "SONG." matches SONG alone.
bool MatchesPattern(std::string_view name, std::string_view pattern, Charset nameEncoding);

// True when the text holds "*" or "?" (no trail byte of either encoding is one of them).
bool HasWildcards(std::string_view text);

}  // namespace fmwiden
