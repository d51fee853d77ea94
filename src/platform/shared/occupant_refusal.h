// Why what stands at an output's name may not be replaced, in the one order every system keeps:
// what the look found first (a directory, another kind of file, a name that could not be looked
// at or a file that could not be opened for reading), then the files of the run (the source,
// another input), then this user's right to write it. Each system looks at the name in its own
// way and hands what it found here; the occupant rule (a song not converted yet) comes after, on
// the bytes of a file that passed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace fmwiden {

enum class OccupantKind : uint8_t {
  kNothing,        // nothing has the name
  kLinkToNothing,  // a link whose target is missing: replaced as nothing would be, the link itself
  kRegular,
  kDirectory,
  kOther,  // a device, a FIFO, a socket
};

// What a system's look found at the name.
struct OccupantLook {
  OccupantKind kind = OccupantKind::kNothing;
  // The system's words when it could not be looked at, or not opened for reading: a file whose
  // content is unknown is not replaced.
  std::optional<std::string> failure;
  bool writable = true;  // this user may write it (mode bits, a read-only attribute)
};

// The system's own words for the refusals that have them.
struct RefusalWords {
  std::string isDirectory;
  std::string notWritable;
};

// What the look alone refuses, before anything is compared: a directory, another kind of file, a
// failed look.
std::optional<std::string> RefusalOfLook(const OccupantLook& look, const RefusalWords& words);

// The whole order. isFile(identity): whether the occupant is that file, asked only of a file that
// stands there, the source first, then each input, until one is.
std::optional<std::string> RefusalOf(const OccupantLook& look,
                                     const std::optional<FileIdentity>& source,
                                     std::span<const FileIdentity> inputs,
                                     const std::function<bool(const FileIdentity&)>& isFile,
                                     const RefusalWords& words);

}  // namespace fmwiden
