#include "platform/shared/atomic_output.h"

#include <utility>

#include "platform/shared/breaks.h"

namespace fmwiden {
namespace {

// A song's streams are at most 30000 bytes each, so even a song far larger than the usual few
// kilobytes reaches the system in one write; the buffer is lent from one output to the next, so
// its size is paid for once per run, on both systems alike.
constexpr size_t kBufferSize = 256 * 1024;

class AtomicOutput final : public OutputFile {
 public:
  AtomicOutput(AtomicOutputStart start, std::unique_ptr<TemporaryOutput> temporary,
               std::vector<uint8_t>& lent)
      : start_(std::move(start)), temporary_(std::move(temporary)), lent_(lent) {
    buffer_.swap(lent_);
    buffer_.clear();
    if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  }

  ~AtomicOutput() override {
    temporary_->Discard();
    buffer_.swap(lent_);
  }
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  const std::string& Path() const override { return start_.shown; }
  bool ReplacesSource() const override { return start_.replacesSource; }
  bool KnowsOccupant() const override { return temporary_->KnowsOccupant(); }
  InputFile* Occupant() override { return temporary_->Occupant(); }
  void SetOccupantRule(OccupantRule rule) override { temporary_->SetOccupantRule(std::move(rule)); }

  void Write(std::span<const uint8_t> bytes) override {
    ThrowUnlessWritable();
    if (buffer_.size() + bytes.size() > buffer_.capacity()) Flush();
    if (bytes.size() >= buffer_.capacity()) {
      WriteOut(bytes);
    } else {
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
  }

  void Commit() override {
    if (committed_) return;
    ThrowUnlessWritable();
    // No flush to the disk: the rename is what keeps readers from a torn file and an older file
    // whole, and a flush per song made a batch cost twenty times what copying the files costs.
    // Errors of writing show at write and close; surviving a power cut was never promised.
    Flush();
    Failing([&] { temporary_->PutInPlace(); });
    committed_ = true;
  }

 private:
  void ThrowUnlessWritable() {
    ThrowIfBreakRequested();
    if (start_.refusal) throw FileError(start_.shown, *start_.refusal, FileAccess::kWrite);
    if (failed_) throw FileError(start_.shown, start_.failedReason, FileAccess::kWrite);
  }

  void Flush() {
    if (buffer_.empty()) return;
    WriteOut(buffer_);
    buffer_.clear();
  }

  void WriteOut(std::span<const uint8_t> bytes) {
    Failing([&] { temporary_->WriteOut(bytes); });
  }

  // The temporary file goes at once, so that a caller who keeps this object after the error
  // leaves nothing behind either.
  template <typename Step>
  void Failing(Step step) {
    try {
      step();
    } catch (const FileError&) {
      temporary_->Discard();
      failed_ = true;
      throw;
    }
  }

  AtomicOutputStart start_;
  std::unique_ptr<TemporaryOutput> temporary_;
  std::vector<uint8_t>& lent_;
  std::vector<uint8_t> buffer_;
  bool committed_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> MakeAtomicOutput(AtomicOutputStart start,
                                             std::unique_ptr<TemporaryOutput> temporary,
                                             std::vector<uint8_t>& buffer) {
  return std::make_unique<AtomicOutput>(std::move(start), std::move(temporary), buffer);
}

}  // namespace fmwiden
