// The edges of the program that every room reaches through: console, keyboard, files, the
// diagnostic stream (standard error), the encoding of names on this system and the catalogue of
// the messages, in the language chosen at the start.
#pragma once

#include <ostream>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/worker_threads.h"
#include "screen/keyboard.h"
#include "text/catalogue.h"
#include "text/charset.h"

namespace fmwiden {

struct Services {
  Console& console;
  Keyboard& keyboard;
  FileSystem& files;
  std::ostream& diagnostics;
  Charset nameEncoding;  // of file names and paths on this system
  // Every text the user reads goes through it; the original texts unless the run chose another.
  const Catalogue& catalogue = OriginalTexts();
  // Started in a console window of its own (Platform::OwnsConsoleWindow): without /O each output
  // goes beside its song, since the current folder is then nobody's choice.
  bool outputsBesideSongs = false;
  // Standard error itself, for a line the user needs while the run still waits (diagnostics holds
  // its lines until the end); none where nobody waits, as in runs in memory.
  std::ostream* standardError = nullptr;
  // Threads the run may start beside its own; none where it keeps to one (runs in memory, the page
  // in the browser, a system that offers none).
  WorkerThreads* workers = nullptr;
};

}  // namespace fmwiden
