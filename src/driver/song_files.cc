#include "driver/song_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "messages/warnings.h"
#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

// True when the entry found is spelled as the name was typed: "SONG." is SONG on disk, and the
// extension that the search added (extensionAdded) may stand in any case.
bool SpelledAsTyped(const std::string& found, const SplitParts& typed, bool extensionAdded,
                    Charset nameEncoding) {
  if (found == typed.name + typed.ext || (typed.ext == "." && found == typed.name)) return true;
  if (!extensionAdded) return false;
  const SplitParts parts = SplitNativePath(found, nameEncoding);
  return parts.name == typed.name && SameNameIgnoringCase(parts.ext, typed.ext, nameEncoding);
}

// The one file that a name without wildcards names, of the entries (in name order) that match it
// without regard to case: the one spelled as typed, else the first, the others told.
std::vector<std::string> NamedFile(std::vector<std::string> names, const SplitParts& typed,
                                   bool extensionAdded, const std::string& pattern,
                                   Services& services) {
  for (bool extensionInAnyCase : {false, true}) {
    for (const std::string& found : names) {
      if (SpelledAsTyped(found, typed, extensionInAnyCase && extensionAdded,
                         services.nameEncoding)) {
        return {found};
      }
    }
  }
  if (names.size() > 1) {
    std::string others;
    for (size_t i = 1; i < names.size(); ++i) others += (i > 1 ? ", " : "") + names[i];
    Warn(services, pattern + " names no file exactly but several in other cases: " + names.front() +
                       " is taken, not " + others);
  }
  names.resize(1);
  return names;
}

// Why a name finds no song file: nothing of that name, or something that is no regular file (a
// FIFO, a directory, a link that leads nowhere), which the search for songs passes over.
std::string NothingMatches(const std::string& pattern, const std::string& native,
                           Services& services) {
  const SplitParts typed = SplitNativePath(native, services.nameEncoding);
  std::vector<std::string> entries;
  if (!HasWildcards(typed.name + typed.ext)) {
    entries = services.files.FindFiles(native, SearchMask::kEverything);
  }
  if (entries.empty()) return "no file matches " + pattern;
  const std::string path = typed.dir + entries.front();
  if (services.files.IsDirectory(path)) return path + " is a directory, not a song file";
  try {
    services.files.OpenForReading(path);
  } catch (const FileError& error) {
    if (error.reason == std::strerror(ENOENT)) return path + " is a link that leads to nothing";
    if (error.reason != kNotRegularFile) return path + " cannot be read: " + error.reason;
  }
  return path + " is not a regular file";
}

}  // namespace

void SortInNameOrder(std::vector<std::string>& names, const FileSystem& files,
                     Charset nameEncoding) {
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const int order = files.CompareNames(a, b, nameEncoding);
    return order != 0 ? order < 0 : a < b;
  });
}

std::string SearchedFileSpec(const std::string& fileSpec, Charset nameEncoding) {
  SplitParts parts = SplitPath(fileSpec, nameEncoding);
  if (parts.ext.empty() || parts.ext == ".*") parts.ext = ".KIV";
  return parts.dir + parts.name + parts.ext;
}

std::vector<SongFile> CollectSongFiles(const std::vector<std::string>& fileSpecs,
                                       Services& services) {
  const std::string cwd = services.files.CurrentDirectory();
  std::vector<SongFile> songs;
  // A name in a directory the file system identifies, else the absolute path as spelled on disk.
  std::set<std::string> taken;
  for (std::string given : fileSpecs) {
    std::string pattern = SearchedFileSpec(given, services.nameEncoding);
    std::string native = services.files.StandAlonePath(NativePath(pattern, services.nameEncoding));
    std::vector<std::string> names = services.files.FindFiles(native, SearchMask::kFiles);
    // A name typed in Shift-JIS (a response file of a PC-98) finds its own bytes first, then the
    // file of that name in this system's UTF-8.
    if (std::optional<std::string> spelled =
            Utf8SpellingOfShiftJisNames(given, services.nameEncoding);
        names.empty() && spelled) {
      given = *spelled;
      pattern = SearchedFileSpec(given, services.nameEncoding);
      native = services.files.StandAlonePath(NativePath(pattern, services.nameEncoding));
      names = services.files.FindFiles(native, SearchMask::kFiles);
    }
    if (names.empty()) {
      // A folder dropped on the program, or typed where its songs were meant.
      const std::string songs = services.files.SongsOfFolder(given);
      const bool folder =
          !songs.empty() && services.files.IsDirectory(services.files.StandAlonePath(
                                NativePath(given, services.nameEncoding)));
      Warn(services, folder ? "no file matches " + pattern + "; " + given +
                                  " is a folder: name its songs as \"" + songs + "\""
                            : NothingMatches(pattern, native, services));
      continue;
    }
    SortInNameOrder(names, services.files, services.nameEncoding);
    const SplitParts typed = SplitNativePath(native, services.nameEncoding);
    const SplitParts asGiven = SplitPath(given, services.nameEncoding);
    if (!HasWildcards(asGiven.name + asGiven.ext)) {
      const bool extensionAdded = asGiven.ext != typed.ext;
      names = NamedFile(std::move(names), typed, extensionAdded, pattern, services);
    }
    // The directory as typed, looked up once; the names found in it are taken as they are.
    std::string dir = typed.dir;
    if (!dir.empty()) dir = services.files.ResolvePath(dir);
    // "link/../" and "./" name one directory only as the system tells: ".." is not text.
    const std::optional<FileIdentity> directory =
        services.files.IdentityOf(dir.empty() ? std::string(".") : dir);
    const std::string directoryKey =
        directory ? std::to_string(directory->device) + ":" + std::to_string(directory->inode) + "/"
                  : std::string();
    for (const std::string& name : names) {
      const std::string path = dir + name;
      const std::string where =
          directory ? directoryKey + name : services.files.MakeAbsolute(path, cwd);
      if (!taken.insert(where).second) continue;
      songs.push_back({path, pattern});
    }
  }
  return songs;
}

}  // namespace fmwiden
