// The half of an atomic output that every system shares: the write buffer, the refusal found when
// the name was looked at, and the state of the output (failed, committed). Each system's
// atomic_output_file.cc gives the other half, a TemporaryOutput: the temporary file beside the
// target and the step that puts it in place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fmwiden {

// The system's half. Its failures throw FileError for the output's shown path (a break throws
// Interruption); after a FileError the shared half discards it and takes no further bytes.
class TemporaryOutput {
 public:
  virtual ~TemporaryOutput() = default;
  // Writes every byte, creating the temporary file at the first call.
  virtual void WriteOut(std::span<const uint8_t> bytes) = 0;
  // Creates the temporary file when nothing was written, and gives it the target's name. A name
  // that leads to the source by then, or to anything but a regular file, is refused.
  virtual void PutInPlace() = 0;
  // Closes and removes the temporary file, if there is one. Never throws.
  virtual void Discard() noexcept = 0;
  // What OutputFile says of the file at the name; a system whose half does not look at the name
  // keeps these.
  virtual bool KnowsOccupant() const { return false; }
  virtual InputFile* Occupant() { return nullptr; }
  virtual void SetOccupantRule(OccupantRule) {}
};

struct AtomicOutputStart {
  std::string shown;                   // the path as the program shows it
  std::optional<std::string> refusal;  // what keeps the target from being replaced
  bool replacesSource = false;         // the name leads to the file the output is made from
  std::string failedReason;            // the system's words for a write after a failure
};

// buffer: lent by the file system from one output to the next, and given back by the destructor.
std::unique_ptr<OutputFile> MakeAtomicOutput(AtomicOutputStart start,
                                             std::unique_ptr<TemporaryOutput> temporary,
                                             std::vector<uint8_t>& buffer);

}  // namespace fmwiden
