// The file services on this system's file system. Every name is looked up once, here, without
// regard to the case of ASCII letters (ResolvePath); every other operation works on the resolved
// path. Output is written atomically (atomic_output_file.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/charset.h"
#include "console/file_system.h"
#include "console/posix/case_variants.h"

namespace fmwiden {

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(Charset names) : names_(names), caseVariants_(names) {}

  std::string CurrentDirectory() override;
  std::vector<std::string> FindFiles(std::string_view pattern, SearchMask mask) override;
  bool IsDirectory(std::string_view path) override;
  std::string ResolvePath(std::string_view path) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  std::unique_ptr<InputFile> OpenForReading(std::string_view path) override;
  std::unique_ptr<OutputFile> CreateAtomically(std::string_view path) override;

 private:
  std::string Resolve(std::string_view path);

  Charset names_;
  CaseVariants caseVariants_;
  unsigned temporaryCount_ = 0;             // makes the temporary names of one process differ
  std::optional<bool> unnamedTemporaries_;  // found out at the first output
};

}  // namespace fmwiden
