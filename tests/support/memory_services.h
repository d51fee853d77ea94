// Every edge of the program held in memory: files, a scripted console and keyboard, and the
// diagnostic stream, with the Services that hand them to the code under test.
//
//   InMemoryServices edges;                      // current directory /work, UTF-8 names
//   edges.files.AddFile("SONG.KIV", bytes);
//   RunContext run(edges.services.nameEncoding);
//   ConvertSongFile("SONG.KIV", settings, run, edges.services);
#pragma once

#include <sstream>
#include <string>

#include "platform/memory/memory_file_system.h"
#include "platform/services.h"
#include "support/scripted_console.h"
#include "text/charset.h"

namespace fmwiden::testing {

struct InMemoryServices {
  explicit InMemoryServices(std::string currentDirectory = "/work",
                            Charset nameEncoding = Charset::kUtf8)
      : files(std::move(currentDirectory), nameEncoding),
        services{console, keyboard, files, diagnostics, nameEncoding} {}
  InMemoryServices(const InMemoryServices&) = delete;
  InMemoryServices& operator=(const InMemoryServices&) = delete;

  MemoryFileSystem files;
  ScriptedConsole console;
  ScriptedKeyboard keyboard;
  std::ostringstream diagnostics;
  Services services;
};

}  // namespace fmwiden::testing
