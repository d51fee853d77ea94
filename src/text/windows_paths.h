// Path texts on Windows. Inside the program a path is UTF-8 with "/" separators: C:/MUSIC/SONG.KIV,
// or //server/share/SONG.KIV for a share. The wide-character calls get the long form with "\"
// (\\?\C:\MUSIC\SONG.KIV), so a path is not held to the old limit of 260 characters. These are
// text rules only, so that they build and test anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fmwiden {

// True for a token that is an option: one that begins with "-", or with "/" but not "//" (a
// share, a path). A "/" token is an option even where a directory of that name exists.
bool IsWindowsOptionToken(std::string_view token);

// True for a drive letter whose colon no separator follows (D: or D:SONG.KIV): a path on that
// drive's own current directory, which a program started from a console does not know.
bool IsDriveRelative(std::string_view path);

// The length of the part of path that names its root and that stays as it is when the rest is
// spelled as on disk: "C:/", "//server/share/", "/" (the current drive's root) or nothing.
size_t PathRootLength(std::string_view path);

// The absolute form of path against the absolute folder cwd, in program form: a drive or share
// path stands on its own, a path beginning with one separator starts at the root of cwd's drive or
// share, any other is taken from cwd. "." components go and ".." takes the component before it
// with it, never the root. A trailing separator stays. Nothing for a drive-relative path.
std::optional<std::string> WindowsAbsolutePath(std::string_view path, std::string_view cwd);

// "\" separators become "/", and the long-path prefixes \\?\ and \\?\UNC\ go.
std::string ProgramPathForm(std::string_view systemPath);

// The long form of an absolute path in program form (a drive or a share), with "\" separators.
// Other paths come back with "\" separators only.
std::string LongPathForm(std::string_view absolutePath);

}  // namespace fmwiden
