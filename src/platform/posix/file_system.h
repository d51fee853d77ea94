// The file services on this system's file system. A name is looked up without regard to the case
// of ASCII letters only when it is not there as spelled; the directory a batch writes into is
// held (case_variants.h), so that a new output costs no look-up on disk. Output is written
// atomically (atomic_output_file.h).
//
// Paths are the system's: ".." is left to the system, which takes it from where the component
// before it leads (through links), and a path made absolute keeps it. The current directory and
// the directories held for outputs are opened once; a path under one of them is handed to the
// system relative to that handle (location.h), so that a current directory deeper than the
// system's path limit works, and a held directory stays the one that was checked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/atomic_output_file.h"
#include "platform/posix/case_variants.h"
#include "platform/posix/location.h"
#include "text/charset.h"

namespace fmwiden {

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(Charset nameEncoding);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  std::string CurrentDirectory() override;
  // Against cwd, "." components and repeated "/" dropped, ".." kept (SystemAbsolutePath).
  std::string MakeAbsolute(std::string_view path, std::string_view cwd) override;
  bool HoldDirectory(std::string_view path) override;
  // Where the system tells its open directories' paths (PathOfOpenDirectory); elsewhere path.
  std::string PathNow(std::string_view path) override;
  std::optional<FileIdentity> IdentityOf(std::string_view path) override;
  std::vector<std::string> FindFiles(std::string_view pattern, SearchMask mask) override;
  bool IsDirectory(std::string_view path) override;
  std::string ResolvePath(std::string_view path) override;
  std::unique_ptr<InputFile> OpenForReading(std::string_view path) override;
  std::unique_ptr<OutputFile> CreateAtomically(std::string_view path,
                                               const InputFile* source = nullptr,
                                               std::span<const FileIdentity> inputs = {}) override;
  // Gives the file at path the second name backup (or a copy of it where it cannot be linked),
  // replacing a regular file of that name. Both names are looked up as for an output.
  void KeepBackup(std::string_view path, std::string_view backup,
                  std::span<const FileIdentity> inputs = {}) override;

 private:
  std::string Resolve(std::string_view path);
  // The path made absolute against the current directory; empty when the system cannot tell it.
  std::string Absolute(std::string_view path);
  OutputContext& Output();
  // Where the system finds path: relative to the held directory it lies in, if any.
  Location Locate(std::string_view path);
  // stat, or lstat when followLinks is false, of path as located; sets errno.
  int LookAt(const std::string& path, struct stat* status, bool followLinks);
  int CurrentHandle();               // AT_FDCWD when "." cannot be opened
  const std::string* CurrentText();  // nullptr (errno set) when the system cannot tell it

  struct HeldDirectory {
    std::string path;  // absolute (MakeAbsolute), without a trailing "/"
    int fd;
  };

  Charset nameEncoding_;
  static constexpr int kNotOpened = -2;
  static constexpr int kUnavailable = -3;
  int currentHandle_ = kNotOpened;
  std::vector<HeldDirectory> held_;
  CaseVariants caseVariants_;
  std::optional<std::string> currentDirectory_;  // the program never changes it
  std::optional<OutputContext> output_;          // found out at the first output
  std::vector<uint8_t> inputBuffer_;             // lent to the file open for reading
  bool outputsExisted_ = false;                  // the last output replaced a file
};

}  // namespace fmwiden
