// The file services. Paths are native (paths.h): "/" separates, "\" is a byte of a name, and a
// relative path is taken against the current directory. Every component is looked up without
// regard to the case of ASCII letters, so SONG finds song.kiv. Failures throw FileError with the
// system's reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "song/song_io.h"
#include "text/charset.h"

namespace fmwiden {

// The side a file failed on: the one read, or the one written (an output, made or put in place,
// and a backup).
enum class FileAccess : uint8_t { kRead, kWrite };

struct FileError : std::runtime_error {
  FileError(std::string path, std::string reason, FileAccess access = FileAccess::kRead);
  std::string path;    // as the program shows it
  std::string reason;  // the system's words
  FileAccess access;
};

// The reasons of refusals that the system has no error number for.
inline constexpr const char* kNotRegularFile = "not a regular file";
inline constexpr const char* kLeadsToSource = "the name leads to the input file";
inline constexpr const char* kLeadsToInput = "the name leads to an input file of the run";
inline constexpr const char* kTooLargeForSong = "larger than 16 MiB, which no song file is";
inline constexpr const char* kForeignLink =
    "a link in a shared directory that neither this user nor the directory's owner made";
inline constexpr const char* kNameKeptChanging = "what stands at the name kept changing";

// What tells one file from another, and the permission bits an output made from it takes. path:
// the absolute path it was found by, where the file system knows it, for directories whose
// numbers cannot be trusted (a FAT file system through FUSE gives each spelling its own).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t permissions = 0666;
  std::string path = {};
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// A song file is what a conversion reads (song/song_io.h): ReadAt gives up to buffer.size() bytes
// from offset, fewer only at the end of the file.
class InputFile : public SongInput {
 public:
  // The path the file was opened by, spelled as on disk as far as it had to be looked up; empty
  // where the file system does not tell.
  virtual std::string Path() const { return {}; }
  // The file behind the descriptor; none where the file system has no such notion.
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
  // The size the file had when it was opened, which bounds every read; none where the file system
  // does not tell.
  virtual std::optional<uint64_t> Size() const { return std::nullopt; }
  // Throws FileError when the file was changed since it was opened (its size or modification
  // or status-change time), or its name no longer leads to it: what was read may then be half of
  // each.
  virtual void CheckUnchanged() {}
};

// Why a file that stands at an output's name must stay, judged by its bytes (a song not converted
// yet); none when it may be replaced.
using OccupantRule = std::function<std::optional<std::string>(InputFile& occupant)>;

// A file that appears under its name only when complete: until Commit the bytes go to a temporary
// file beside it, which the destructor removes; an older file of that name stays untouched.
// Nothing on disk changes before the first Write or Commit, so that asking for Path and
// ReplacesSource alone (a look into a song) is a read-only question; what keeps the file from
// being written (a directory or another kind of file of that name, a read-only file) is thrown by
// the first Write.
class OutputFile : public SongOutput {
 public:
  // Whether the output looked at its name itself, once: Occupant() is then the file that stood
  // there, open for reading (nullptr for a free name), and Commit puts the output in place only
  // over that file, or over one that took the name since and passes the same checks and the
  // rule of SetOccupantRule. Otherwise the caller looks at the name for itself.
  virtual bool KnowsOccupant() const { return false; }
  virtual InputFile* Occupant() { return nullptr; }
  virtual void SetOccupantRule(OccupantRule) {}
  // The path as it will be named: spelled as on disk as far as it exists.
  virtual const std::string& Path() const = 0;
  // True when the name leads to the file it is made from: writing it would destroy its source.
  virtual bool ReplacesSource() const = 0;
  // Puts the file in place. A name that leads to the source by then, or to anything but a
  // regular file, is refused with FileError and left as it is; so is a file the occupant rule
  // refuses, with the rule's reason.
  virtual void Commit() = 0;
};

enum class SearchMask : uint8_t {
  kFiles = 0x20,       // ordinary files; no directories, no hidden names (beginning with ".")
                       // unless the pattern names one exactly
  kEverything = 0x3F,  // every entry, directories and hidden names included
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Absolute, "/"-separated, without a trailing "/" (except the root).
  virtual std::string CurrentDirectory() = 0;
  // The names (as on disk, byte for byte) in the pattern's directory that match its last
  // component (MatchesPattern), sorted; empty when there are none or the directory does not exist.
  virtual std::vector<std::string> FindFiles(std::string_view pattern, SearchMask mask) = 0;
  virtual bool IsDirectory(std::string_view path) = 0;
  // Whether path is a directory, as IsDirectory; when it is, it stays the directory that path
  // names for the rest of the run (the directory of /O): every file named under it is made in or
  // found in that directory, even when the name is made to lead elsewhere later. Here no more
  // than IsDirectory; a system that can hold a directory open does.
  virtual bool HoldDirectory(std::string_view path) { return IsDirectory(path); }
  // The path by which the file at path is found now: under a directory held for the rest of the
  // run (HoldDirectory) that was moved or renamed since, the directory's path now, as far as the
  // system tells it. Here path itself.
  virtual std::string PathNow(std::string_view path) { return std::string(path); }
  // The file that path leads to (links followed), without opening it; none when nothing is there
  // or the file system has no such notion.
  virtual std::optional<FileIdentity> IdentityOf(std::string_view) { return std::nullopt; }
  // The path with every leading component that exists spelled as on disk.
  virtual std::string ResolvePath(std::string_view path) = 0;
  // Only a regular file is opened; anything else (a directory, a device, a FIFO) is a FileError.
  virtual std::unique_ptr<InputFile> OpenForReading(std::string_view path) = 0;
  // source: the file the output is made from, which it must never replace. inputs: the other
  // files of the run it must never replace either; a name that leads to one is refused
  // (kLeadsToInput) before anything is written, and so is a file that takes the name before the
  // output is put in place.
  virtual std::unique_ptr<OutputFile> CreateAtomically(
      std::string_view path, const InputFile* source = nullptr,
      std::span<const FileIdentity> inputs = {}) = 0;
  // Gives the regular file at path the second name backup, replacing in one step what backup
  // named (a regular file or nothing): a copy where the file system cannot link. Nothing of that
  // name at path (a link to nothing) leaves backup as it is. A backup name that leads to one of
  // inputs is refused with kLeadsToInput.
  virtual void KeepBackup(std::string_view path, std::string_view backup,
                          std::span<const FileIdentity> inputs = {}) = 0;

