/*
 * Ties the POSIX services together behind Platform. StartPlatform settles the charset from the
 * locale and installs the break handlers, then builds the object that owns the arguments, the
 * environment, the file system and, once asked for, the terminal.
 */
#include "console/platform.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <iostream>
#include <optional>

#include "console/posix/break_signal.h"
#include "console/posix/posix_file_system.h"
#include "console/posix/terminal.h"

extern char** environ;

namespace fmwiden {
namespace {

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

class PosixPlatform final : public Platform {
 public:
  // Skips argv[0], so argc must be at least 1.
  PosixPlatform(int argc, char** argv, Charset charset)
      : arguments_(argv + 1, argv + argc),
        environment_(EnvironmentEntries()),
        charset_(charset),
        files_(charset) {}

  const std::vector<std::string>& Arguments() const override { return arguments_; }
  const std::vector<std::string>& Environment() const override { return environment_; }
  Charset NameEncoding() const override { return charset_; }
  Console& TakeConsole() override {
    // The terminal object is made at the first request and kept; console and keyboard are the same
    // object.
    if (!terminal_) {
      terminal_.emplace(STDIN_FILENO, STDOUT_FILENO,
                        TerminalSettingsFor(environment_, charset_, STDOUT_FILENO));
    }
    return *terminal_;
  }
  Keyboard& keyboard() override {
    TakeConsole();
    return *terminal_;
  }
  FileSystem& files() override { return files_; }
  // Does nothing when no console was ever taken.
  void Restore() override {
    if (terminal_) terminal_->Restore();
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  Charset charset_;
  PosixFileSystem files_;
  // Declared last, so it is destroyed before the other members.
  std::optional<TerminalConsole> terminal_;
};

}  // namespace

std::unique_ptr<Platform> StartPlatform(int argc, char** argv, int interruptExitCode) {
  // Must come before nl_langinfo: until then the program runs in the "C" locale and would get that
  // locale's codeset.
  std::setlocale(LC_ALL, "");
  Charset charset = CharsetForCodeset(nl_langinfo(CODESET));
  // The handlers are in place before a console can exist.
  InstallBreakHandlers(interruptExitCode);
  return std::make_unique<PosixPlatform>(argc, argv, charset);
}

std::unique_ptr<FileSystem> MakeFileSystem(Charset nameEncoding) {
  return std::make_unique<PosixFileSystem>(nameEncoding);
}

}  // namespace fmwiden
