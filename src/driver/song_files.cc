#include "driver/song_files.h"

#include <set>

#include "messages/warnings.h"
#include "text/paths.h"

namespace fmwiden {

std::string SearchedFileSpec(const std::string& fileSpec, Charset nameEncoding) {
  SplitParts parts = SplitPath(fileSpec, nameEncoding);
  if (parts.ext.empty() || parts.ext == ".*") parts.ext = ".KIV";
  return parts.dir + parts.name + parts.ext;
}

std::vector<SongFile> CollectSongFiles(const std::vector<std::string>& fileSpecs,
                                       Services& services) {
  const std::string cwd = services.files.CurrentDirectory();
  std::vector<SongFile> songs;
  std::set<std::string> taken;  // as spelled on disk, absolute
  size_t leftOut = 0;
  for (const std::string& given : fileSpecs) {
    const std::string pattern = SearchedFileSpec(given, services.nameEncoding);
    const std::string native = NativePath(pattern, services.nameEncoding);
    const std::vector<std::string> names = services.files.FindFiles(native, SearchMask::kFiles);
    if (names.empty()) {
      Warn(services, "no file matches " + pattern);
      continue;
    }
    // The directory as typed, looked up once; the names found in it are taken as they are.
    std::string dir = SplitNativePath(native, services.nameEncoding).dir;
    if (!dir.empty()) dir = services.files.ResolvePath(dir);
    for (const std::string& name : names) {
      const std::string path = dir + name;
      const std::string where = services.files.MakeAbsolute(path, cwd);
      if (!taken.insert(where).second) continue;
      if (songs.size() == kMaxSongFiles) {
        ++leftOut;
        continue;
      }
      songs.push_back({path, pattern});
    }
  }
  if (leftOut > 0) {
    Warn(services, std::to_string(leftOut) + " more file" + (leftOut == 1 ? "" : "s") +
                       " left out: at most " + std::to_string(kMaxSongFiles) +
                       " files are converted in one run");
  }
  return songs;
}

}  // namespace fmwiden
