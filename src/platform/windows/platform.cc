#include "platform/platform.h"

#include <windows.h>
// After windows.h, whose types it needs.
#include <shellapi.h>

#include <optional>

#include "platform/environment.h"
#include "platform/shared/system_platform.h"
#include "platform/windows/breaks.h"
#include "platform/windows/console.h"
#include "platform/windows/console_window.h"
#include "platform/windows/file_system.h"
#include "platform/windows/standard_text.h"
#include "platform/windows/wide_text.h"

namespace fmwiden {
namespace {

// The arguments as the wide command line holds them: the ANSI argv of main cannot hold every
// file name.
std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

// cmd's `set RES="C:\My Settings"` keeps the quotes in the value, as people write a folder with a
// blank; no Windows name holds a '"', so the folder of RES is the text between them.
std::string WithoutShellQuotes(std::string entry) {
  constexpr std::string_view kFolderVariable = "RES=";
  if (entry.size() >= kFolderVariable.size() + 2 && entry.ends_with('"') &&
      CompareNamesAsWindows(std::string_view(entry).substr(0, kFolderVariable.size()),
                            kFolderVariable) == 0 &&
      entry[kFolderVariable.size()] == '"') {
    return entry.substr(0, kFolderVariable.size()) +
           entry.substr(kFolderVariable.size() + 1, entry.size() - kFolderVariable.size() - 2);
  }
  return entry;
}

// The wide environment block: NAME=VALUE entries one after another, each ended by a zero, the
// whole block by another. Entries such as "=C:=C:\MUSIC" keep the shell's drive directories.
std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> environment;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return environment;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    std::wstring_view text(entry);
    environment.push_back(WithoutShellQuotes(Utf8FromWide(text)));
    entry += text.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return environment;
}

// The folder of fmwiden.exe, where the manual stands beside it, with "\\" separators.
std::string ManualBesideProgram() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "fmwiden.html";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t folderEnd = path.find_last_of(L"\\/");
  path.resize(folderEnd == std::wstring::npos ? 0 : folderEnd + 1);
  return Utf8FromWide(path) + "fmwiden.html";
}

// Asked for in a console window of the program's own, once the run has ended.
constexpr std::string_view kCloseWindowPrompt = "何かキーを押すとウィンドウを閉じます";

// The language of the user interface: Japanese, or English for any other.
std::optional<std::string_view> UserInterfaceLanguage(const std::vector<std::string>&) {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja" : "en";
}

class WindowsPlatform final : public SystemPlatform<WindowsConsole> {
 public:
  WindowsPlatform()
      : SystemPlatform(CommandLineArguments(), EnvironmentEntries(), UserInterfaceLanguage),
        ownsConsoleWindow_(fmwiden::OwnsConsoleWindow()) {}
  ~WindowsPlatform() override {
    ReleaseConsole();
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
  }

  Charset NameEncoding() const override { return Charset::kUtf8; }
  std::string ManualReference() const override { return ManualBesideProgram(); }
  FileSystem& files() override { return files_; }
  bool OwnsConsoleWindow() const override { return ownsConsoleWindow_; }
  void HoldWindowUntilKey() override {
    if (ownsConsoleWindow_) WaitForKeyToClose(Messages().Translate(kCloseWindowPrompt));
  }

 private:
  void OpenConsole(std::optional<WindowsConsole>& console) override {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // Questions and the editor go to the console the keys come from, even when the output does
    // not.
    screen_ = OpenScreenConsole(input, output);
    console.emplace(input, output, screen_, Environment());
  }

  // The C++ streams (the diagnostics, --help, the reports) write through standard_text.h, so
  // that the console's code page is never needed nor changed.
  HandleBuffer standardOutput_{GetStdHandle(STD_OUTPUT_HANDLE)};
  HandleBuffer standardError_{GetStdHandle(STD_ERROR_HANDLE)};
  StreamsThrough streams_{standardOutput_, standardError_};
  WindowsFileSystem files_;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  bool ownsConsoleWindow_;  // looked at first, before the program opens anything of the console
};

}  // namespace

std::unique_ptr<Platform> StartPlatform(int, char**, int interruptExitCode) {
  InstallBreakHandlers(interruptExitCode);
  return std::make_unique<WindowsPlatform>();
}

std::unique_ptr<FileSystem> MakeFileSystem(Charset) {
  return std::make_unique<WindowsFileSystem>();
}

}  // namespace fmwiden
