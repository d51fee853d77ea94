// The rules every file system of the program keeps, as one suite run against each: the real one
// of this system (posix_file_system_test.cc, windows/windows_file_system_test.cc) and, where it
// applies, the one in memory that in-process tests stand on (memory_file_system_test.cc).
//
// A subject holds `files` (the file system) and a tree of its own under Root(), with
// Write/Read/List/MakeDirectory on it, the reasons its system gives (NotFound, IsADirectory,
// Denied, NoSuchFolder), and kTemporaryPrefix: how the name of an output's temporary file begins
// in its directory while the output is written, empty when the file has no name. A real subject
// adds MakeReadOnly and MakeWritable. FileSystemContract is for every subject,
// RealFileSystemContract for the real ones: it asks for permissions, the identity of files and
// their changes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace fmwiden {
namespace contract {

using Names = std::vector<std::string>;

inline std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string ReadAll(InputFile& file) {
  std::string result;
  uint8_t buffer[7];
  for (size_t got; (got = file.ReadAt(result.size(), buffer)) > 0;) {
    result.append(reinterpret_cast<const char*>(buffer), got);
  }
  return result;
}

// The reason of the FileError that action throws for path; "no error" when it throws none, and
// the path too when it is another.
template <typename Action>
std::string FailureOf(Action action, const std::string& path) {
  try {
    action();
  } catch (const FileError& error) {
    return error.path == path ? error.reason : error.path + ": " + error.reason;
  }
  return "no error";
}

// More than an output holds back before it writes to the system.
inline constexpr size_t kBeyondTheBuffer = 300000;

}  // namespace contract

template <typename Subject>
class FileSystemContract : public ::testing::Test {
 protected:
  std::string At(std::string_view name) const { return subject.Root() + "/" + std::string(name); }

  Subject subject;
  FileSystem& files = subject.files;
};

template <typename Subject>
class RealFileSystemContract : public FileSystemContract<Subject> {};

TYPED_TEST_SUITE_P(FileSystemContract);

TYPED_TEST_P(FileSystemContract, NamesInAnotherCaseReachTheFilesAsSpelledOnDisk) {
  this->subject.Write("Music/Song.KIV", "notes");
  FileSystem& files = this->files;
  EXPECT_EQ(files.ResolvePath(this->At("MUSIC/song.kiv")), this->At("Music/Song.KIV"));
  EXPECT_EQ(files.ResolvePath(this->At("MUSIC/")), this->At("Music/"));
  // From the first missing component on, the path stays as given.
  EXPECT_EQ(files.ResolvePath(this->At("MUSIC/NEW.KIV")), this->At("Music/NEW.KIV"));
  EXPECT_EQ(files.ResolvePath(this->At("MUSIC/New/SONG.KIV")), this->At("Music/New/SONG.KIV"));

  EXPECT_TRUE(files.IsDirectory(this->At("MUSIC")));
  EXPECT_FALSE(files.IsDirectory(this->At("MUSIC/SONG.KIV")));
  EXPECT_FALSE(files.IsDirectory(this->At("NOWHERE")));
  EXPECT_EQ(contract::ReadAll(*files.OpenForReading(this->At("MUSIC/SONG.KIV"))), "notes");
  EXPECT_EQ(files.FindFiles(this->At("music/s*.KIV"), SearchMask::kFiles),
            contract::Names{"Song.KIV"});
}

