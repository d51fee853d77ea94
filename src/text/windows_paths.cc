/*
 * Works on Windows paths as text, without asking the disk. PathRootLength sorts paths into drive,
 * share, current-drive root and relative, and WindowsAbsolutePath builds on that to join a path to
 * the current folder and resolve its dots. ProgramPathForm and LongPathForm convert at the two
 * borders, from the system's spelling and to it.
 */
#include "text/windows_paths.h"

#include <vector>

#include "text/paths.h"

namespace fmwiden {
namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

bool IsShare(std::string_view path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

std::string WithBackslashes(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
}

}  // namespace

bool IsWindowsOptionToken(std::string_view token) {
  if (token.empty()) return false;
  if (token[0] == '-') return true;
  return token[0] == '/' && !(token.size() >= 2 && IsSeparator(token[1]));
}

bool IsDriveRelative(std::string_view path) {
  return HasDrive(path) && (path.size() == 2 || !IsSeparator(path[2]));
}

// For //server/share/SONG.KIV the separator after the server is at 8 and the one after the share
// at 14, so the root is 15 long. A share with nothing after it is all root.
size_t PathRootLength(std::string_view path) {
  if (path.size() >= 3 && HasDrive(path) && IsSeparator(path[2])) return 3;
  if (IsShare(path)) {
    size_t server = path.find_first_of("/\\", 2);
    if (server == std::string_view::npos) return path.size();
    size_t share = path.find_first_of("/\\", server + 1);
    return share == std::string_view::npos ? path.size() : share + 1;
  }
  if (!path.empty() && IsSeparator(path[0])) return 1;
  return 0;
}

std::optional<std::string> WindowsAbsolutePath(std::string_view path, std::string_view cwd) {
  if (IsDriveRelative(path)) return std::nullopt;
  size_t rootLength = PathRootLength(path);
  std::string full;
  if (rootLength == 0) {
    full = std::string(cwd) + "/" + std::string(path);
  } else if (rootLength == 1) {
    full = std::string(cwd.substr(0, PathRootLength(cwd))) + "/" + std::string(path);
  } else {
    full = std::string(path);
  }
  // This comes before the root is measured: taking off a long-path prefix shortens the text, and
  // the loop splits at "/" only.
  full = ProgramPathForm(full);
  size_t root = PathRootLength(full);
  std::string result = full.substr(0, root);
  if (result.empty() || result.back() != '/') result += '/';
  std::vector<std::string> kept;
  for (size_t start = root; start <= full.size();) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string component = full.substr(start, end - start);
    if (component == "..") {
      // With nothing kept, ".." is simply dropped. From C:/MUSIC, ../../A.KIV becomes C:/A.KIV.
      if (!kept.empty()) kept.pop_back();
    } else if (!component.empty() && component != ".") {
      kept.push_back(std::move(component));
    }
    start = end + 1;
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += '/';
    result += kept[i];
  }
  // The path as given is asked, since the components have lost their separators. With none kept,
  // the root already ends in one.
  if (!kept.empty() && IsSeparator(path.empty() ? ' ' : path.back())) result += '/';
  return result;
}

std::string ProgramPathForm(std::string_view systemPath) {
  std::string path(systemPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string_view view = path;
  // The longer prefix is tested first, because "//?/" matches it too and would leave
  // UNC/server/share, a relative path.
  if (view.substr(0, 8) == "//?/UNC/") return "//" + path.substr(8);
  if (view.substr(0, 4) == "//?/") return path.substr(4);
  return path;
}

std::string LongPathForm(std::string_view absolutePath) {
  std::string path = WithBackslashes(absolutePath);
  if (path.substr(0, 4) == "\\\\?\\") return path;
  if (HasDrive(path) && path.size() >= 3 && path[2] == '\\') return "\\\\?\\" + path;
  // A third character of "?" or "." marks a device or already prefixed path, not a server name.
  if (IsShare(path) && path.size() > 2 && path[2] != '?' && path[2] != '.') {
    return "\\\\?\\UNC\\" + path.substr(2);
  }
  return path;
}

}  // namespace fmwiden
