// The file services on Windows, through the wide-character calls with paths in their long form
// (text/windows_paths.h). Names are looked up without regard to case, as Windows does; ResolvePath
// spells every existing component as on disk. Output is written atomically: into a temporary file
// in the output folder, moved onto the target only when complete.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/shared/temporary_names.h"

namespace fmwiden {

class WindowsFileSystem final : public FileSystem {
 public:
  std::string CurrentDirectory() override;
  std::vector<std::string> FindFiles(std::string_view pattern, SearchMask mask) override;
  bool IsDirectory(std::string_view path) override;
  std::string ResolvePath(std::string_view path) override;
  std::unique_ptr<InputFile> OpenForReading(std::string_view path) override;
  std::unique_ptr<OutputFile> CreateAtomically(std::string_view path,
                                               const InputFile* source = nullptr,
                                               std::span<const FileIdentity> inputs = {}) override;
  void KeepBackup(std::string_view path, std::string_view backup,
                  std::span<const FileIdentity> inputs = {}) override;
  bool IsSlashPath(std::string_view token, bool letterTakesPath) override;
  std::string MakeAbsolute(std::string_view path, std::string_view cwd) override;
  // As GetFullPathNameW resolves it, from the drive's folder that the environment keeps ("=D:"),
  // else the drive's root.
  std::string StandAlonePath(std::string_view path) override;
  // "FOLDER\*", with a "\" unless the folder ends with a separator.
  std::string SongsOfFolder(std::string_view folder) const override;
  // With the combining marks that follow the character (a decomposed é).
  size_t LeadingCharacterLength(std::string_view name, Charset nameEncoding) const override;
  // The rule of NTFS (CompareNamesAsWindows); the encoding is UTF-8 here whatever is passed.
  int CompareNames(std::string_view a, std::string_view b, Charset nameEncoding) const override;

 private:
  TemporaryNames temporaryNames_;      // of the run's temporary files, drawn once
  std::vector<uint8_t> outputBuffer_;  // lent to the output being written
};

// Names without regard to case as Windows compares them (CompareStringOrdinal with case ignored,
// the rule of NTFS): É and é, Ω and ω, Ｚ and ｚ are one letter each. UTF-8 texts.
int CompareNamesAsWindows(std::string_view a, std::string_view b);
// The same for two characters, one each: the character rule of the wildcard match.
bool SameCharacterAsWindows(std::string_view a, std::string_view b);

// The reason given for a directory where a file is wanted; Windows has no words of its own for it.
inline constexpr const char* kIsDirectory = "Is a directory";

// The system's words for a Win32 error code.
std::string SystemErrorText(unsigned long error);

// A FileError for path with the system's words for a Win32 error code.
[[noreturn]] void ThrowSystemError(std::string_view path, unsigned long error,
                                   FileAccess access = FileAccess::kRead);

// The file's size and last write time, and what tells it from every other.
struct FileState {
  FileIdentity identity;
  uint64_t size = 0;
  uint64_t written = 0;  // the last write time, in the system's 100-nanosecond units
  bool operator==(const FileState& other) const = default;
};

// The state of whatever stands at a long path (text/windows_paths.h), a folder too, opened for no
// access; nothing when there is none or the system tells nothing of it.
std::optional<FileState> StateAt(const std::wstring& longPath);

}  // namespace fmwiden
