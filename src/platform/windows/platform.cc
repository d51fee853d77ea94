#include "platform/platform.h"

#include <windows.h>
// After windows.h, whose types it needs.
#include <shellapi.h>

#include <iostream>
#include <optional>

#include "platform/environment.h"
#include "platform/windows/breaks.h"
#include "platform/windows/console.h"
#include "platform/windows/file_system.h"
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

// The wide environment block: NAME=VALUE entries one after another, each ended by a zero, the
// whole block by another. Entries such as "=C:=C:\MUSIC" keep the shell's drive directories.
std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> environment;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return environment;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    std::wstring_view text(entry);
    environment.push_back(Utf8FromWide(text));
    entry += text.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return environment;
}

// The language of the user interface: Japanese, or English for any other.
std::string_view UserInterfaceLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja" : "en";
}

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform()
      : arguments_(CommandLineArguments()),
        environment_(EnvironmentEntries()),
        messages_(CatalogueFor(
            MessageLanguage(ExactEnvValue(environment_, "LANGUAGE"), UserInterfaceLanguage()))),
        savedOutputCodePage_(GetConsoleOutputCP()) {
    // What goes out through the C++ streams (the diagnostics, --help) is UTF-8 bytes.
    if (savedOutputCodePage_ != 0) SetConsoleOutputCP(CP_UTF8);
  }
  ~WindowsPlatform() override { Restore(); }

  const std::vector<std::string>& Arguments() const override { return arguments_; }
  const std::vector<std::string>& Environment() const override { return environment_; }
  Charset NameEncoding() const override { return Charset::kUtf8; }
  const Catalogue& Messages() const override { return messages_; }
  Console& TakeConsole() override {
    if (!console_) {
      console_.emplace(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                       environment_);
    }
    return *console_;
  }
  Keyboard& keyboard() override {
    TakeConsole();
    return *console_;
  }
  FileSystem& files() override { return files_; }
  void Restore() override {
    if (console_) console_->Restore();
    std::cout.flush();
    std::cerr.flush();
    if (savedOutputCodePage_ != 0) SetConsoleOutputCP(savedOutputCodePage_);
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  Catalogue messages_;
  UINT savedOutputCodePage_;
  WindowsFileSystem files_;
  std::optional<WindowsConsole> console_;
};

}  // namespace

std::unique_ptr<Platform> StartPlatform(int, char**, int interruptExitCode) {
  InstallBreakHandler(interruptExitCode);
  return std::make_unique<WindowsPlatform>();
}

std::unique_ptr<FileSystem> MakeFileSystem(Charset) {
  return std::make_unique<WindowsFileSystem>();
}

}  // namespace fmwiden
