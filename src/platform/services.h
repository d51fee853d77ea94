// The edges of the program that every room reaches through: console, keyboard, files, the
// diagnostic stream (standard error) and the encoding of names on this system.
#pragma once

#include <ostream>

#include "platform/console.h"
#include "platform/file_system.h"
#include "screen/keyboard.h"
#include "text/charset.h"

namespace fmwiden {

struct Services {
  Console& console;
  Keyboard& keyboard;
  FileSystem& files;
  std::ostream& diagnostics;
  Charset nameEncoding;  // of file names and paths on this system
};

}  // namespace fmwiden
