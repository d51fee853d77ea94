#include "platform/file_system.h"

#include <utility>

#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden {

FileError::FileError(std::string path_, std::string reason_, FileAccess access_)
    : std::runtime_error(path_ + ": " + reason_),
      path(std::move(path_)),
      reason(std::move(reason_)),
      access(access_) {}

bool FileSystem::IsSlashPath(std::string_view token, bool letterTakesPath) {
  const size_t lastSlash = token.rfind('/');
  if (lastSlash == 0 || lastSlash == std::string_view::npos) return false;
  // Only the options that take a path hold one, so a further "/" after another letter makes a
  // path, even a mistyped one: "/tunes/typo/B.KIV" names a file, it is no /T.
  if (!letterTakesPath) return true;
  return IsDirectory(token.substr(0, lastSlash));
}

std::string FileSystem::MakeAbsolute(std::string_view path, std::string_view cwd) {
  return AbsolutePath(path, cwd);
}

size_t FileSystem::LeadingCharacterLength(std::string_view name, Charset nameEncoding) const {
  return name.empty() ? 0 : CharacterLength(name, 0, nameEncoding);
}

int FileSystem::CompareNames(std::string_view a, std::string_view b, Charset nameEncoding) const {
  return UpperCasedName(a, nameEncoding).compare(UpperCasedName(b, nameEncoding));
}

}  // namespace fmwiden
