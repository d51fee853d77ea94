// The program's entry: the console, keyboard and file system of this system around the run.
#include <exception>
#include <iostream>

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
    return fmwiden::AnswerLongOption(option, platform->NameEncoding(), std::cout, std::cerr);
  }

  // Written once the terminal is given back, below the last screen.
  fmwiden::WarningLog warnings;
  fmwiden::Services services{platform->TakeConsole(),  platform->keyboard(),
                             platform->files(),        warnings,
                             platform->NameEncoding(), platform->Messages()};
  try {
    int exitCode =
        fmwiden::RunProgram(platform->Arguments(), platform->Environment(), std::cout, services);
    platform->Restore();
    std::cerr << warnings.HeldLines();
    return exitCode;
  } catch (const std::exception& fault) {
    platform->Restore();
    std::cerr << warnings.HeldLines();
    std::cerr << "fmwiden: internal fault: " << fault.what() << "\n";
    return kExitInternalFault;
  }
}
