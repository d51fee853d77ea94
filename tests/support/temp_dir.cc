/*
 * Gives a test a directory that lives as long as its TempDir object, and helpers that move whole
 * files as raw bytes. The members turn a UTF-8 name into a path below the directory and leave the
 * file access to ReadFile and WriteFile, which throw when a file cannot be opened.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fmwiden::testing {

std::filesystem::path Utf8Path(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string PathText(const std::filesystem::path& path) {
  // In C++20 this text consists of char8_t, which std::string does not take directly, hence the
  // copy.
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// A new directory with a random name: create_directory fails for a name that exists, so no two
// tests share one (mkdtemp does the same, but not on every system the tests run on).
TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("fmwiden-test-" + std::to_string(random()));
    // False means that a directory of this name exists, and the next round draws another number.
    // Other errors, such as a base that cannot be written, throw at once.
    if (std::filesystem::create_directory(candidate)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be made in " + base.string());
}

TempDir::~TempDir() {
  // An exception leaving a destructor would end the test program, so the calls below report into
  // this and a failure leaves files behind.
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them writable so they can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored)) {
      // This has to happen before increment steps into the directory, since an unreadable one
      // could not be listed.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  // The loop visits what is inside path_ but not path_ itself, which must be writable too before
  // its entries can go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  WriteFile(*this / name, bytes);
}

void TempDir::Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
  WriteFile(*this / name,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::Read(std::string_view name) const {
  return ReadFile(*this / name);
}

bool TempDir::Exists(std::string_view name) const {
  return std::filesystem::exists(*this / name);
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  // The iterator has no set order and does not enter subdirectories, though it gives their names.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(PathText(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + PathText(path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // This covers a failed open too, as write does nothing on a stream that did not open.
  if (!out) throw std::runtime_error("cannot write " + PathText(path));
}

std::string DemoSong() {
  return ReadFile(FMWIDEN_SOURCE_DIR "/examples/DEMO.KIV");
}

}  // namespace fmwiden::testing
