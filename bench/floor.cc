// floor: what a converter cannot do with less, without converting anything. Each file is read
// whole (one read, into a buffer of the size fstat gives) and written under the same name in the
// output directory atomically: a new name as a file without a name that is linked in when
// complete, an existing one (--replace) through a hidden temporary file renamed over it.
//
//   floor [--replace] OUTPUT-DIRECTORY FILE...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool Fail(const std::string& what) {
  std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
  return false;
}

bool ReadWhole(const char* path, std::vector<char>& bytes) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(path);
  struct stat status {};
  bool good = fstat(fd, &status) == 0;
  bytes.resize(good ? static_cast<size_t>(status.st_size) : 0);
  good = good && read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return good || Fail(path);
}

bool WriteAll(int fd, const std::vector<char>& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool WriteNew(const std::string& directory, const std::string& target,
              const std::vector<char>& bytes) {
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(directory);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const bool good = WriteAll(fd, bytes) && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(),
                                                  AT_SYMLINK_FOLLOW) == 0;
  close(fd);
  return good || Fail(target);
}

bool Replace(const std::string& target, const std::string& temporary,
             const std::vector<char>& bytes) {
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(temporary);
  const bool written = WriteAll(fd, bytes);
  const bool good = close(fd) == 0 && written && rename(temporary.c_str(), target.c_str()) == 0;
  return good || Fail(target);
}

constexpr char kUsage[] =
    "usage: floor [--replace] OUTPUT-DIRECTORY FILE...\n"
    "Reads every FILE whole and writes it under its name into OUTPUT-DIRECTORY atomically:\n"
    "a new file linked in when complete, or with --replace a temporary file renamed over it.\n";

int BadCall(const char* what, const char* detail = "") {
  std::fprintf(stderr, "floor: %s%s\n%s", what, detail, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool replace = argc > 1 && std::string_view(argv[1]) == "--replace";
  if (replace) ++first;
  if (argc > first && std::string_view(argv[first]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > first && std::string_view(argv[first]).starts_with("--")) {
    return BadCall("unknown option: ", argv[first]);
  }
  if (argc - first < 1) return BadCall("no OUTPUT-DIRECTORY given");
  if (argc - first < 2) return BadCall("no FILE given");
  const std::string directory = argv[first];
  const std::string hidden = directory + "/.floor." + std::to_string(getpid()) + ".tmp";
  std::vector<char> bytes;
  for (int i = first + 1; i < argc; ++i) {
    std::string_view name = argv[i];
    name = name.substr(name.rfind('/') + 1);
    const std::string target = directory + "/" + std::string(name);
    if (!ReadWhole(argv[i], bytes)) return 1;
    if (!(replace ? Replace(target, hidden, bytes) : WriteNew(directory, target, bytes))) return 1;
  }
  return 0;
}
