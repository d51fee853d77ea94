#include "console/platform.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <iostream>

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
  PosixPlatform(int argc, char** argv, Charset charset)
      : arguments_(argv + 1, argv + argc),
        environment_(EnvironmentEntries()),
        terminal_(STDIN_FILENO, STDOUT_FILENO,
                  TerminalSettingsFor(environment_, charset, STDOUT_FILENO)),
        files_(charset),
        services_{terminal_, terminal_, files_, std::cerr, charset} {}

  const std::vector<std::string>& Arguments() const override { return arguments_; }
  const std::vector<std::string>& Environment() const override { return environment_; }
  Services& services() override { return services_; }
  void Restore() override { terminal_.Restore(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  TerminalConsole terminal_;
  PosixFileSystem files_;
  Services services_;
};

}  // namespace

std::unique_ptr<Platform> StartPlatform(int argc, char** argv, int interruptExitCode) {
  std::setlocale(LC_ALL, "");
  Charset charset = CharsetForCodeset(nl_langinfo(CODESET));
  InstallBreakHandlers(interruptExitCode);
  return std::make_unique<PosixPlatform>(argc, argv, charset);
}

std::unique_ptr<FileSystem> MakeFileSystem(Charset nameEncoding) {
  return std::make_unique<PosixFileSystem>(nameEncoding);
}

}  // namespace fmwiden
