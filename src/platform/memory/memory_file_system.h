// The file services over files and directories held in memory: the page in the browser keeps the
// songs it is given there, and tests and fuzz targets that need no disk use it too. As on the real
// system, names are looked up without regard to the case of ASCII letters and shown as they were
// added, hidden names (beginning with ".") are left out of the song search, and an output appears
// under its name only when it is committed. Paths come back as the real file system gives them: a
// relative path stays relative, "." and ".." stay, and every component that exists is spelled as it
// was added.
//
//   MemoryFileSystem files("/work");
//   files.AddFile("SONG.KIV", bytes);        // relative to the current directory
//   ... code under test reads and writes through files ...
//   files.File("/work/_ONG.KIV")             // the committed bytes, or nullptr
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "text/charset.h"

namespace fmwiden {

class MemoryFileSystem final : public FileSystem {
 public:
  explicit MemoryFileSystem(std::string currentDirectory = "/work",
                            Charset nameEncoding = Charset::kUtf8);

  // Adds the directory and every directory above it.
  void AddDirectory(std::string_view path);
  // Adds or replaces the file; its directories are added too.
  void AddFile(std::string_view path, std::vector<uint8_t> bytes);
  void AddFile(std::string_view path, std::string_view bytes);
  // Removes the file, or the directory with everything in it.
  void Remove(std::string_view path);

  // The file's bytes, or nullptr when there is no such file.
  const std::vector<uint8_t>* File(std::string_view path) const;
  // The file's bytes as text; std::out_of_range when there is no such file.
  std::string Read(std::string_view path) const;
  // True for a file or a directory of that name.
  bool Exists(std::string_view path) const;
  // The names of the files and directories in the directory (the current one by default), sorted.
  std::vector<std::string> List(std::string_view directory = ".") const;
  // Every file by its absolute name.
  const std::map<std::string, std::vector<uint8_t>>& files() const { return files_; }
  // How often a file was opened for reading.
  int opened() const { return opened_; }

  std::string CurrentDirectory() override { return currentDirectory_; }
  std::vector<std::string> FindFiles(std::string_view pattern, SearchMask mask) override;
  bool IsDirectory(std::string_view path) override;
  std::string ResolvePath(std::string_view path) override;
  std::unique_ptr<InputFile> OpenForReading(std::string_view path) override;
  std::unique_ptr<OutputFile> CreateAtomically(std::string_view path,
                                               const InputFile* source = nullptr,
                                               std::span<const FileIdentity> inputs = {}) override;
  void KeepBackup(std::string_view path, std::string_view backup,
                  std::span<const FileIdentity> inputs = {}) override;

 private:
  class Output;

  // Absolute, "/"-separated, without "." or ".." and without a trailing "/" (except the root).
  std::string Absolute(std::string_view path) const;
  struct Lookup {
    std::string absolute;      // the name of the entry as added, or of none when it does not exist
    std::string asGiven;       // relative or absolute as the path was, "." and ".." kept
    bool throughFile = false;  // a file stands where the path needs a directory
  };
  Lookup LookUp(std::string_view path) const;
  // The absolute name as it was added when an entry of that name exists in any case.
  std::string Spelled(std::string_view path) const;
  // The path as the real file system resolves it (ResolvePath without the trailing separator).
  std::string Resolved(std::string_view path) const;
  // The file or directory of that absolute name, as spelled or else in any case, or nullptr.
  const std::string* EntryNamed(const std::string& absolute) const;
  bool IsDirectoryName(const std::string& absolute) const;

  std::string currentDirectory_;
  Charset nameEncoding_;
  std::set<std::string> directories_;
  std::map<std::string, std::vector<uint8_t>> files_;
  int opened_ = 0;
};

}  // namespace fmwiden
