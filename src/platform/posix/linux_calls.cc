/*
 * Turns Linux calls that report through errno into small functions answering with success or the
 * error itself. A file from OpenUnnamedFile gets its name only through LinkOpenFile, so its
 * descriptor must stay open until then. RenameWithoutReplacing and ExchangeNames return errno's
 * value, which the caller can pass to ExchangeUnsupported after a failed swap.
 */
#include "platform/posix/linux_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace fmwiden {
namespace {

bool Unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

}  // namespace

int OpenUnnamedFile(const Location& directory, mode_t mode) {
  return openat(directory.directory, directory.name.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                mode);
}

bool LinkOpenFile(int fd, const Location& to, bool privileged, bool procNames) {
  if (privileged && linkat(fd, "", to.directory, to.name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // A taken name is final, since the way through /proc would meet it too; other errors go on to
  // that way when procNames allows it.
  if (privileged && (errno == EEXIST || !procNames)) return false;
  char name[32];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  // The entry in /proc is a symbolic link: without AT_SYMLINK_FOLLOW the link itself would be
  // linked, not the open file.
  return linkat(AT_FDCWD, name, to.directory, to.name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

int RenameWithoutReplacing(const Location& from, const Location& to) {
  if (renameat2(from.directory, from.name.c_str(), to.directory, to.name.c_str(),
                RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // EEXIST leaves here; only a missing call or flag leads to linkat, which refuses a taken name as
  // well.
  if (!Unsupported(errno)) return errno;
  if (linkat(from.directory, from.name.c_str(), to.directory, to.name.c_str(), 0) != 0)
    return errno;
  unlinkat(from.directory, from.name.c_str(), 0);
  return 0;
}

int ExchangeNames(const Location& a, const Location& b) {
  return renameat2(a.directory, a.name.c_str(), b.directory, b.name.c_str(), RENAME_EXCHANGE) == 0
             ? 0
             : errno;
}

bool ExchangeUnsupported(int error) {
  return Unsupported(error);
}

bool RandomBytes(void* into, size_t size) {
  auto* bytes = static_cast<unsigned char*>(into);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = getrandom(bytes + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace fmwiden
