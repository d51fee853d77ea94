// Files held in memory (for the file system in memory, tests, fuzzing and benchmarks): an input
// over given bytes and an output that collects what is written to it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace fmwiden {

class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override;
  std::optional<uint64_t> Size() const override { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class MemoryOutputFile : public OutputFile {
 public:
  const std::string& Path() const override { return path_; }
  bool ReplacesSource() const override { return false; }
  void Write(std::span<const uint8_t> bytes) override;
  void Commit() override { committed_ = true; }
  // Everything written so far, committed or not.
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool committed() const { return committed_; }

 private:
  std::string path_ = "memory";
  std::vector<uint8_t> bytes_;
  bool committed_ = false;
};

}  // namespace fmwiden
