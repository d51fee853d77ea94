#include "platform/windows/console.h"

#include "platform/environment.h"
#include "platform/shared/breaks.h"
#include "platform/windows/breaks.h"
#include "screen/interruption.h"

namespace fmwiden {
namespace {

struct WindowSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// A console that reports no size is taken to have the screen's.
WindowSize SizeOf(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return {};
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return {};
  return {columns, rows};
}

// Windows has no SIGPIPE: a run whose output pipe lost its reader ends with the exit code the
// signal gives on POSIX (128 + 13 = 141), so that a script reads the same code on both systems.
constexpr int kClosedPipeSignal = 13;

}  // namespace

ScreenPlace ScreenPlaceFor(bool inputIsConsole, bool outputIsConsole) {
  if (outputIsConsole) return ScreenPlace::kOutput;
  return inputIsConsole ? ScreenPlace::kConsoleWindow : ScreenPlace::kNone;
}

HANDLE OpenScreenConsole(HANDLE input, HANDLE output) {
  if (ScreenPlaceFor(IsConsole(input), IsConsole(output)) != ScreenPlace::kConsoleWindow) {
    return INVALID_HANDLE_VALUE;
  }
  HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen != INVALID_HANDLE_VALUE && !IsConsole(screen)) {
    CloseHandle(screen);
    return INVALID_HANDLE_VALUE;
  }
  return screen;
}

WindowsConsole::ScreenChoice WindowsConsole::ChooseScreen(HANDLE output, HANDLE screen) {
  ScreenChoice choice;
  choice.outputIsConsole = IsConsole(output, &choice.savedMode);
  if (choice.outputIsConsole) {
    choice.console = output;
  } else if (IsConsole(screen, &choice.savedMode)) {
    choice.console = screen;
  }
  if (choice.console == INVALID_HANDLE_VALUE) return choice;
  const bool sequences =
      SetConsoleMode(choice.console, choice.savedMode | ENABLE_PROCESSED_OUTPUT |
                                         ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  const WindowSize size = SizeOf(choice.console);
  choice.fits = size.columns >= kScreenColumns && size.rows >= kLeastRows;
  choice.rows = size.rows;
  const bool full = sequences && size.columns >= kScreenColumns;
  choice.screen = full ? ConsoleOutputs::Screen::kFull : ConsoleOutputs::Screen::kLines;
  return choice;
}

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output, HANDLE screen,
                               const std::vector<std::string>& environment)
    : WindowsConsole(input, output, ChooseScreen(output, screen), AsksForNoColour(environment)) {}

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output, const ScreenChoice& choice,
                               bool noColour)
    : SystemConsole(Charset::kUtf8, choice, noColour, !choice.outputIsConsole, input),
      screen_(choice.console),
      savedScreenMode_(choice.savedMode) {
  if (!choice.outputIsConsole) {
    transcriptSink_.emplace(output);
    transcriptText_.emplace(*transcriptSink_, false);
  }
  if (screen_ != INVALID_HANDLE_VALUE) {
    screenSink_.emplace(screen_);
    screenText_.emplace(*screenSink_, true);
    if (keys_.console())
      KeepConsoleModes(keys_.handle(), keys_.savedMode(), screen_, savedScreenMode_);
  }
}

WindowsConsole::~WindowsConsole() {
  Restore();
}

void WindowsConsole::Released() {
  if (screenText_) screenText_->Finish();
  if (transcriptText_) transcriptText_->Finish();
  if (screen_ != INVALID_HANDLE_VALUE) SetConsoleMode(screen_, savedScreenMode_);
  ForgetConsoleModes();
}

// A console or output that fails (a closed pipe, a console gone) takes nothing more; the other
// goes on.
void WindowsConsole::Flush(bool mayThrow) {
  if (screenText_) {
    outputs_.PlaceCursor();
    screenText_->Write(outputs_.ScreenBytes());
    outputs_.ScreenBytes().clear();
  }
  if (transcriptText_) {
    const bool written = transcriptText_->Write(outputs_.TranscriptBytes());
    outputs_.TranscriptBytes().clear();
    // The reader has gone (fmwiden ... | more, a reader that quit): the run ends quietly, as the
    // signal of a closed pipe ends it on POSIX. The text takes nothing more, so this comes once.
    if (!written && mayThrow && transcriptSink_->readerGone() && !readerGoneSaid_) {
      readerGoneSaid_ = true;
      throw Interruption{kClosedPipeSignal, true};
    }
  }
}

}  // namespace fmwiden
