// The program's entry: the real terminal, keyboard and file system of this system around the run.
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>

#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "console/posix/break_signal.h"
#include "console/posix/posix_file_system.h"
#include "console/posix/terminal.h"
#include "driver/long_options.h"
#include "driver/program.h"
#include "messages/exit_status.h"
#include "messages/warnings.h"

extern char** environ;

namespace {

// sysexits.h's EX_SOFTWARE: the program met a fault of its own.
constexpr int kExitInternalFault = 70;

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

}  // namespace

int main(int argc, char** argv) {
  FillClosedStandardDescriptors();
  // The encoding of names and texts, and the language of the system's error texts: nothing else
  // of the locale is used, and loading all of it costs more than converting a small song.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  fmwiden::Charset charset = fmwiden::CharsetForCodeset(nl_langinfo(CODESET));
  fmwiden::InstallBreakHandlers(fmwiden::kExitBreak);

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (fmwiden::LongOption option = fmwiden::FindLongOption(arguments);
      option != fmwiden::LongOption::kNone) {
    return fmwiden::AnswerLongOption(option, charset, std::cout, std::cerr);
  }

  fmwiden::TerminalSettings settings =
      fmwiden::TerminalSettingsFor(environment, charset, STDOUT_FILENO);
  // Questions and the editor go to the terminal the keys come from, even when the output does not.
  settings.screenFd = fmwiden::OpenScreenTerminal(STDIN_FILENO, STDOUT_FILENO);
  fmwiden::TerminalConsole terminal(STDIN_FILENO, STDOUT_FILENO, settings);
  fmwiden::PosixFileSystem files(charset);
  // Written once the terminal is given back, below the last screen.
  fmwiden::WarningLog warnings;
  fmwiden::Services services{terminal, terminal, files, warnings, charset};
  try {
    int exitCode = fmwiden::RunProgram(arguments, environment, std::cout, services);
    terminal.Restore();
    std::cerr << warnings.HeldLines();
    return exitCode;
  } catch (const std::exception& fault) {
    terminal.Restore();
    std::cerr << warnings.HeldLines();
    std::cerr << "fmwiden: internal fault: " << fault.what() << "\n";
    return kExitInternalFault;
  }
}
