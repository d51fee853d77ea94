// The file system in memory that in-process tests stand on answers as the real one does on the
// same tree: the same spelling of found names, relative paths kept relative, "." and ".." only
// inside directories that exist, the same matches and the same errors.
#include "platform/memory/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system_contract.h"
#include "platform/posix/file_system.h"
#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

// What one file system makes of one path; the real one is given it under the temporary
// directory, and its answers are read back relative to it.
struct Answers {
  std::string resolved;
  bool directory;
  std::vector<std::string> found;  // the path as a pattern, everything admitted
  std::string readError;           // empty when the path opens for reading
  std::string createError;         // empty when an output can be created there
  bool operator==(const Answers&) const = default;
};

void PrintTo(const Answers& answers, std::ostream* out) {
  *out << "resolved \"" << answers.resolved << "\"" << (answers.directory ? ", a directory" : "");
  for (const std::string& name : answers.found) *out << ", finds " << name;
  if (!answers.readError.empty()) *out << ", reading: " << answers.readError;
  if (!answers.createError.empty()) *out << ", creating: " << answers.createError;
}

Answers AnswersOf(FileSystem& files, const std::string& path, const std::string& root) {
  const auto relative = [&](std::string text) {
    return text.starts_with(root) ? text.substr(root.size()) : text;
  };
  const auto failure = [&](const std::function<void()>& access) {
    try {
      access();
    } catch (const FileError& error) {
      return relative(error.path) + ": " + error.reason;
    }
    return std::string();
  };
  // The output is never committed: the tree stays as it is.
  return {relative(files.ResolvePath(path)), files.IsDirectory(path),
          files.FindFiles(path, SearchMask::kEverything),
          failure([&] { files.OpenForReading(path); }),
          failure([&] { files.CreateAtomically(path); })};
}

TEST(MemoryFileSystemTest, AnswersAsTheRealFileSystemOnTheSameTree) {
  TempDir dir;
  PosixFileSystem real(Charset::kUtf8);
  MemoryFileSystem memory("/work");
  for (const char* name : {"Music/Song.KIV", "Music/New/a.kiv", "plain.txt", ".hidden"}) {
    dir.Write(name, "x");
    memory.AddFile(name, "x");
  }
  std::filesystem::create_directory(dir / "Empty");
  memory.AddDirectory("Empty");

  for (const std::string path :
       {"music/song.kiv", "MUSIC\\new\\A.KIV", "music//", "Music/New/", "music/missing/x.kiv",
        "music/../PLAIN.TXT", "missing/../plain.txt", "./music/./Song.kiv", "plain.txt/",
        "plain.txt/.", "plain.txt/x", "empty", "Music/*.KIV", "*", ".", "NEW.KIV", "gone/x",
        "gone/"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(AnswersOf(memory, path, ""),
              AnswersOf(real, dir.str() + "/" + path, dir.str() + "/"));
    EXPECT_EQ(AnswersOf(memory, "/work/" + path, "/work/"),
              AnswersOf(real, dir.str() + "/" + path, dir.str() + "/"));
  }
}

// The rules every file system keeps, on the tree in memory.
struct MemorySubject {
  MemoryFileSystem files{"/work"};

  static constexpr std::string_view kTemporaryPrefix = "";
  static std::string NotFound() { return std::strerror(ENOENT); }
  static std::string IsADirectory() { return std::strerror(EISDIR); }

  std::string Root() const { return "/work"; }
  void Write(std::string_view name, std::string_view bytes) { files.AddFile(name, bytes); }
  std::string Read(std::string_view name) const { return files.Read(name); }
  std::vector<std::string> List() const { return files.List(); }
  void MakeDirectory(std::string_view name) { files.AddDirectory(name); }
};

}  // namespace
}  // namespace fmwiden::testing

namespace fmwiden {
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, FileSystemContract, testing::MemorySubject);
}  // namespace fmwiden

namespace fmwiden::testing {
namespace {

TEST(MemoryFileSystemTest, AnOutputAppearsOnlyWhenCommitted) {
  MemoryFileSystem memory("/work");
  memory.AddFile("plain.txt", "x");
  {
    auto output = memory.CreateAtomically("NEW.KIV");
    output->Write(std::vector<uint8_t>{'a'});
    EXPECT_FALSE(memory.Exists("NEW.KIV"));
  }
  EXPECT_EQ(memory.List(), std::vector<std::string>{"plain.txt"});
  auto output = memory.CreateAtomically("new.kiv");
  output->Commit();
  EXPECT_EQ(memory.List(), (std::vector<std::string>{"new.kiv", "plain.txt"}));
}

}  // namespace
}  // namespace fmwiden::testing
