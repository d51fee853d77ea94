// Path texts as the user types them: "/" and "\" both separate directories, and letter case does
// not matter when a name is looked up (file_system.h). These rules know no drive letters: a file
// system with drives makes its absolute paths itself (FileSystem::MakeAbsolute), Windows's by
// windows_paths.h. In a
// Shift-JIS charset a lead byte protects the byte after it, so a trail byte 5Ch is no separator.
//
// The file services take native paths instead: only "/" separates, and "\" is a byte of a name
// like any other, since a name found on disk may hold one. NativePath turns what the user typed
// into one; a name that a directory search returned is appended to a native path as it is.
#pragma once

#include <string>
#include <string_view>

#include "text/charset.h"

namespace fmwiden {

bool IsSeparator(char c);

struct SplitParts {
  std::string dir;   // everything up to and including the last separator
  std::string name;  // from there to the last "." (or the end)
  std::string ext;   // the rest, dot included
  bool operator==(const SplitParts&) const = default;
};

SplitParts SplitPath(std::string_view path, Charset nameEncoding);
// The same split of a native path: the directory ends at the last "/".
SplitParts SplitNativePath(std::string_view path, Charset nameEncoding);

// The typed path with every "\" that stands as a character of its own turned into "/".
std::string NativePath(std::string_view typed, Charset nameEncoding);

// The absolute form of a native path against the current directory cwd (absolute,
// "/"-separated): "." components go and ".." takes the component before it with it (at the root
// only itself). A trailing "/" stays. Letter case is kept, and so is every "\" byte in a name.
std::string AbsolutePath(std::string_view path, std::string_view cwd);

// The absolute form of a native path as a system resolves it that takes ".." from where the
// component before it leads (through symbolic links): against cwd when relative, "." components
// and repeated "/" dropped, ".." kept. A trailing "/" stays.
std::string SystemAbsolutePath(std::string_view path, std::string_view cwd);

// Removes one trailing separator.
void StripBackslash(std::string& path);
// The same, except that a root keeps its separator: "/" and a drive's root "A:\" (without it "A:"
// would mean the drive's current directory). Elsewhere "A:\" and "A:" name one directory.
void StripBackslashKeepingRoot(std::string& path);
// Appends "/" when the path is empty or does not end with a separator.
void AddBackslash(std::string& path);

// DOS-style wildcard match of a file name against the last component of a search pattern: name
// and extension (split at the last dot) are matched apart, "*" matches any run of characters and
// "?" one character, ASCII letters without regard to case. "SONG." matches SONG alone.
bool MatchesPattern(std::string_view name, std::string_view pattern, Charset nameEncoding);
// The same with this rule for two characters (one each) that match: a system whose names ignore
// the case of other letters too gives its own.
using SameCharacterRule = bool (*)(std::string_view a, std::string_view b);
bool MatchesPattern(std::string_view name, std::string_view pattern, Charset nameEncoding,
                    SameCharacterRule sameCharacter);

// True when the text holds "*" or "?" (no trail byte of either encoding is one of them).
bool HasWildcards(std::string_view text);

}  // namespace fmwiden
