#include "platform/windows/file_system.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/shared/breaks.h"
#include "platform/windows/atomic_output_file.h"
#include "platform/windows/wide_text.h"
#include "text/path_characters.h"
#include "text/paths.h"
#include "text/windows_paths.h"

namespace fmwiden {
namespace {

// A drive letter without a separator after its colon names the current directory of that drive:
// StandAlonePath makes such a name whole before it is split; one that reaches a file service as
// it is would be split wrongly ("D:" is no folder of the name), so it is refused.
void RefuseDriveRelative(std::string_view path) {
  if (IsDriveRelative(path)) {
    throw FileError(std::string(path), "a drive letter needs a \"\\\" after its colon");
  }
}

// The absolute form of path as Windows makes it (".", ".." and the current directory taken
// into account), in program form.
std::string FullPath(std::string_view path) {
  std::wstring wide = WideFromUtf8(path.empty() ? std::string_view(".") : path);
  std::wstring full(MAX_PATH, L'\0');
  while (true) {
    DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) ThrowSystemError(path, GetLastError());
    if (length < full.size()) {
      full.resize(length);
      return ProgramPathForm(Utf8FromWide(full));
    }
    full.resize(length);
  }
}

std::wstring SystemPath(std::string_view path) {
  return WideFromUtf8(LongPathForm(FullPath(path)));
}

DWORD AttributesOf(std::string_view path) {
  return GetFileAttributesW(SystemPath(path).c_str());
}

// An ordinary file for the song search: no folder, and a hidden one (its name beginning with "."
// or marked hidden or system) only when the pattern names it exactly.
bool Admitted(const WIN32_FIND_DATAW& entry, const std::string& name, bool wildcards) {
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  const bool hidden = name.front() == '.' ||
                      (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  return !hidden || !wildcards;
}

// The name of an existing entry as the directory holds it.
std::optional<std::string> SpellingOnDisk(const std::string& path) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(SystemPath(path).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  return Utf8FromWide(found.cFileName);
}

std::optional<FileState> StateOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  FileState state;
  state.identity.device = info.dwVolumeSerialNumber;
  state.identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  state.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  state.written = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                  info.ftLastWriteTime.dwLowDateTime;
  return state;
}

class WindowsInputFile final : public InputFile {
 public:
  WindowsInputFile(HANDLE file, std::string path, FileState state)
      : file_(file), path_(std::move(path)), state_(state) {}
  ~WindowsInputFile() override { CloseHandle(file_); }
  WindowsInputFile(const WindowsInputFile&) = delete;
  WindowsInputFile& operator=(const WindowsInputFile&) = delete;