TYPED_TEST_P(FileSystemContract, TheSearchDecidesOnHiddenNamesAndDirectoriesAndSorts) {
  for (const char* name :
       {"b.kiv", "A.KIV", ".hidden.kiv", "my.song.kiv", "c.txt", "song", "song.k86", "曲.KIV"}) {
    this->subject.Write(name, "x");
  }
  this->subject.MakeDirectory("sub.kiv");
  FileSystem& files = this->files;
  EXPECT_EQ(files.FindFiles(this->At("*.KIV"), SearchMask::kFiles),
            (contract::Names{"A.KIV", "b.kiv", "my.song.kiv", "曲.KIV"}));
  EXPECT_EQ(files.FindFiles(this->At("SONG."), SearchMask::kFiles), contract::Names{"song"});
  EXPECT_EQ(files.FindFiles(this->At("*.kiv"), SearchMask::kEverything),
            (contract::Names{".hidden.kiv", "A.KIV", "b.kiv", "my.song.kiv", "sub.kiv", "曲.KIV"}));
  EXPECT_TRUE(files.FindFiles(this->At("gone/*.KIV"), SearchMask::kFiles).empty());
}

TYPED_TEST_P(FileSystemContract, ReadsAtOffsetsAndSaysWhyWhatIsNoFileCannotBeRead) {
  this->subject.Write("Song.kiv", "0123456789");
  auto file = this->files.OpenForReading(this->At("SONG.KIV"));
  uint8_t buffer[4];
  ASSERT_EQ(file->ReadAt(3, buffer), 4u);
  EXPECT_EQ(std::string(buffer, buffer + 4), "3456");
  EXPECT_EQ(file->ReadAt(8, buffer), 2u);
  EXPECT_EQ(file->ReadAt(10, buffer), 0u);

  this->subject.MakeDirectory("Folder");
  EXPECT_EQ(contract::FailureOf([&] { this->files.OpenForReading(this->At("folder")); },
                                this->At("Folder")),
            TypeParam::IsADirectory());
  EXPECT_EQ(contract::FailureOf([&] { this->files.OpenForReading(this->At("FOLDER/none.kiv")); },
                                this->At("Folder/none.kiv")),
            TypeParam::NotFound());
  EXPECT_EQ(contract::FailureOf([&] { this->files.OpenForReading(this->At("MISSING.KIV")); },
                                this->At("MISSING.KIV")),
            TypeParam::NotFound());
}

TYPED_TEST_P(FileSystemContract, AnOutputAppearsOnlyWhenCommittedAndReplacesTheOlderFile) {
  this->subject.Write("Out.kiv", "old");
  {
    auto output = this->files.CreateAtomically(this->At("OUT.KIV"));
    EXPECT_EQ(output->Path(), this->At("Out.kiv"));
    output->Write(contract::Bytes("new "));
    output->Write(contract::Bytes("bytes"));
    EXPECT_EQ(this->subject.Read("Out.kiv"), "old");
    EXPECT_EQ(this->subject.List(), contract::Names{"Out.kiv"});
    output->Commit();
  }
  EXPECT_EQ(this->subject.Read("Out.kiv"), "new bytes");
  EXPECT_EQ(this->subject.List(), contract::Names{"Out.kiv"});

  // A new file has no name until it is complete, however much of it is written; where the system
  // gives its temporary file a name, that name is hidden beside it.
  auto fresh = this->files.CreateAtomically(this->At("New.kiv"));
  fresh->Write(contract::Bytes(std::string(contract::kBeyondTheBuffer, 'n')));
  constexpr std::string_view kPrefix = TypeParam::kTemporaryPrefix;
  EXPECT_EQ(this->subject.List().size(), kPrefix.empty() ? 1u : 2u);
  EXPECT_EQ(this->subject.List().front().substr(0, kPrefix.empty() ? 7 : kPrefix.size()),
            kPrefix.empty() ? "Out.kiv" : kPrefix)
      << "hidden: no song search finds it";
  fresh->Commit();
  EXPECT_EQ(this->subject.Read("New.kiv"), std::string(contract::kBeyondTheBuffer, 'n'));
}

TYPED_TEST_P(FileSystemContract, ANameTakenBeforeTheCommitIsReplaced) {
  auto output = this->files.CreateAtomically(this->At("song.kiv"));
  output->Write(contract::Bytes("ours"));
  this->subject.Write("song.kiv", "theirs");
  output->Commit();
  EXPECT_EQ(this->subject.Read("song.kiv"), "ours");
  EXPECT_EQ(this->subject.List(), contract::Names{"song.kiv"});
}

