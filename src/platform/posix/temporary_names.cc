#include "platform/posix/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/posix/system_calls.h"

namespace fmwiden {
namespace {

constexpr std::string_view kPrefix = ".fmwiden-";

uint64_t RotateLeft(uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

// SipHash-2-4 of one word: names that another process cannot foretell from the ones it saw.
uint64_t KeyedHash(const uint64_t key[2], uint64_t word) {
  uint64_t v0 = 0x736f6d6570736575ULL ^ key[0], v1 = 0x646f72616e646f6dULL ^ key[1];
  uint64_t v2 = 0x6c7967656e657261ULL ^ key[0], v3 = 0x7465646279746573ULL ^ key[1];
  const auto round = [&] {
    v0 += v1, v1 = RotateLeft(v1, 13), v1 ^= v0, v0 = RotateLeft(v0, 32);
    v2 += v3, v3 = RotateLeft(v3, 16), v3 ^= v2;
    v0 += v3, v3 = RotateLeft(v3, 21), v3 ^= v0;
    v2 += v1, v1 = RotateLeft(v1, 17), v1 ^= v2, v2 = RotateLeft(v2, 32);
  };
  const auto compress = [&](uint64_t m) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  };
  compress(word);
  compress(uint64_t{8} << 56);
  v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

std::string_view Suffix(TemporaryKind kind) {
  return kind == TemporaryKind::kWritten ? ".tmp" : ".swp";
}

}  // namespace

TemporaryNames::TemporaryNames() {
  if (!RandomBytes(key_, sizeof key_)) {
    // No random source: names still differ between runs, if less secretly.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    key_[0] = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32);
    key_[1] = static_cast<uint64_t>(now.tv_sec) ^ reinterpret_cast<uintptr_t>(this);
  }
}

Location TemporaryNames::Beside(const Location& destination, TemporaryKind kind) {
  const std::string_view suffix = Suffix(kind);
  char name[48];
  std::snprintf(name, sizeof name, "%.*s%016llx%.*s", static_cast<int>(kPrefix.size()),
                kPrefix.data(), static_cast<unsigned long long>(KeyedHash(key_, sequence_++)),
                static_cast<int>(suffix.size()), suffix.data());
  return fmwiden::Beside(destination, name);
}

bool IsTemporaryName(std::string_view name, TemporaryKind kind) {
  const std::string_view suffix = Suffix(kind);
  if (!name.starts_with(kPrefix) || !name.ends_with(suffix)) return false;
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(suffix.size());
  return name.size() == 16 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void RemoveDeadTemporaries(const Location& directory) {
  DIR* listing = OpenListing(directory);
  if (listing == nullptr) return;
  const int fd = dirfd(listing);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  while (const dirent* entry = readdir(listing)) {
    if (!IsTemporaryName(entry->d_name, TemporaryKind::kWritten)) continue;
    const int file =
        openat(fd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) continue;
    struct stat status {
    }, named{};
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
        flock(file, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        status.st_dev == named.st_dev && status.st_ino == named.st_ino) {
      unlinkat(fd, entry->d_name, 0);
    }
    close(file);
  }
  closedir(listing);
}

}  // namespace fmwiden
