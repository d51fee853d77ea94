// The program's entry: the console, keyboard and file system of this system around the run.
#include <exception>
#include <iostream>
#include <new>

#include "driver/exit_status.h"
#include "driver/long_options.h"
#include "driver/program.h"
#include "messages/warnings.h"
#include "platform/platform.h"

namespace {

// sysexits.h's EX_SOFTWARE: the program met a fault of its own.
constexpr int kExitInternalFault = 70;

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<fmwiden::Platform> platform =
      fmwiden::StartPlatform(argc, argv, fmwiden::kExitBreak);
  if (fmwiden::LongOption option = fmwiden::FindLongOption(platform->Arguments());
      option != fmwiden::LongOption::kNone) {
    return fmwiden::AnswerLongOption(option, platform->NameEncoding(), platform->ManualReference(),
                                     std::cout, std::cerr);
  }

  // Written once the screen is given back, below the last one, and before the platform gives back
  // the rest of the console.
  fmwiden::WarningLog warnings;
  fmwiden::Services services{platform->TakeConsole(),  platform->keyboard(),
                             platform->files(),        warnings,
                             platform->NameEncoding(), platform->Messages()};
  try {
    int exitCode =
        fmwiden::RunProgram(platform->Arguments(), platform->Environment(), std::cout, services);
    services.console.Restore();
    std::cerr << warnings.HeldLines() << std::flush;
    platform->Restore();
    return exitCode;
  } catch (const std::bad_alloc&) {
    // A limit of the machine or of the process (ulimit -v), not a fault of the program.
    platform->Restore();
    std::cerr << warnings.HeldLines();
    std::cerr << "fmwiden: out of memory: the run needs more memory than the system gives it\n";
    return fmwiden::kExitFileError;
  } catch (const std::exception& fault) {
    services.console.Restore();
    std::cerr << warnings.HeldLines();
    std::cerr << "fmwiden: internal fault: " << fault.what() << "\n" << std::flush;
    platform->Restore();
    return kExitInternalFault;
  }
}
