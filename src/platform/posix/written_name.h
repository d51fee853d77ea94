// A name the program writes (an output, a response file, its backup), looked at once: what stands
// there is opened for reading, without waiting and without taking a terminal, and judged by what
// the descriptor is, never by a look before the open. A symbolic link is followed only as the
// kernel's protected-symlinks rule would follow it: outside a shared (sticky, world-writable)
// directory, or when the link is the running user's or the directory owner's.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/location.h"
#include "platform/shared/occupant_refusal.h"
#include "text/charset.h"

namespace fmwiden {

// Who the run is, for the rules of what it may replace.
struct Writer {
  Writer();
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;
  Charset nameEncoding = Charset::kUtf8;
};

// What stands at the name: nothing, a link to nothing, or a file (open when regular).
class Occupancy {
 public:
  Occupancy() = default;
  ~Occupancy() { Close(); }
  Occupancy(Occupancy&& other) noexcept { *this = std::move(other); }
  Occupancy& operator=(Occupancy&& other) noexcept;

  Location at;            // what a rename moves: the name, or where its links end
  bool present = false;   // something stands at `at`
  struct stat status {};  // of what stands at `at`, links not followed
  int fd = -1;            // the regular file there, open for reading
  bool throughLinks = false;
  OccupantLook look;  // what it is, as the refusal order reads it

  bool Regular() const { return fd >= 0; }
  // What keeps it from being replaced, by the look alone.
  std::optional<std::string> Refusal() const;
  void Close() noexcept;
};

// A name known to be free, without a look.
Occupancy FreeName(const Location& name);

// Looks at the name once. An error that keeps the file from being read (a file this user may not
// read, a socket) is a refusal: a file whose content is unknown is not replaced.
Occupancy LookAtName(const Writer& writer, const Location& name);

// What the output must never replace: the file it is made from and the other inputs of the run
// (kept by the run, which outlives its outputs). path: the written name's absolute path, which
// their paths are compared with where numbers cannot tell.
struct Protected {
  std::optional<FileIdentity> source;
  std::span<const FileIdentity> inputs;
  std::string path;
};

// Why the occupant may not be replaced (its own refusal first, in the order of
// occupant_refusal.h): it is the source or another input, by identity or, on a directory that
// finds names without regard to case, by a name equal to its own in all but case; or this user
// could not write it.
std::optional<std::string> RefusalOf(const Writer& writer, const Occupancy& occupant,
                                     const Protected& kept);

// The same file as what was looked at: same device and number, and unchanged as far as its size
// and modification time tell.
bool SameFile(const struct stat& a, const struct stat& b);
bool Unchanged(const struct stat& a, const struct stat& b);

}  // namespace fmwiden
