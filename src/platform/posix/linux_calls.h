// The calls of Linux that the write path stands on, each in one small function with what another
// POSIX system would do instead: files without a name (O_TMPFILE) given one through the
// descriptor, a rename that never replaces, and two names whose files are swapped in one step.
#pragma once

#include <sys/types.h>

#include "platform/posix/location.h"

namespace fmwiden {

// Opens a file without a name in directory, for writing; -1 with errno when the system cannot.
int OpenUnnamedFile(const Location& directory, mode_t mode);

// Gives the file open at fd the name to, never replacing what has it (EEXIST): through the
// descriptor itself for a privileged process, which needs no /proc (a chroot has none), else
// through its name in /proc, when procNames. Sets errno.
bool LinkOpenFile(int fd, const Location& to, bool privileged, bool procNames);

// Gives from's file the name to and takes it from from, only when nothing has the name: 0, or
// the error (EEXIST when something has it). Where the system cannot rename so, a link and the
// removal of from do the same.
int RenameWithoutReplacing(const Location& from, const Location& to);

// Swaps the files of two names in one step: 0, or the error; ExchangeUnsupported(error) when
// the system or the file system cannot.
int ExchangeNames(const Location& a, const Location& b);
bool ExchangeUnsupported(int error);

// 16 bytes from the system's random source, for names that cannot be predicted; false when it
// gives none.
bool RandomBytes(void* into, size_t size);

}  // namespace fmwiden
