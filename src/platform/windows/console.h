// The real console and keyboard on Windows: the console window, or plain lines when the output is
// redirected or the console cannot take escape sequences.
//
// Screen mode (a console of at least 80 columns that takes VT sequences): the console owns the
// top-left 80 x 25 cells of the window and shows there what the console model holds, with the
// same sequences and glyphs as on a terminal. Line mode: no escape sequence at all; messages come
// out as lines of text, and clearing, cursor placement and cursor visibility write nothing.
//
// The screen console is the output when that is a console. When the output is a file or a pipe
// and keys come from the console, it is the console window itself (CONOUT$, ScreenPlaceFor): the
// user sees questions, pauses and the editor there, while the output still gets the plain lines.
// Text to a console goes as UTF-16, to a file or pipe as UTF-8 with CR LF (standard_text.h).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shared/system_console.h"
#include "platform/windows/key_reader.h"
#include "platform/windows/standard_text.h"
#include "screen/console_outputs.h"
#include "screen/keyboard.h"

namespace fmwiden {

// Where the screen is shown: on the output when that is a console; on the console window when
// only the keys come from it (the output is redirected); nowhere when neither is a console.
enum class ScreenPlace { kOutput, kConsoleWindow, kNone };
ScreenPlace ScreenPlaceFor(bool inputIsConsole, bool outputIsConsole);

// The console window (CONOUT$) for the screen when ScreenPlaceFor says so, opened for the caller,
// who closes it; INVALID_HANDLE_VALUE otherwise.
HANDLE OpenScreenConsole(HANDLE input, HANDLE output);

class WindowsConsole final : public SystemConsole<KeyReader> {
 public:
  // `screen`: the console window when the output is none (OpenScreenConsole), or
  // INVALID_HANDLE_VALUE. `environment` holds NAME=VALUE entries: NO_COLOR set and not empty
  // leaves out colours and blink.
  WindowsConsole(HANDLE input, HANDLE output, HANDLE screen,
                 const std::vector<std::string>& environment);
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

 private:
  // The console that shows the screen or its lines, with the mode it had, and how it shows them;
  // what it takes (VT sequences) is set on the way.
  struct ScreenChoice : ScreenShape {
    HANDLE console = INVALID_HANDLE_VALUE;
    DWORD savedMode = 0;
    bool outputIsConsole = false;
  };
  static ScreenChoice ChooseScreen(HANDLE output, HANDLE screen);
  WindowsConsole(HANDLE input, HANDLE output, const ScreenChoice& choice, bool noColour);

  void Flush(bool mayThrow) override;
  // The texts' last characters, and the modes of the screen console as they were.
  void Released() override;

  HANDLE screen_ = INVALID_HANDLE_VALUE;  // the console that shows the screen or its lines
  DWORD savedScreenMode_ = 0;
  std::optional<HandleSink> screenSink_;
  std::optional<StandardText> screenText_;
  std::optional<HandleSink> transcriptSink_;  // the output, when it is no console
  std::optional<StandardText> transcriptText_;
  bool readerGoneSaid_ = false;  // the run was told once that the output's reader has gone
};

}  // namespace fmwiden
