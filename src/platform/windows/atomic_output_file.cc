#include "platform/windows/atomic_output_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/shared/atomic_output.h"
#include "platform/shared/occupant_refusal.h"
#include "platform/windows/file_system.h"
#include "platform/windows/temporary_names.h"
#include "platform/windows/wide_text.h"

namespace fmwiden {
namespace {

// The folder of target, with its trailing "\".
std::wstring FolderOf(const std::wstring& target) {
  const size_t slash = target.rfind(L'\\');
  return slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
}

// The same error for a name that is taken, whichever of the two the call gives.
DWORD TakenAsExists(DWORD error) {
  return error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error;
}

// A new file under a temporary name beside target, open for writing and shared only with the
// move that puts it in place. Once per folder, what dead runs left there goes first.
HANDLE CreateTemporary(const std::string& shown, const std::wstring& target, TemporaryNames& names,
                       std::wstring& temporary) {
  const std::wstring folder = FolderOf(target);
  if (names.FirstTimeIn(Utf8FromWide(folder))) RemoveDeadTemporaries(folder);
  HANDLE file = INVALID_HANDLE_VALUE;
  const DWORD error = names.TryFreshNames(
      TemporaryKind::kWritten, DWORD{ERROR_FILE_EXISTS}, [&](const std::string& name) {
        temporary = folder + WideFromUtf8(name);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE ? DWORD{ERROR_SUCCESS} : TakenAsExists(GetLastError());
      });
  if (error != ERROR_SUCCESS) {
    temporary.clear();
    ThrowSystemError(shown, error, FileAccess::kWrite);
  }
  return file;
}

// What stands at target must be replaceable by the move (occupant_refusal.h): nothing, or a file
// that is neither read-only nor the source nor another input. The reason it is not, or none.
std::optional<std::string> Unreplaceable(const std::wstring& target,
                                         const std::optional<FileIdentity>& source,
                                         std::span<const FileIdentity> inputs) {
  OccupantLook look;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) look.failure = SystemErrorText(error);
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    look.kind = OccupantKind::kDirectory;
  } else {
    look.kind = attributes & FILE_ATTRIBUTE_DEVICE ? OccupantKind::kOther : OccupantKind::kRegular;
    look.writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  }
  std::optional<std::optional<FileState>> state;  // looked at once, when first asked
  return RefusalOf(look, source, inputs,
                   [&](const FileIdentity& file) {
                     if (!state) state = StateAt(target);
                     return *state && (*state)->identity == file;
                   },
                   {kIsDirectory, SystemErrorText(ERROR_ACCESS_DENIED)});
}

// The temporary file of an output: beside the target, moved onto it when complete.
class WindowsTemporaryOutput final : public TemporaryOutput {
 public:
  WindowsTemporaryOutput(std::string shown, std::wstring target, TemporaryNames& names,
                         std::optional<FileIdentity> source, std::span<const FileIdentity> inputs)
      : shown_(std::move(shown)),
        target_(std::move(target)),
        names_(names),
        source_(source),
        inputs_(inputs.begin(), inputs.end()) {}
  ~WindowsTemporaryOutput() override { Discard(); }
  WindowsTemporaryOutput(const WindowsTemporaryOutput&) = delete;
  WindowsTemporaryOutput& operator=(const WindowsTemporaryOutput&) = delete;

  void WriteOut(std::span<const uint8_t> bytes) override {
    if (file_ == INVALID_HANDLE_VALUE) Open();
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_, bytes.data() + done, wanted, &written, nullptr)) Fail(GetLastError());
      if (written == 0) Fail(ERROR_DISK_FULL);
      done += written;
    }
  }

  // The file stays open through the move: a run that sweeps the folder meanwhile finds it held.
  void PutInPlace() override {
    if (file_ == INVALID_HANDLE_VALUE) Open();
    // Whatever took the name meanwhile must still be replaceable.
    if (auto reason = Unreplaceable(target_, source_, inputs_)) {
      throw FileError(shown_, *reason, FileAccess::kWrite);
    }
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      Fail(GetLastError());
    }
    temporary_.clear();
    CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
  }

  void Discard() noexcept override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
    temporary_.clear();
  }

 private:
  void Open() { file_ = CreateTemporary(shown_, target_, names_, temporary_); }

  [[noreturn]] void Fail(DWORD error) { ThrowSystemError(shown_, error, FileAccess::kWrite); }

  std::string shown_;
  std::wstring target_;
  TemporaryNames& names_;
  std::optional<FileIdentity> source_;
  std::vector<FileIdentity> inputs_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::wstring temporary_;
};

}  // namespace

std::unique_ptr<OutputFile> CreateAtomicOutput(std::string shown, const std::wstring& target,
                                               TemporaryNames& names, std::vector<uint8_t>& buffer,
                                               const InputFile* source,
                                               std::span<const FileIdentity> inputs) {
  const std::optional<FileIdentity> from = source ? source->Identity() : std::nullopt;
  AtomicOutputStart start{shown, Unreplaceable(target, from, inputs), false,
                          SystemErrorText(ERROR_INVALID_HANDLE)};
  start.replacesSource = start.refusal == kLeadsToSource;
  return MakeAtomicOutput(
      std::move(start),
      std::make_unique<WindowsTemporaryOutput>(std::move(shown), target, names, from, inputs),
      buffer);
}

void ReplaceWithLink(const std::string& shownFrom, const std::wstring& from,
                     const std::string& shownTo, const std::wstring& to, TemporaryNames& names,
                     std::span<const FileIdentity> inputs) {
  DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    ThrowSystemError(shownFrom, GetLastError(), FileAccess::kWrite);
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    throw FileError(shownFrom, kNotRegularFile, FileAccess::kWrite);
  }
  if (auto reason = Unreplaceable(to, std::nullopt, inputs))
    throw FileError(shownTo, *reason, FileAccess::kWrite);
  // The second name is held by no run, so it is of the kind no sweep removes.
  const std::wstring folder = FolderOf(to);
  std::wstring temporary;
  const DWORD linked = names.TryFreshNames(
      TemporaryKind::kSwapped, DWORD{ERROR_FILE_EXISTS}, [&](const std::string& name) {
        temporary = folder + WideFromUtf8(name);
        return CreateHardLinkW(temporary.c_str(), from.c_str(), nullptr)
                   ? DWORD{ERROR_SUCCESS}
                   : TakenAsExists(GetLastError());
      });
  // No second name to be had (FAT, a share): a copy under the temporary name.
  if (linked != ERROR_SUCCESS && !CopyFileW(from.c_str(), temporary.c_str(), TRUE))
    ThrowSystemError(shownTo, GetLastError(), FileAccess::kWrite);
  if (!MoveFileExW(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    ThrowSystemError(shownTo, error, FileAccess::kWrite);
  }
}

}  // namespace fmwiden