TYPED_TEST_P(FileSystemContract, AnUncommittedOutputLeavesNothing) {
  this->subject.Write("old.kiv", "old");
  {
    auto replacing = this->files.CreateAtomically(this->At("old.kiv"));
    replacing->Write(contract::Bytes("new"));
    auto fresh = this->files.CreateAtomically(this->At("fresh.kiv"));
    fresh->Write(contract::Bytes(std::string(contract::kBeyondTheBuffer, 'x')));
  }
  EXPECT_EQ(this->subject.List(), contract::Names{"old.kiv"});
  EXPECT_EQ(this->subject.Read("old.kiv"), "old");
}

TYPED_TEST_P(FileSystemContract, ALargeOutputKeepsEveryByteInOrder) {
  std::string expected;
  auto output = this->files.CreateAtomically(this->At("big.kiv"));
  for (size_t size : {1u, 65535u, 2u, 70000u, 65536u, 3u, 300000u, 4u}) {
    std::string piece(size, static_cast<char>('a' + expected.size() % 26));
    output->Write(contract::Bytes(piece));
    expected += piece;
  }
  output->Commit();
  EXPECT_EQ(this->subject.Read("big.kiv"), expected);
}

TYPED_TEST_P(FileSystemContract, ABackupIsTheFormerFileUnderASecondName) {
  this->subject.Write("SONG.RES", "former");
  this->subject.Write("SONG.R$$", "older backup");
  auto output = this->files.CreateAtomically(this->At("SONG.RES"));
  output->Write(contract::Bytes("new"));
  this->files.KeepBackup(output->Path(), this->At("SONG.R$$"));
  output->Commit();
  EXPECT_EQ(this->subject.Read("SONG.RES"), "new");
  EXPECT_EQ(this->subject.Read("SONG.R$$"), "former");
  EXPECT_EQ(this->subject.List(), (contract::Names{"SONG.R$$", "SONG.RES"}));
}

// A held directory is one that IsDirectory sees, and what is written under its path is there; an
// identity, where the file system tells one, is the file's whatever the spelling.
TYPED_TEST_P(FileSystemContract, HeldDirectoriesAndIdentitiesAreTheFilesThemselves) {
  this->subject.MakeDirectory("out");
  this->subject.Write("SONG.KIV", "notes");
  this->subject.Write("OTHER.KIV", "notes");
  FileSystem& files = this->files;
  EXPECT_TRUE(files.HoldDirectory(this->At("out")));
  EXPECT_FALSE(files.HoldDirectory(this->At("SONG.KIV")));
  EXPECT_FALSE(files.HoldDirectory(this->At("NOWHERE")));
  auto output = files.CreateAtomically(this->At("out/NEW.KIV"));
  output->Write(contract::Bytes("new"));
  output->Commit();
  EXPECT_EQ(this->subject.Read("out/NEW.KIV"), "new");
  if (std::optional<FileIdentity> song = files.IdentityOf(this->At("SONG.KIV"))) {
    EXPECT_EQ(files.IdentityOf(this->At("out/../SONG.KIV")), song);
    EXPECT_NE(files.IdentityOf(this->At("OTHER.KIV")), song);
  }
  EXPECT_EQ(files.IdentityOf(this->At("NOWHERE")), std::nullopt);
}

REGISTER_TYPED_TEST_SUITE_P(FileSystemContract, NamesInAnotherCaseReachTheFilesAsSpelledOnDisk,
                            TheSearchDecidesOnHiddenNamesAndDirectoriesAndSorts,
                            ReadsAtOffsetsAndSaysWhyWhatIsNoFileCannotBeRead,
                            AnOutputAppearsOnlyWhenCommittedAndReplacesTheOlderFile,
                            ANameTakenBeforeTheCommitIsReplaced, AnUncommittedOutputLeavesNothing,
                            ALargeOutputKeepsEveryByteInOrder,
                            ABackupIsTheFormerFileUnderASecondName,
                            HeldDirectoriesAndIdentitiesAreTheFilesThemselves);

