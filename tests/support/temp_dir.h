// A directory of its own for one test, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fmwiden::testing {

// A UTF-8 name as a path, and a path as UTF-8 text with "/" separators: a narrow path text means
// the system's code page on some systems, UTF-8 inside the program everywhere.
std::filesystem::path Utf8Path(std::string_view name);
std::string PathText(const std::filesystem::path& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as the program is given paths: UTF-8, "/" separators.
  std::string str() const { return PathText(path_); }
  // name is UTF-8.
  std::filesystem::path operator/(std::string_view name) const { return path_ / Utf8Path(name); }

  void Write(std::string_view name, std::string_view bytes) const;
  void Write(std::string_view name, const std::vector<uint8_t>& bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // The names in the directory, sorted.
  std::vector<std::string> List() const;

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// The bytes of the demo song that ships with the program.
std::string DemoSong();

}  // namespace fmwiden::testing
