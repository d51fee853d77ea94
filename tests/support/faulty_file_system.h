// The file services with faults planted on command, around another file system (the real one on
// a temporary directory): a file that cannot be created, a directory where nothing can be
// created, a write that fails once so many bytes have gone out (a full disk), an input whose
// reads fail after it was opened. A fault fails as the system would: a FileError with the
// system's reason, after the bytes that did go through.
//
//   PosixFileSystem real(Charset::kUtf8);
//   FaultyFileSystem files(real);
//   files.FailWritingAfter("_ONG.KIV", 100);   // the disk is full after 100 bytes
//
// Files are named by their last component, directories by their path as the inner file system
// resolves it; names are compared without regard to the case of ASCII letters.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace fmwiden::testing {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  void FailCreating(std::string name, int error);
  // Nothing can be created in the directory, as when it is read-only.
  void MakeReadOnly(std::string directory);
  // The write that takes a file past `bytes` writes up to there and fails with ENOSPC.
  void FailWritingAfter(std::string name, uint64_t bytes);
  // The write that takes a file past `bytes` writes up to there and then meets Ctrl+C, as the
  // break flag makes the next file service end the program.
  void BreakWritingAfter(std::string name, uint64_t bytes);
  // Reads of the file from `offset` on fail with EIO; opening it still succeeds.
  void FailReadingFrom(std::string name, uint64_t offset);

  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::vector<std::string> FindFiles(std::string_view pattern, SearchMask mask) override {
    return inner_.FindFiles(pattern, mask);
  }
  bool IsDirectory(std::string_view path) override { return inner_.IsDirectory(path); }
  bool HoldDirectory(std::string_view path) override { return inner_.HoldDirectory(path); }
  std::optional<FileIdentity> IdentityOf(std::string_view path) override {
    return inner_.IdentityOf(path);
  }
  std::string ResolvePath(std::string_view path) override { return inner_.ResolvePath(path); }
  std::unique_ptr<InputFile> OpenForReading(std::string_view path) override;
  std::unique_ptr<OutputFile> CreateAtomically(std::string_view path,
                                               const InputFile* source = nullptr,
                                               std::span<const FileIdentity> inputs = {}) override;
  // A backup named in FailCreating cannot be made either.
  void KeepBackup(std::string_view path, std::string_view backup,
                  std::span<const FileIdentity> inputs = {}) override;
  bool IsSlashPath(std::string_view token, bool letterTakesPath) override {
    return inner_.IsSlashPath(token, letterTakesPath);
  }
  int CompareNames(std::string_view a, std::string_view b, Charset nameEncoding) const override {
    return inner_.CompareNames(a, b, nameEncoding);
  }
  std::string MakeAbsolute(std::string_view path, std::string_view cwd) override {
    return inner_.MakeAbsolute(path, cwd);
  }

 private:
  // The fault planted for the file at path, if any.
  template <typename Fault>
  const Fault* FaultFor(const std::map<std::string, Fault>& faults, const std::string& resolved);
  // True when the file at path would stand in a directory made read-only.
  bool InReadOnlyDirectory(const std::string& resolved) const;

  FileSystem& inner_;
  std::map<std::string, int> createErrors_;
  std::vector<std::string> readOnlyDirectories_;
  struct WriteLimit {
    uint64_t bytes;
    bool asBreak;
  };
  std::map<std::string, WriteLimit> writeLimits_;
  std::map<std::string, uint64_t> readLimits_;
};

}  // namespace fmwiden::testing
