// The program's entry: the console, keyboard and file system of this system around the run.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "driver/exit_status.h"
#include "driver/long_options.h"
#include "driver/program.h"
#include "messages/warnings.h"
#include "platform/platform.h"

namespace {

constexpr const char* kOutOfMemory =
    "fmwiden: out of memory: the run needs more memory than the system gives it\n";

// Memory kept from the start for the moment it runs out: given back by the first allocation that
// fails, so that the exception saying so can still be made (without it, a limit near what the
// program needs to start would leave no room for the exception either, and end in an abort).
void* reserve = nullptr;

[[noreturn]] void OutOfMemory() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

int main(int argc, char** argv) {
  // Taken without the means of exceptions: where not even this is to be had, nothing is.
  reserve = std::malloc(64 * 1024);
  if (reserve == nullptr) {
    std::fputs(kOutOfMemory, stderr);
    return fmwiden::kExitFileError;
  }
  std::set_new_handler(OutOfMemory);
  std::unique_ptr<fmwiden::Platform> platform;
  try {
    platform = fmwiden::StartPlatform(argc, argv, fmwiden::kExitBreak);
  } catch (const std::bad_alloc&) {
    std::cerr << kOutOfMemory;
    return fmwiden::kExitFileError;
  } catch (const fmwiden::FileError& error) {
    // What the start needs could not be opened: no descriptor was free (ulimit -n).
    std::cerr << "fmwiden: cannot read " << error.path << ": " << error.reason << "\n";
    return fmwiden::kExitFileError;
  }
  // A write that a break signal cut short (a report on a pipe that nobody reads) is no failure of
  // the file: the run ends as the break does.
  const auto endedBy = [&](int exitCode) {
    const int signalNumber = platform->BreakSignal();
    if (signalNumber == 0 || exitCode != fmwiden::kExitFileError) return exitCode;
    return fmwiden::ExitCodeOfBreak(signalNumber);
  };
  if (fmwiden::LongOption option = fmwiden::FindLongOption(platform->Arguments());
      option != fmwiden::LongOption::kNone) {
    return endedBy(fmwiden::AnswerLongOption(option, platform->NameEncoding(),
                                             platform->ManualReference(), std::cout, std::cerr));
  }

  fmwiden::WarningLog warnings;
  fmwiden::Services services{platform->TakeConsole(),
                             platform->TakeKeyboard(),
                             platform->files(),
                             warnings,
                             platform->NameEncoding(),
                             platform->Messages(),
                             platform->OwnsConsoleWindow(),
                             &std::cerr,
                             platform->Workers()};
  // Every end: the screen given back, the held lines and what ended the run written below it,
  // then the rest of the console; a window of the program's own waits for a key.
  const auto finish = [&](const std::string& ending) {
    services.console.Restore();
    std::cerr << warnings.HeldLines() << ending << std::flush;
    platform->Restore();
    platform->HoldWindowUntilKey();
  };
  try {
    const int exitCode =
        fmwiden::RunProgram(platform->Arguments(), platform->Environment(), std::cout, services);
    finish("");
    return endedBy(exitCode);
  } catch (const std::bad_alloc&) {
    // A limit of the machine or of the process (ulimit -v), not a fault of the program.
    finish(kOutOfMemory);
    return fmwiden::kExitFileError;
  } catch (const std::exception& fault) {
    finish(std::string("fmwiden: internal fault: ") + fault.what() + "\n");
    return fmwiden::kExitInternalFault;
  }
}
