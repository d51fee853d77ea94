#include "platform/windows/atomic_output_file.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/shared/atomic_output.h"
#include "platform/windows/file_system.h"

namespace fmwiden {
namespace {

constexpr size_t kMaxTemporaryStem = 200;
constexpr unsigned kMaxTemporaryAttempts = 100;

// Beside the target, beginning with "." so that no song search finds it while it grows, and with
// this process's number so that other runs choose other names.
std::wstring TemporaryName(const std::wstring& target, unsigned number) {
  const size_t slash = target.rfind(L'\\');
  const std::wstring directory = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
  return directory + L"." + name.substr(0, kMaxTemporaryStem) + L"." +
         std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(number) + L".tmp";
}

// A new file under a temporary name beside target.
HANDLE CreateTemporary(const std::string& shown, const std::wstring& target, unsigned& sequence,
                       std::wstring& temporary) {
  for (unsigned attempt = 0;; ++attempt) {
    temporary = TemporaryName(target, sequence++);
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ||
        attempt >= kMaxTemporaryAttempts) {
      ThrowSystemError(shown, error, FileAccess::kWrite);
    }
  }
}

// What stands at target must be replaceable by the move: nothing, or a file that is neither
// read-only nor the source. The reason it is not, or none.
std::optional<std::string> Unreplaceable(const std::wstring& target,
                                         const std::optional<FileIdentity>& source,
                                         std::span<const FileIdentity> inputs) {
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    return SystemErrorText(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::string(kIsDirectory);
  if (attributes & FILE_ATTRIBUTE_DEVICE) return std::string(kNotRegularFile);
  if (source || !inputs.empty()) {
    std::optional<FileState> state = StateAt(target);
    if (state && source && state->identity == *source) return std::string(kLeadsToSource);
    if (state && std::find(inputs.begin(), inputs.end(), state->identity) != inputs.end()) {
      return std::string(kLeadsToInput);
    }
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) return SystemErrorText(ERROR_ACCESS_DENIED);
  return std::nullopt;
}

// The temporary file of an output: beside the target, moved onto it when complete.
class WindowsTemporaryOutput final : public TemporaryOutput {
 public:
  WindowsTemporaryOutput(std::string shown, std::wstring target, unsigned& sequence,
                         std::optional<FileIdentity> source, std::span<const FileIdentity> inputs)
      : shown_(std::move(shown)),
        target_(std::move(target)),
        sequence_(sequence),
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

  void PutInPlace() override {
    if (file_ == INVALID_HANDLE_VALUE) Open();
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) Fail(GetLastError());
    // Whatever took the name meanwhile must still be replaceable.
    if (auto reason = Unreplaceable(target_, source_, inputs_)) {
      throw FileError(shown_, *reason, FileAccess::kWrite);
    }
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      Fail(GetLastError());
    }
    temporary_.clear();
  }

  void Discard() noexcept override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
    temporary_.clear();
  }

 private:
  void Open() { file_ = CreateTemporary(shown_, target_, sequence_, temporary_); }

  [[noreturn]] void Fail(DWORD error) { ThrowSystemError(shown_, error, FileAccess::kWrite); }

  std::string shown_;
  std::wstring target_;
  unsigned& sequence_;
  std::optional<FileIdentity> source_;
  std::vector<FileIdentity> inputs_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::wstring temporary_;
};

}  // namespace

std::unique_ptr<OutputFile> CreateAtomicOutput(std::string shown, const std::wstring& target,
                                               unsigned& sequence, std::vector<uint8_t>& buffer,
                                               const InputFile* source,
                                               std::span<const FileIdentity> inputs) {
  const std::optional<FileIdentity> from = source ? source->Identity() : std::nullopt;
  AtomicOutputStart start{shown, Unreplaceable(target, from, inputs), false,
                          SystemErrorText(ERROR_INVALID_HANDLE)};
  start.replacesSource = start.refusal == kLeadsToSource;
  return MakeAtomicOutput(
      std::move(start),
      std::make_unique<WindowsTemporaryOutput>(std::move(shown), target, sequence, from, inputs),
      buffer);
}

void ReplaceWithLink(const std::string& shownFrom, const std::wstring& from,
                     const std::string& shownTo, const std::wstring& to, unsigned& sequence,
                     std::span<const FileIdentity> inputs) {
  DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    ThrowSystemError(shownFrom, GetLastError(), FileAccess::kWrite);
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    throw FileError(shownFrom, kNotRegularFile, FileAccess::kWrite);
  }
  if (auto reason = Unreplaceable(to, std::nullopt, inputs))
    throw FileError(shownTo, *reason, FileAccess::kWrite);
  std::wstring temporary;
  for (unsigned attempt = 0;; ++attempt) {
    temporary = TemporaryName(to, sequence++);
    if (CreateHardLinkW(temporary.c_str(), from.c_str(), nullptr)) break;
    DWORD error = GetLastError();
    if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) &&
        attempt < kMaxTemporaryAttempts) {
      continue;
    }
    // No second name to be had (FAT, a share): a copy under the temporary name.
    if (!CopyFileW(from.c_str(), temporary.c_str(), TRUE))
      ThrowSystemError(shownTo, GetLastError(), FileAccess::kWrite);
    break;
  }
  if (!MoveFileExW(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    ThrowSystemError(shownTo, error, FileAccess::kWrite);
  }
}

}  // namespace fmwiden
