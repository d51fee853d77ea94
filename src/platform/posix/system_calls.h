// The calls whose form differs between POSIX systems. Each has a form in posix/ that POSIX.1-2008
// gives (and macOS and the BSDs have), and, where Linux (or macOS) has a better call, a form in
// linux/ (or macos/); the build's feature probes pick one file of each concern
// (cmake/SystemFeatures.cmake).
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/posix/location.h"
#include "platform/system_features.h"

namespace fmwiden {

// Waits for request (one descriptor; POLLIN or POLLOUT) with mask as the signal mask for just the
// wait, so that a signal held back until then ends it (EINTR). timeout nullptr: no limit. As poll:
// the number of descriptors ready, 0 when the time ran out, -1 with errno.
// Linux: ppoll. POSIX: pselect.
int WaitWithSignalMask(pollfd& request, const timespec* timeout, const sigset_t& mask);

// A descriptor of the directory at name (relative to the directory at), held to look names up
// in, or -1 with errno. Linux: O_PATH, which needs no permission to read or search it. POSIX:
// O_SEARCH where the system has it, else O_RDONLY, which a directory this process may not read
// refuses (EACCES).
int OpenDirectoryHandle(int at, const char* name);

// Files without a name. Linux: O_TMPFILE, named through the descriptor itself (AT_EMPTY_PATH) by
// a privileged process, which needs no /proc (a chroot has none), else through /proc/self/fd.
// POSIX has none: every output is written under a hidden temporary name instead.
//
// Whether /proc names the files this process has open.
bool ProcNamesOpenFiles();
// Whether this process can have files without a name and give them one (privileged: it runs as
// root; procNames: ProcNamesOpenFiles).
bool UnnamedFilesCanBeNamed(bool privileged, bool procNames);
// Opens a file without a name in directory, for writing; -1 with errno when the system cannot.
int OpenUnnamedFile(const Location& directory, mode_t mode);
// Gives the file open at fd the name to, never replacing what has it (EEXIST). Sets errno:
// ENOTSUP where the system cannot name an open file (POSIX, or Linux without /proc for a process
// that is not privileged).
bool LinkOpenFile(int fd, const Location& to, bool privileged, bool procNames);

// Gives from's file the name to and takes it from from, only when nothing has the name: 0, or
// the error (EEXIST when something has it). Linux: renameat2 with RENAME_NOREPLACE. macOS:
// renameatx_np with RENAME_EXCL. Elsewhere, and where the file system cannot rename so:
// RenameByLinking.
int RenameWithoutReplacing(const Location& from, const Location& to);
// The same by a second name and the removal of the first, on every POSIX system. Where the file
// system has no links (FAT) the name is looked at and then renamed to: a program that takes the
// name between the two steps loses its file to this one (README, Safety).
int RenameByLinking(const Location& from, const Location& to);
// Whether a rename with flags failed for want of them (the system's or the file system's).
bool RenameFlagsUnsupported(int error);

// Swaps the files of two names in one step: 0, or the error; ExchangeUnsupported(error) when
// the system or the file system cannot. Linux: renameat2 with RENAME_EXCHANGE. macOS:
// renameatx_np with RENAME_SWAP. POSIX has no such call.
int ExchangeNames(const Location& a, const Location& b);
bool ExchangeUnsupported(int error);
// Whether this system has such a call at all (a file system may still refuse it).
bool SystemExchangesNames();

// size bytes from the system's random source, for names that cannot be predicted; false when it
// gives none. Linux: getrandom. POSIX: /dev/urandom.
bool RandomBytes(void* into, size_t size);

// The cores this process may run on, at least 1. Linux: sched_getaffinity, which taskset and
// cgroups' cpusets narrow. POSIX: the cores online.
unsigned UsableCores();

// The path the system has now for the directory open at fd (absolute), where it keeps one to
// tell; none otherwise. Linux: /proc/self/fd. macOS: F_GETPATH. POSIX has no such call.
std::optional<std::string> PathOfOpenDirectory(int fd);

// A file's modification and status-change times, to the nanosecond.
inline const timespec& ModificationTime(const struct stat& status) {
  return status.FMWIDEN_STAT_MTIME;
}
inline const timespec& StatusChangeTime(const struct stat& status) {
  return status.FMWIDEN_STAT_CTIME;
}

}  // namespace fmwiden
