// The names of the program's own temporary files, beside the file they become: hidden, in a
// pattern no other program uses, ".fmwiden-" and 16 hex digits that nobody can foretell (a keyed
// hash of a count, the key drawn from the system's random source), then ".tmp" for a file being
// written, locked while it is, or ".swp" for the name a file holds for the moment of an exchange.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/posix/location.h"

namespace fmwiden {

enum class TemporaryKind { kWritten, kSwapped };

class TemporaryNames {
 public:
  TemporaryNames();
  // A name in the directory of destination, never the same twice in a run.
  Location Beside(const Location& destination, TemporaryKind kind);

 private:
  uint64_t key_[2] = {};
  uint64_t sequence_ = 0;
};

bool IsTemporaryName(std::string_view name, TemporaryKind kind);

// Removes from directory the ".tmp" temporaries that no run holds any more: each is locked for the
// life of the run that writes it, so a lock that can be taken proves it dead, whatever process or
// namespace made it. Nothing else is touched, and a ".swp" never. Fails silently: a directory that
// cannot be read or written keeps what it holds.
void RemoveDeadTemporaries(const Location& directory);

}  // namespace fmwiden
