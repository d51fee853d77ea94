// From the file specifications of a run to the song files it converts: each specification gets
// the extension ".KIV" when it has none, its matches come sorted, the lists follow one another in
// the order given, a file named twice is taken once, and no more than 513 are taken in all.
#pragma once

#include <string>
#include <vector>

#include "console/services.h"

namespace fmwiden {

inline constexpr size_t kMaxSongFiles = 513;

struct SongFile {
  std::string path;      // native: the specification's directory as on disk, then the name found
  std::string fileSpec;  // the specification it matched, with its extension
};

// The specification as it is searched: ".KIV" added to a name without extension or with ".*".
std::string SearchedFileSpec(const std::string& fileSpec, Charset nameEncoding);

// The song files the specifications name. A specification that matches nothing, and the files
// past the 513th, are told on the diagnostic stream.
std::vector<SongFile> CollectSongFiles(const std::vector<std::string>& fileSpecs,
                                       Services& services);

}  // namespace fmwiden
