// The program's edges on the system it was built for: its arguments and environment, the real
// console and keyboard, the file system. Each platform folder makes its own (posix/, windows/);
// the build picks one, so the program's entry stays the same everywhere.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/worker_threads.h"
#include "screen/keyboard.h"
#include "text/catalogue.h"
#include "text/charset.h"

namespace fmwiden {

class Platform {
 public:
  virtual ~Platform() = default;

  // The command-line arguments after the program's name, and the NAME=VALUE entries of the
  // environment, in the encoding of this system's names.
  virtual const std::vector<std::string>& Arguments() const = 0;
  virtual const std::vector<std::string>& Environment() const = 0;
  virtual Charset NameEncoding() const = 0;
  // Where the user finds the manual: "man fmwiden", or the file shipped beside the program.
  virtual std::string ManualReference() const = 0;
  // The messages in the user's language, chosen once at the start: LANGUAGE, else the locale
  // (POSIX) or the user interface language (Windows); catalogue.h's MessageLanguage.
  virtual const Catalogue& Messages() const = 0;
  // The console, which is taken over (modes, output) at the first call: a program that answers
  // without it leaves the terminal alone. The keyboard is the console's: taking it takes over the
  // console too.
  virtual Console& TakeConsole() = 0;
  virtual Keyboard& TakeKeyboard() = 0;
  virtual FileSystem& files() = 0;
  // The threads the run may start beside its own; none where it keeps to one.
  virtual WorkerThreads* Workers() { return nullptr; }
  // Gives the console back as it was found. Safe to call more than once; never throws.
  virtual void Restore() = 0;
  // The signal of a break that came during the run (SIGINT for Ctrl+C); 0 when none came.
  virtual int BreakSignal() const { return 0; }
  // True when the program was started in a console window of its own, which closes with it (songs
  // dropped on the program, a double-click), rather than from a shell: its outputs then go beside
  // their songs, and the window waits for a key before it closes. Never on a terminal.
  virtual bool OwnsConsoleWindow() const { return false; }
  // For a console window of its own: once the console is given back, asks for a key and waits
  // for it, so that the last screen and the summary stay readable. Nothing otherwise.
  virtual void HoldWindowUntilKey() {}
};

// Starts the console services and installs the break handling; argc and argv as main got them.
// A second Ctrl+C while the first is still unwinding ends the process at once with
// interruptExitCode.
std::unique_ptr<Platform> StartPlatform(int argc, char** argv, int interruptExitCode);

// The file system of this system on its own, without a console: for in-process runs on real files.
std::unique_ptr<FileSystem> MakeFileSystem(Charset nameEncoding);

}  // namespace fmwiden
