// Whether the names read of one directory are still its names. Linux tells of every change to a
// watched directory (inotify), which is applied to the names held; elsewhere the directory's times
// are compared with those it had when it was read, and any change means that it is read again.
// The build picks linux/directory_changes.cc or posix/directory_changes.cc by a feature probe.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/location.h"

namespace fmwiden {

class DirectoryChanges {
 public:
  DirectoryChanges();
  ~DirectoryChanges();
  DirectoryChanges(const DirectoryChanges&) = delete;
  DirectoryChanges& operator=(const DirectoryChanges&) = delete;

  // Begins to watch the directory open at fd, which is about to be read, and forgets the one
  // watched before. path names it, where the system cannot watch it by its descriptor; status is
  // fstat's of fd. false when it cannot be watched: its names are then not held.
  bool Watch(int fd, const std::string& path, const struct stat& status);

  // What became of the directory watched, now found at at: each name that came or went since the
  // last call is given to change (added, name). false when that cannot be told (the directory
  // went, was replaced, or changed in a way not told name by name): read it again, or let it go.
  using Change = std::function<void(bool added, std::string_view name)>;
  bool Follow(const Location& at, const Change& change);

  void Stop();

 private:
  struct State;  // each system's own
  std::unique_ptr<State> state_;
};

}  // namespace fmwiden
