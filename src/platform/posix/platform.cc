#include "platform/platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/environment.h"
#include "platform/posix/breaks.h"
#include "platform/posix/console.h"
#include "platform/posix/file_system.h"
#include "platform/posix/standard_stream.h"
#include "platform/posix/terminal_events.h"
#include "platform/posix/worker_threads.h"
#include "platform/shared/breaks.h"
#include "platform/shared/system_platform.h"
#include "text/charset.h"

extern char** environ;

namespace fmwiden {
namespace {

// A standard descriptor that the caller closed would be the next file the program opens: the
// directory watch would become the keyboard, a song file the screen. Each closed one gets the
// null device, so that a closed input reads as empty and closed outputs take what is written.
void FillClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

class PosixPlatform final : public SystemPlatform<PosixConsole> {
 public:
  PosixPlatform(int argc, char** argv, Charset charset)
      : SystemPlatform({argv + 1, argv + argc}, EnvironmentEntries(), MessagesLocale),
        charset_(charset),
        files_(charset) {}
  ~PosixPlatform() override { ReleaseConsole(); }
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Charset NameEncoding() const override { return charset_; }
  std::string ManualReference() const override { return "man fmwiden"; }
  FileSystem& files() override { return files_; }
  WorkerThreads* Workers() override { return &workers_; }
  int BreakSignal() const override { return RequestedBreakSignal(); }

 private:
  void OpenConsole(std::optional<PosixConsole>& console) override {
    TerminalSettings settings = TerminalSettingsFor(Environment(), charset_, STDOUT_FILENO);
    // Questions and the editor go to the terminal the keys come from, even when the output does
    // not.
    settings.screenFd = OpenScreenTerminal(STDIN_FILENO, STDOUT_FILENO);
    settings.tooSmallNotice = Messages().Translate("８０×２４文字以上が必要です");
    console.emplace(STDIN_FILENO, STDOUT_FILENO, settings);
  }

  Charset charset_;
  PosixFileSystem files_;
  PosixWorkerThreads workers_;
  // The C++ streams (the reports, --help, the diagnostics) write through standard_stream.h.
  DescriptorBuffer standardOutput_{STDOUT_FILENO, 16 * 1024};
  DescriptorBuffer standardError_{STDERR_FILENO, 1024};
  StreamsThrough streams_{standardOutput_, standardError_};
};

}  // namespace

std::unique_ptr<Platform> StartPlatform(int argc, char** argv, int interruptExitCode) {
  // First: a crash, the stack's limit among them, may come as early as the locale's loading.
  InstallBreakHandlers(interruptExitCode);
  FillClosedStandardDescriptors();
  // The encoding of names and texts, and the language of the system's error texts: nothing else
  // of the locale is used, and loading all of it costs more than converting a small song. The C
  // locale and C.UTF-8 are not loaded at all: they would change neither (LocaleMayMatter).
  Charset charset = Charset::kUtf8;
  if (LocaleMayMatter({.lcAll = std::getenv("LC_ALL"),
                       .lcCtype = std::getenv("LC_CTYPE"),
                       .lcMessages = std::getenv("LC_MESSAGES"),
                       .lang = std::getenv("LANG"),
                       .language = std::getenv("LANGUAGE"),
                       .locpath = std::getenv("LOCPATH")})) {
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    charset = CharsetForCodeset(nl_langinfo(CODESET));
  }
  InstallTerminalEventHandlers();
  return std::make_unique<PosixPlatform>(argc, argv, charset);
}

std::unique_ptr<FileSystem> MakeFileSystem(Charset nameEncoding) {
  return std::make_unique<PosixFileSystem>(nameEncoding);
}

}  // namespace fmwiden