  // No further than the size the file had when opened: a file that grows meanwhile is not
  // followed.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    ThrowIfBreakRequested();
    if (offset >= state_.size) return 0;
    buffer = buffer.first(std::min<uint64_t>(buffer.size(), state_.size - offset));
    size_t done = 0;
    while (done < buffer.size()) {
      OVERLAPPED at{};
      uint64_t position = offset + done;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD wanted = static_cast<DWORD>(std::min<size_t>(buffer.size() - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(file_, buffer.data() + done, wanted, &got, &at)) {
        DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) break;
        ThrowSystemError(path_, error);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  std::string Path() const override { return path_; }
  std::optional<FileIdentity> Identity() const override { return state_.identity; }
  std::optional<uint64_t> Size() const override { return state_.size; }

  // The file as it is now under its name, opened anew: the open handle keeps the file it has.
  void CheckUnchanged() override {
    ThrowIfBreakRequested();
    std::optional<FileState> state = StateAt(SystemPath(path_));
    if (!state || !(*state == state_)) {
      throw FileError(path_, "the file changed while it was converted");
    }
  }

 private:
  HANDLE file_;
  std::string path_;
  FileState state_;
};

}  // namespace

int CompareNamesAsWindows(std::string_view a, std::string_view b) {
  const std::wstring wideA = WideFromUtf8(a);
  const std::wstring wideB = WideFromUtf8(b);
  switch (CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                               static_cast<int>(wideB.size()), TRUE)) {
    case CSTR_LESS_THAN:
      return -1;
    case CSTR_GREATER_THAN:
      return 1;
    default:
      return 0;
  }
}

bool SameCharacterAsWindows(std::string_view a, std::string_view b) {
  // Most names are ASCII: their letters need no call.
  if (a.size() == 1 && b.size() == 1) return SameCharacterIgnoringCase(a, b);
  return CompareNamesAsWindows(a, b) == 0;
}

std::string WindowsFileSystem::SongsOfFolder(std::string_view folder) const {
  return std::string(folder) + (EndsWithSeparator(folder, Charset::kUtf8) ? "*" : "\\*");
}

size_t WindowsFileSystem::LeadingCharacterLength(std::string_view name, Charset) const {
  if (name.empty()) return 0;
  const size_t first = CharacterLength(name, 0, Charset::kUtf8);
  return first + CombiningMarksLength(name, first);
}

int WindowsFileSystem::CompareNames(std::string_view a, std::string_view b, Charset) const {
  return CompareNamesAsWindows(a, b);
}

void ThrowSystemError(std::string_view path, unsigned long error, FileAccess access) {
  throw FileError(std::string(path), SystemErrorText(error), access);
}

std::optional<FileState> StateAt(const std::wstring& longPath) {
  HANDLE file =
      CreateFileW(longPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileState> state = StateOf(file);
  CloseHandle(file);
  return state;
}

std::string SystemErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = length > 0 ? Utf8FromWide(std::wstring_view(text, length)) : "";
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "error " + std::to_string(error);
  return reason;
}

std::string WindowsFileSystem::CurrentDirectory() {
  ThrowIfBreakRequested();
  std::string directory = FullPath(".");
  if (directory.size() > PathRootLength(directory)) StripBackslash(directory);
  return directory;
}

std::string WindowsFileSystem::MakeAbsolute(std::string_view path, std::string_view cwd) {
  ThrowIfBreakRequested();
  RefuseDriveRelative(path);
  return WindowsAbsolutePath(path, cwd).value_or(std::string(path));
}

std::string WindowsFileSystem::StandAlonePath(std::string_view path) {
  if (!IsDriveRelative(path)) return std::string(path);
  std::string full = FullPath(path);
  // "D:SUB/" names a folder as much as "D:SUB" does: the separator stays.
  if (EndsWithSeparator(path, Charset::kUtf8) && !full.ends_with('/')) full += '/';
  return full;
}

// "/" begins an option here, even before a folder of that name; only a share ("//") is a path.
bool WindowsFileSystem::IsSlashPath(std::string_view token, bool /*letterTakesPath*/) {
  return !IsWindowsOptionToken(token);
}

std::string WindowsFileSystem::ResolvePath(std::string_view path) {
  ThrowIfBreakRequested();
  RefuseDriveRelative(path);
  const size_t rootLength = PathRootLength(path);
  std::string resolved = ProgramPathForm(path.substr(0, rootLength));
  const std::string_view rest = path.substr(rootLength);
  const std::vector<std::string_view> components = PathComponents(rest, Charset::kUtf8);
  bool onDisk = true;  // once a component does not exist, the rest is kept as given
  for (size_t i = 0; i < components.size(); ++i) {
    std::string_view component = components[i];
    std::string candidate = resolved + std::string(component);
    if (onDisk && component != "." && component != ".." && !HasWildcards(component)) {
      if (auto spelled = SpellingOnDisk(candidate)) {
        candidate = resolved + *spelled;
      } else {
        onDisk = false;
      }
    }
    resolved = std::move(candidate);
    if (i + 1 < components.size()) resolved += '/';
  }
  if (!components.empty() && EndsWithSeparator(rest, Charset::kUtf8)) resolved += '/';
  return resolved;
}

std::vector<std::string> WindowsFileSystem::FindFiles(std::string_view pattern, SearchMask mask) {
  ThrowIfBreakRequested();
  RefuseDriveRelative(pattern);
  SplitParts parts = SplitPath(pattern, Charset::kUtf8);
  std::string last = parts.name + parts.ext;
  const bool wildcards = HasWildcards(last);
  std::wstring search = SystemPath(parts.dir.empty() ? "." : parts.dir);
  if (search.empty() || search.back() != L'\\') search += L'\\';
  search += L'*';

  std::vector<std::string> found;
  WIN32_FIND_DATAW entry{};
  HANDLE handle = FindFirstFileExW(search.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (handle == INVALID_HANDLE_VALUE) return found;
  do {
    std::string name = Utf8FromWide(entry.cFileName);
    if (name == "." || name == "..") continue;
    if (mask == SearchMask::kFiles && !Admitted(entry, name, wildcards)) continue;
    if (MatchesPattern(name, last, Charset::kUtf8, SameCharacterAsWindows)) {
      found.push_back(std::move(name));
    }
  } while (FindNextFileW(handle, &entry));
  FindClose(handle);
  std::sort(found.begin(), found.end());
  return found;
}

bool WindowsFileSystem::IsDirectory(std::string_view path) {
  ThrowIfBreakRequested();
  if (path.empty() || IsDriveRelative(path)) return false;
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::unique_ptr<InputFile> WindowsFileSystem::OpenForReading(std::string_view path) {
  ThrowIfBreakRequested();
  std::string resolved = ResolvePath(path);
  HANDLE file = CreateFileW(SystemPath(resolved).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder cannot be opened this way; the system calls that "access denied".
    const DWORD error = GetLastError();
    if (IsDirectory(resolved)) throw FileError(resolved, kIsDirectory);
    ThrowSystemError(resolved, error);
  }
  // Only a file on a disk: a device such as NUL or CON, or a pipe, is none.
  std::optional<FileState> state;
  if (GetFileType(file) == FILE_TYPE_DISK) state = StateOf(file);
  if (!state) {
    CloseHandle(file);
    throw FileError(resolved, kNotRegularFile);
  }
  return std::make_unique<WindowsInputFile>(file, std::move(resolved), *state);
}

std::unique_ptr<OutputFile> WindowsFileSystem::CreateAtomically(
    std::string_view path, const InputFile* source, std::span<const FileIdentity> inputs) {
  ThrowIfBreakRequested();
  try {
    std::string resolved = ResolvePath(path);
    return CreateAtomicOutput(resolved, SystemPath(resolved), temporaryNames_, outputBuffer_,
                              source, inputs);
  } catch (FileError& error) {
    // Its name's look-up too fails the output.
    error.access = FileAccess::kWrite;
    throw;
  }
}

void WindowsFileSystem::KeepBackup(std::string_view path, std::string_view backup,
                                   std::span<const FileIdentity> inputs) {
  ThrowIfBreakRequested();
  try {
    const std::string from = ResolvePath(path);
    const std::string to = ResolvePath(backup);
    ReplaceWithLink(from, SystemPath(from), to, SystemPath(to), temporaryNames_, inputs);
  } catch (FileError& error) {
    error.access = FileAccess::kWrite;
    throw;
  }
}

}  // namespace fmwiden
