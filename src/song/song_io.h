// What the conversion reads a song from and writes its output to: a file of the platform's, or
// bytes in memory (SongBytesInput, SongBytesOutput). What goes wrong on the way is thrown by the
// implementation and passes through the conversion as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fmwiden {

class SongInput {
 public:
  virtual ~SongInput() = default;
  // Reads up to buffer.size() bytes from offset; fewer only at the end of the song.
  virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) = 0;
};

class SongOutput {
 public:
  virtual ~SongOutput() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
};

// A song held in memory; the bytes must outlive the input.
class SongBytesInput final : public SongInput {
 public:
  explicit SongBytesInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override;

 private:
  std::span<const uint8_t> bytes_;
};

// Collects what is written to it.
class SongBytesOutput final : public SongOutput {
 public:
  void Write(std::span<const uint8_t> bytes) override;
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace fmwiden
