// The names of the program's own temporary files, beside the file they become, on every system:
// hidden, in a pattern no other program uses, ".fmwiden-" and 16 hex digits that nobody can
// foretell (a keyed hash of a count, the key drawn from the system's random source), then ".tmp"
// for a file being written, held by its run while it is, or ".swp" for a name a file holds for a
// moment (an exchange, a backup's second name). What dead runs left is swept from here too: each
// system's temporary_names.cc gives only the key, the listing of a folder and the proof that no
// live run holds a file.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace fmwiden {

enum class TemporaryKind { kWritten, kSwapped };

// The system's half: the key of a run's names, from the system's random source, or where it has
// none from what differs between runs (the time, the process).
void DrawNameKey(uint64_t key[2]);

class TemporaryNames {
 public:
  TemporaryNames() { DrawNameKey(key_); }
  // A file name (without its folder), never the same twice in a run.
  std::string Next(TemporaryKind kind);

  // Tries fresh names of kind until make(name) makes something under one: make answers with the
  // system's error, `taken` when something has the name already (another name is tried), any
  // other to give up with, none when made. Gives up with `taken` after so many names were taken.
  // Returns make's last answer.
  template <typename Error, typename Make>
  Error TryFreshNames(TemporaryKind kind, Error taken, Make make) {
    for (unsigned attempt = 0;; ++attempt) {
      const Error error = make(Next(kind));
      if (error != taken || attempt >= kMaxAttempts) return error;
    }
  }

  // True the first time a folder (in the system's words) is named in this run: the sweep of dead
  // temporaries happens once per folder a run writes into.
  bool FirstTimeIn(std::string folder) { return swept_.insert(std::move(folder)).second; }

 private:
  static constexpr unsigned kMaxAttempts = 100;
  uint64_t key_[2] = {};
  uint64_t sequence_ = 0;
  std::set<std::string> swept_;
};

bool IsTemporaryName(std::string_view name, TemporaryKind kind);

// A folder as the sweep sees it, given by the system.
class TemporaryFolder {
 public:
  virtual ~TemporaryFolder() = default;
  // Every name the folder holds; none when it cannot be read.
  virtual void ForEachName(const std::function<void(const std::string&)>& visit) = 0;
  // Removes the regular file of that name when no live run holds it (the proof is the system's:
  // a lock that can be taken, an open that shares it with nobody), whatever process made it;
  // anything else stays. Fails silently.
  virtual void RemoveIfUnheld(const std::string& name) = 0;
};

// Removes from the folder the ".tmp" temporaries that no run holds any more. Nothing else is
// touched, and a ".swp" never: no run holds it, and it may be the only name of someone's file.
void RemoveDeadTemporaries(TemporaryFolder& folder);

}  // namespace fmwiden
