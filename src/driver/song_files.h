// From the file names of a run, as typed, to the song files it converts: each name or pattern gets
// the extension ".KIV" when it has none, a name without wildcards names one file, a pattern's
// matches come in name order, the lists follow one another in the order given, a file named twice
// is taken once. Every match is taken: the list is bounded by memory alone.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace fmwiden {

struct SongFile {
  std::string path;      // native: the typed name's directory as on disk, then the name found
  std::string fileSpec;  // the name or pattern as typed that matched it, with its extension
};

// The typed name as it is searched: ".KIV" added to a name without extension or with ".*".
std::string SearchedFileSpec(const std::string& fileSpec, Charset nameEncoding);

// Name order as listings show it: without regard to case, by the file system's own rule
// (CompareNames), byte order only between names that differ in case alone (SONG01, song02,
// Song03).
void SortInNameOrder(std::vector<std::string>& names, const FileSystem& files,
                     Charset nameEncoding);

// The song files the typed names and patterns name. One that matches nothing is told on the
// diagnostic stream.
std::vector<SongFile> CollectSongFiles(const std::vector<std::string>& fileSpecs,
                                       Services& services);

}  // namespace fmwiden
