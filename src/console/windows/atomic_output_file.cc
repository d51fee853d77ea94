/*
 * CreateAtomicOutput checks the target, opens a new temporary file and hands it to an
 * AtomicOutputFile. Write gathers small pieces in a buffer; Commit flushes it, closes the file and
 * moves it onto the target. The handle doubles as the state: while it is valid the temporary file
 * is still being written, and an object destroyed then deletes it. After a Commit or a failed
 * write it is invalid, and further writes throw.
 */
#include "console/windows/atomic_output_file.h"

#include <windows.h>

#include <vector>

#include "console/windows/break_handler.h"
#include "console/windows/wide_text.h"
#include "console/windows/windows_file_system.h"

namespace fmwiden {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Counted in UTF-16 units. With the dots, the dash, two numbers of up to 10 digits and the ending,
// the name has at most 227, under the 255 that NTFS allows.
constexpr size_t kMaxTemporaryStem = 200;
constexpr unsigned kMaxTemporaryAttempts = 100;

[[noreturn]] void ThrowSystemError(const std::string& path, DWORD error) {
  throw FileError(path, SystemErrorText(error));
}

// Beside the target, beginning with "." so that no song search finds it while it grows, and with
// this process's number so that other runs choose other names.
std::wstring TemporaryName(const std::wstring& target, unsigned number) {
  const size_t slash = target.rfind(L'\\');
  const std::wstring directory = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
  // Target C:\out\A.DAT, process 1234 and number 3 give C:\out\.A.DAT.1234-3.tmp.
  return directory + L"." + name.substr(0, kMaxTemporaryStem) + L"." +
         std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(number) + L".tmp";
}

class AtomicOutputFile final : public OutputFile {
 public:
  AtomicOutputFile(HANDLE file, std::wstring temporary, std::wstring target, std::string shown)
      : file_(file),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        shown_(std::move(shown)) {
    buffer_.reserve(kBufferSize);
  }

  ~AtomicOutputFile() override {
    if (file_ != INVALID_HANDLE_VALUE) Discard();
  }

  void Write(std::span<const uint8_t> bytes) override {
    ThrowIfBreakRequested();
    if (file_ == INVALID_HANDLE_VALUE) ThrowSystemError(shown_, ERROR_INVALID_HANDLE);
    // With 60000 bytes held, a piece of 10000 would pass 65536, so the 60000 go out first. A piece
    // of 65536 or more skips the buffer, and whatever was held has then been flushed here, which
    // keeps the bytes in order.
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
      WriteThrough(bytes);
    } else {
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
  }

  void Commit() override {
    if (committed_) return;
    ThrowIfBreakRequested();
    if (file_ == INVALID_HANDLE_VALUE) ThrowSystemError(shown_, ERROR_INVALID_HANDLE);
    Flush();
    // The file was opened without sharing, so it must be closed before it can be moved. The member
    // is reset first, so that after a failure the destructor does not close the handle again.
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) {
      DWORD error = GetLastError();
      DeleteFileW(temporary_.c_str());
      ThrowSystemError(shown_, error);
    }
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      // Read before DeleteFileW, which may set an error of its own.
      DWORD error = GetLastError();
      DeleteFileW(temporary_.c_str());
      ThrowSystemError(shown_, error);
    }
    committed_ = true;
  }

 private:
  void Flush() {
    if (buffer_.empty()) return;
    WriteThrough(buffer_);
    buffer_.clear();
  }

  void WriteThrough(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // WriteFile counts in a DWORD, so a larger span goes out in steps of at most 1 GiB.
      DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_, bytes.data() + done, wanted, &written, nullptr)) Fail(GetLastError());
      // A call that succeeds but writes nothing would otherwise keep this loop running for ever.
      if (written == 0) Fail(ERROR_DISK_FULL);
      done += written;
    }
  }

  void Discard() {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    DeleteFileW(temporary_.c_str());
  }

  // The temporary file goes at once, so that a caller who keeps this object after the error
  // leaves nothing behind either.
  [[noreturn]] void Fail(DWORD error) {
    Discard();
    ThrowSystemError(shown_, error);
  }

  HANDLE file_;
  std::wstring temporary_;
  std::wstring target_;
  std::string shown_;
  std::vector<uint8_t> buffer_;
  bool committed_ = false;
};

// Refuses a target that could not be overwritten in place: the move would replace a read-only
// file, and a directory is no file to write.
void CheckTarget(const std::string& shown, const std::wstring& target) {
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw FileError(shown, kIsDirectory);
  if (attributes & FILE_ATTRIBUTE_READONLY) ThrowSystemError(shown, ERROR_ACCESS_DENIED);
}

}  // namespace

std::unique_ptr<OutputFile> CreateAtomicOutput(const std::string& shown, const std::string& target,
                                               unsigned sequence) {
  std::wstring wideTarget = WideFromUtf8(target);
  if (wideTarget.empty() || wideTarget.back() == L'\\') {
    throw FileError(shown, kIsDirectory);
  }
  CheckTarget(shown, wideTarget);
  for (unsigned attempt = 0;; ++attempt) {
    std::wstring temporary = TemporaryName(wideTarget, sequence + attempt);
    // CREATE_NEW fails on an existing name instead of opening it, so no other file is overwritten.
    // That failure alone leads to the next number: with sequence 5, numbers 5 to 105 are tried
    // before the error is thrown.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return std::make_unique<AtomicOutputFile>(file, std::move(temporary), std::move(wideTarget),
                                                shown);
    }
    DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ||
        attempt >= kMaxTemporaryAttempts) {
      ThrowSystemError(shown, error);
    }
  }
}

}  // namespace fmwiden
