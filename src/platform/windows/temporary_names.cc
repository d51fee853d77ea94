// rand_s: before stdlib.h.
#define _CRT_RAND_S
#include "platform/windows/temporary_names.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/wide_text.h"

namespace fmwiden {
namespace {

// A folder's listing, and its temporaries removed through the handle that proves them dead.
class WindowsTemporaryFolder final : public TemporaryFolder {
 public:
  explicit WindowsTemporaryFolder(std::wstring folder) : folder_(std::move(folder)) {}

  void ForEachName(const std::function<void(const std::string&)>& visit) override {
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileExW((folder_ + L"*").c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      visit(Utf8FromWide(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }

  // Opened with no sharing at all, which fails while any run has it open; removed through that
  // very handle, so that only the file proved dead goes. A folder or a link is not opened so.
  void RemoveIfUnheld(const std::string& name) override {
    HANDLE file = CreateFileW((folder_ + WideFromUtf8(name)).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                              0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION information{};
    constexpr DWORD kNoFile =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (GetFileInformationByHandle(file, &information) &&
        (information.dwFileAttributes & kNoFile) == 0) {
      FILE_DISPOSITION_INFO disposition{TRUE};
      SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    }
    CloseHandle(file);
  }

 private:
  std::wstring folder_;
};

}  // namespace

void DrawNameKey(uint64_t key[2]) {
  unsigned int words[4] = {};
  bool drawn = true;
  for (unsigned int& word : words) drawn = drawn && rand_s(&word) == 0;
  if (drawn) {
    key[0] = (uint64_t{words[0]} << 32) | words[1];
    key[1] = (uint64_t{words[2]} << 32) | words[3];
    return;
  }
  // No random source: names still differ between runs, if less secretly.
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  key[0] = ((uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime) ^
           (uint64_t{GetCurrentProcessId()} << 32);
  key[1] = static_cast<uint64_t>(counter.QuadPart) ^ reinterpret_cast<uintptr_t>(key);
}

void RemoveDeadTemporaries(const std::wstring& folder) {
  WindowsTemporaryFolder temporaries(folder);
  fmwiden::RemoveDeadTemporaries(temporaries);
}

}  // namespace fmwiden