TYPED_TEST_SUITE_P(RealFileSystemContract);

TYPED_TEST_P(RealFileSystemContract, WhatCannotBeReplacedIsRefusedAtTheFirstWrite) {
  this->subject.Write("ReadOnly.kiv", "keep");
  this->subject.MakeReadOnly("ReadOnly.kiv");
  this->subject.MakeDirectory("Folder");
  // What stands there is refused at the first write; a missing folder may be found only when the
  // file is made, at the latest by the commit.
  struct Case {
    std::string path;
    std::string shown;
    std::string reason;
    bool atFirstWrite;
  } cases[] = {
      {this->At("readonly.KIV"), this->At("ReadOnly.kiv"), TypeParam::Denied(), true},
      {this->At("folder"), this->At("Folder"), TypeParam::IsADirectory(), true},
      {this->At("Gone/new.kiv"), this->At("Gone/new.kiv"), TypeParam::NoSuchFolder(), false},
  };
  for (const auto& c : cases) {
    auto output = this->files.CreateAtomically(c.path);
    const auto write = [&] { output->Write(contract::Bytes("x")); };
    const auto writeAndCommit = [&] {
      write();
      output->Commit();
    };
    if (c.atFirstWrite) {
      EXPECT_EQ(contract::FailureOf(write, c.shown), c.reason) << c.path;
    }
    EXPECT_EQ(contract::FailureOf(writeAndCommit, c.shown), c.reason) << c.path;
  }
  EXPECT_EQ(this->subject.Read("ReadOnly.kiv"), "keep");
  this->subject.MakeWritable("ReadOnly.kiv");
  EXPECT_EQ(this->subject.List(), (contract::Names{"Folder", "ReadOnly.kiv"}));
}

TYPED_TEST_P(RealFileSystemContract, AnOutputUnderAnotherSpellingOfItsInputReplacesTheSource) {
  this->subject.Write("SONG.KIV", "a");
  this->subject.Write("OTHER.KIV", "b");
  auto input = this->files.OpenForReading(this->At("song.kiv"));
  EXPECT_EQ(input->Path(), this->At("SONG.KIV"));
  EXPECT_TRUE(this->files.CreateAtomically(this->At("Song.Kiv"), input.get())->ReplacesSource());
  EXPECT_FALSE(this->files.CreateAtomically(this->At("OTHER.KIV"), input.get())->ReplacesSource());
  EXPECT_FALSE(this->files.CreateAtomically(this->At("none"), input.get())->ReplacesSource());
  auto itself = this->files.CreateAtomically(this->At("SONG.KIV"), input.get());
  EXPECT_EQ(contract::FailureOf([&] { itself->Write(contract::Bytes("x")); }, this->At("SONG.KIV")),
            kLeadsToSource);
  EXPECT_EQ(this->subject.Read("SONG.KIV"), "a");
}

TYPED_TEST_P(RealFileSystemContract, AnInputChangedWhileOpenIsTold) {
  this->subject.Write("SONG.KIV", "song");
  auto input = this->files.OpenForReading(this->At("SONG.KIV"));
  EXPECT_NO_THROW(input->CheckUnchanged());
  this->subject.Write("SONG.KIV", "a longer song");
  EXPECT_THROW(input->CheckUnchanged(), FileError);
  EXPECT_THROW(this->files.OpenForReading(this->subject.Root()), FileError)
      << "a folder is no file";
}

REGISTER_TYPED_TEST_SUITE_P(RealFileSystemContract, WhatCannotBeReplacedIsRefusedAtTheFirstWrite,
                            AnOutputUnderAnotherSpellingOfItsInputReplacesTheSource,
                            AnInputChangedWhileOpenIsTold);

}  // namespace fmwiden
