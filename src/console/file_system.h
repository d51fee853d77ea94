// The file services. Paths are given as the user typed them ("/" or "\" separators, relative to
// the current directory) and every component is looked up without regard to the case of ASCII
// letters, so SONG finds song.kiv. Failures throw FileError with the system's reason.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/charset.h"

namespace fmwiden {

struct FileError : std::runtime_error {
  FileError(std::string path, std::string reason);
  std::string path;    // as the program shows it
  std::string reason;  // the system's words
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to buffer.size() bytes from offset; fewer only at the end of the file.
  virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) = 0;
};

// A file that appears under its name only when complete: until Commit the bytes go to a temporary
// file beside it, which the destructor removes; an older file of that name stays untouched.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  virtual void Commit() = 0;
};

enum class SearchMask : uint8_t {
  kFiles = 0x20,       // ordinary files; no directories, no hidden names (beginning with ".")
                       // unless the pattern names one exactly
  kEverything = 0x3F,  // every entry, directories and hidden names included
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Absolute, "/"-separated, without a trailing "/" (except the root).
  virtual std::string CurrentDirectory() = 0;
  // The names (as on disk) in the pattern's directory that match its last component
  // (MatchesPattern), sorted; empty when there are none or the directory does not exist.
  virtual std::vector<std::string> FindFiles(std::string_view pattern, SearchMask mask) = 0;
  virtual bool IsDirectory(std::string_view path) = 0;
  // The path with "/" separators and every leading component that exists spelled as on disk.
  virtual std::string ResolvePath(std::string_view path) = 0;
  // True when both paths name one existing file.
  virtual bool SameFile(std::string_view a, std::string_view b) = 0;
  virtual std::unique_ptr<InputFile> OpenForReading(std::string_view path) = 0;
  virtual std::unique_ptr<OutputFile> CreateAtomically(std::string_view path) = 0;

  // True when a token of the command line or of a response file is an option, not a path: one
  // that begins with "-", or with "/" unless what lies before its last "/" is an existing
  // directory (an absolute path).
  virtual bool IsOptionToken(std::string_view token);
  // The absolute form of path against the current directory (ExpandPath).
  virtual std::string AbsolutePath(std::string_view path, Charset nameEncoding);
};

}  // namespace fmwiden