  // Whether a token of the command line or of a response file that begins with "/" is a path
  // here rather than an option: when it holds a further "/" and its letter names no option that
  // takes a path (letterTakesPath, from the options' table: /O and /@), or when what lies before
  // its last "/" is an existing directory (an absolute path). A system whose paths begin
  // otherwise (drives and shares) has its own rule.
  virtual bool IsSlashPath(std::string_view token, bool letterTakesPath);
  // The absolute form of a native path against the current directory cwd (AbsolutePath); a
  // system with drives and shares has its own.
  virtual std::string MakeAbsolute(std::string_view path, std::string_view cwd);
  // The path in a form that no state of the command shell completes: a system with drives gives a
  // drive letter without a separator after its colon (D:SONG.KIV, a name in drive D's own current
  // folder) the absolute form the system makes of it. Here the path as it is.
  virtual std::string StandAlonePath(std::string_view path) { return std::string(path); }

  // The words for every song of a folder that was given where a song was wanted (a folder
  // dropped on the program): "My Songs\*" as this system's command line takes it. None here,
  // where the shell's own patterns name them.
  virtual std::string SongsOfFolder(std::string_view) const { return {}; }

  // The bytes of the first character of a name, the one an output name replaces: here one
  // character of the encoding (CharacterLength). A system whose names its users see as Unicode
  // text (Windows) takes the combining marks after it along, so that no accent is left over.
  virtual size_t LeadingCharacterLength(std::string_view name, Charset nameEncoding) const;

  // Orders names (or whole paths) as this system's look-up sees them, without regard to case: 0
  // when they are one name. Here the case of ASCII letters alone (UpperCasedName); a system whose
  // names ignore the case of other letters too has its own rule.
  virtual int CompareNames(std::string_view a, std::string_view b, Charset nameEncoding) const;
};

}  // namespace fmwiden
