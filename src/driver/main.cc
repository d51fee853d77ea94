// The program's entry: the real terminal, keyboard and file system of this system around the run.
#include <langinfo.h>
#include <unistd.h>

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

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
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
