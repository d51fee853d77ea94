// The file services on this system's file system. A name is looked up without regard to the case
// of ASCII letters only when it is not there as spelled; the directory a batch writes into is
// held (case_variants.h), so that a new output costs no look-up on disk. Output is written
// atomically (atomic_output_file.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/atomic_output_file.h"
#include "platform/posix/case_variants.h"
#include "text/charset.h"

namespace fmwiden {

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(Charset nameEncoding)
      : nameEncoding_(nameEncoding), caseVariants_(nameEncoding) {}

  std::string CurrentDirectory() override;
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
  OutputContext& Output();

  Charset nameEncoding_;
  CaseVariants caseVariants_;
  std::optional<std::string> currentDirectory_;  // the program never changes it
  std::optional<OutputContext> output_;          // found out at the first output
  std::vector<uint8_t> inputBuffer_;             // lent to the file open for reading
  bool outputsExisted_ = false;                  // the last output replaced a file
  std::set<std::string> swept_;                  // directories cleared of stale temporaries
};

}  // namespace fmwiden
